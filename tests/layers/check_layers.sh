#!/usr/bin/env bash
# Fails when a source under src/ includes a folder that src/layers.txt does not
# list for its own, when a folder is missing from that file, or when a folder
# lists one that does not stand above it in the file.
set -euo pipefail
src=${1:-$(dirname "$0")/../../src}
layers="$src/layers.txt"
[ -f "$layers" ] || { echo "no $layers"; exit 1; }

declare -A allowed rank
n=0
bad=0
while IFS= read -r line; do
  line=${line%%#*}
  [[ "$line" =~ ^([a-z_]+):(.*)$ ]] || continue
  folder=${BASH_REMATCH[1]}
  allowed[$folder]=" ${BASH_REMATCH[2]} "
  for below in ${BASH_REMATCH[2]}; do
    if [ -z "${rank[$below]+set}" ]; then
      echo "src/layers.txt: $folder lists $below, which does not stand above it"
      bad=1
    fi
  done
  rank[$folder]=$n
  n=$((n + 1))
done <"$layers"

for dir in "$src"/*/; do
  own=$(basename "$dir")
  if [ -z "${allowed[$own]+set}" ]; then
    echo "src/$own is not in src/layers.txt"; bad=1; continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#[[:space:]]*include "([a-z_]+)\/.*/\1/' <<<"$hit")
    if [ "$target" != "$own" ] && [[ "${allowed[$own]}" != *" $target "* ]]; then
      echo "${file#"$src"/}: includes $target/, which src/layers.txt does not let $own/ include"
      bad=1
    fi
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' "$dir" || true)
done
[ "$bad" -eq 0 ] && echo "includes run as src/layers.txt says"
exit "$bad"
