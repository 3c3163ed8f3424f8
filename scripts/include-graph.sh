#!/usr/bin/env bash
# Prints which folders of the library include which (one line per pair,
# with the number of include lines), and fails when the folders include
# each other in a circle.
#   scripts/include-graph.sh
set -euo pipefail
cd "$(dirname "$0")/.."

dirs=$(sed -n 's/^set(MORVANE_DIRS \(.*\))$/\1/p' CMakeLists.txt)
pairs=$(
  for dir in $dirs; do
    for file in "$dir"/*.h "$dir"/*.cpp; do
      [ -e "$file" ] || continue
      sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | { grep -vx "$dir" || true; } |
        sed "s/^/$dir /"
    done
  done | sort | uniq -c
)

echo "Folder include graph (folder -> folder it includes: include lines):"
echo "$pairs" | awk 'NF == 3 {printf "  %-12s -> %-12s %4d\n", $2, $3, $1}'

# tsort orders the folders and names every circle it meets on standard error.
if ! loops=$(echo "$pairs" | awk 'NF == 3 {print $2, $3}' | tsort 2>&1 >/dev/null) ||
  [ -n "$loops" ]; then
  echo "Error: the folders include each other in a circle:"
  echo "$loops" | awk '/input contains a loop/ {if (c) print "  " c; c = ""; next}
    {sub(/^tsort: /, ""); c = c ? c " -> " $0 : $0} END {if (c) print "  " c}'
  exit 1
fi
echo "No circle."
