#!/usr/bin/env bash
# Fails when a source under src/ includes a folder above its own or beside it.
# The order, lowest first; a folder may include its own headers and those of
# folders before it.
set -euo pipefail
src=${1:-$(dirname "$0")/../../src}
order=(platform core data geometry contour output run files view app)

rank() {
  local k
  for k in "${!order[@]}"; do [ "${order[$k]}" = "$1" ] && { echo "$k"; return; }; done
  echo -1
}

bad=0
for dir in "$src"/*/; do
  own=$(basename "$dir")
  own_rank=$(rank "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "src/$own is not in the layer order of $0"; bad=1; continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$hit")
    target_rank=$(rank "$target")
    if [ "$target" != "$own" ] && { [ "$target_rank" -lt 0 ] || [ "$target_rank" -ge "$own_rank" ]; }; then
      echo "${file#"$src"/}: includes $target/, which is not below $own/"
      bad=1
    fi
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' "$dir" || true)
done
[ "$bad" -eq 0 ] && echo "includes run one way: ${order[*]}"
exit "$bad"
