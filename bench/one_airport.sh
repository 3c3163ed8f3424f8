#!/usr/bin/env bash
# One airport out of a large generated input against the full run: the
# tool's wall time and processor time (user + system) for the whole
# document, for --airport of one of its airports, for --only navaids, and
# for --only exclusions (little more than reading the file), each the
# median of RUNS runs.
#   bench/one_airport.sh [megabytes (default 40)] [runs (default 5)]
# JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
MB=${1:-40}
RUNS=${2:-5}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-data}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_generate morvane_index_passes >/dev/null
mkdir -p "$WORK"
in="$WORK/large-$MB.bgl"
"$BUILD/bench/morvane_generate" "$in" "$MB" >/dev/null

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

measure() {
  local what=$1
  shift
  local wall=() cpu=() doc="$WORK/part.xml"
  for _ in $(seq "$RUNS"); do
    rm -f "$doc"
    /usr/bin/time -f '%e %U %S' -o "$WORK/time.txt" "$BUILD/Morvane" -q "$@" "$in" "$doc" >/dev/null
    wall+=("$(awk '{print $1}' "$WORK/time.txt")")
    cpu+=("$(awk '{print $2 + $3}' "$WORK/time.txt")")
  done
  printf '%-22s %10s %10s %10.1f\n' "$what" "$(printf '%s\n' "${wall[@]}" | median)" \
    "$(printf '%s\n' "${cpu[@]}" | median)" "$(stat -c %s "$doc" | awk '{print $1/1048576}')"
}

printf '%-22s %10s %10s %10s\n' "run ($MB MB input)" "wall s" "cpu s" "doc MB"
measure "full document"
measure "--airport A123" --airport A123
measure "--only navaids" --only navaids
measure "reading (exclusions)" --only exclusions

# The same figures for a program that stops after the index passes.
wall=() cpu=()
for _ in $(seq "$RUNS"); do
  /usr/bin/time -f '%e %U %S' -o "$WORK/time.txt" "$BUILD/bench/morvane_index_passes" "$in" >/dev/null
  wall+=("$(awk '{print $1}' "$WORK/time.txt")")
  cpu+=("$(awk '{print $2 + $3}' "$WORK/time.txt")")
done
printf '%-22s %10s %10s %10s\n' "reading + index passes" "$(printf '%s\n' "${wall[@]}" | median)" \
  "$(printf '%s\n' "${cpu[@]}" | median)" "-"
rm -f "$WORK/part.xml"
