#!/usr/bin/env bash
# The layer check on scratch trees: the real order passes a clean tree, and
# each include it must not let through fails it, naming the file.
set -uo pipefail
check=$1
layers=$(dirname "$check")/../../src/layers.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# A tree of the real folders, each source including what its line allows.
tree() {
  rm -rf "$scratch/src"
  mkdir -p "$scratch/src"
  cp "$layers" "$scratch/src/layers.txt"
  for folder in platform core data output geometry contour run files view app; do
    mkdir -p "$scratch/src/$folder"
    echo "#include \"$folder/own.h\"" >"$scratch/src/$folder/own.cpp"
  done
  echo '#include "core/x.h"' >>"$scratch/src/geometry/own.cpp"
  echo '#include "output/x.h"' >>"$scratch/src/run/own.cpp"
}

expect() {  # outcome (pass or fail), what, then the file to name on a failure
  local outcome=$1 what=$2 named=${3:-}
  local out rc
  out=$(bash "$check" "$scratch/src" 2>&1); rc=$?
  if [ "$outcome" = pass ] && [ $rc -ne 0 ]; then echo "FAIL: $what: the check refused it: $out"; status=1; fi
  if [ "$outcome" = fail ] && [ $rc -eq 0 ]; then echo "FAIL: $what: the check let it through"; status=1; fi
  if [ -n "$named" ] && [[ "$out" != *"$named"* ]]; then echo "FAIL: $what: the message does not name $named: $out"; status=1; fi
}

tree; expect pass "a clean tree"
cases=(
  "contour/walk.cpp output/line_data_file.h a figure including the sinks"
  "geometry/walk.cpp output/screen_sink.h a figure including the sinks"
  "geometry/walk.cpp contour/contour_generator.h geometry including contour beside it"
  "data/walk.cpp output/point_lines.h data including output beside it"
  "core/walk.cpp run/generation_driver.h core including a folder above"
  "files/walk.cpp view/live_view.h files including the view beside it"
)
for c in "${cases[@]}"; do
  read -r file header what <<<"$c"
  tree
  printf '#include <vector>\n  #  include "%s"\n' "$header" >"$scratch/src/$file"
  expect fail "$what" "$file"
done

tree; mkdir -p "$scratch/src/extra"; expect fail "a folder missing from layers.txt" "src/extra"
tree; sed -i 's/^core: platform$/core: platform run/' "$scratch/src/layers.txt"; expect fail "a folder listing one below it" "core lists run"

[ $status -eq 0 ] && echo "the layer check fails on each bad include"
exit $status
