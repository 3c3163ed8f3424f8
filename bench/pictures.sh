#!/usr/bin/env bash
# What --svg costs: the whole run's wall time and processor time (user +
# system) on a large generated input, with and without pictures, each the
# median of RUNS runs, and the ratio of the medians of the wall times; then
# the floor that creating the picture files sets: `cp -r` of the folder
# that holds only the pictures, into a new folder of the same file system.
#   bench/pictures.sh [megabytes (default 40)] [runs (default 5)] [airports]
# The third argument, `airports`, makes the input airport-heavy (a few
# large airport subsections, shaped like a default airport file) in place
# of bench/run.sh's own mix.
# JOBS sets the build's parallel jobs (default 2); BENCH_DIR where the
# input and the outputs go (about 550 MB for 40 MB; a memory-backed
# folder such as /dev/shm keeps the disk out of the figures).
set -euo pipefail
cd "$(dirname "$0")/.."
MB=${1:-40}
RUNS=${2:-5}
SHAPE=${3:-}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-data}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_generate >/dev/null
mkdir -p "$WORK"
in="$WORK/large-$MB${SHAPE:+-$SHAPE}.bgl"
"$BUILD/bench/morvane_generate" "$in" "$MB" $SHAPE >/dev/null

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# measure NAME [options...]: prints the medians and leaves the wall median
# in $last.
last=0
measure() {
  local what=$1
  shift
  local wall=() cpu=() out="$WORK/pictures-out"
  for _ in $(seq "$RUNS"); do
    rm -rf "$out"
    mkdir -p "$out"
    /usr/bin/time -f '%e %U %S' -o "$WORK/time.txt" "$BUILD/Morvane" -q "$@" "$in" \
      "$out/large.xml" >/dev/null
    wall+=("$(awk '{print $1}' "$WORK/time.txt")")
    cpu+=("$(awk '{print $2 + $3}' "$WORK/time.txt")")
  done
  last=$(printf '%s\n' "${wall[@]}" | median)
  printf '%-16s %8s %8s %8s\n' "$what" "$last" "$(printf '%s\n' "${cpu[@]}" | median)" \
    "$(find "$out" -name '*.svg' | wc -l)"
  [ -n "${KEEP:-}" ] || rm -rf "$out"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
printf '%-16s %8s %8s %8s\n' "run ($MB MB)" "wall s" "cpu s" "pictures"
measure "without --svg"
plain=$last
KEEP=1 measure "--svg" --svg
awk -v a="$last" -v b="$plain" 'BEGIN {printf "--svg / without: %.2f\n", a / b}'

pics="$WORK/pictures-only"
rm -rf "$pics" "$pics-copy"
mkdir -p "$pics"
find "$WORK/pictures-out" -name '*.svg' -exec mv -t "$pics" {} +
rm -rf "$WORK/pictures-out"
wall=() cpu=()
for _ in $(seq "$RUNS"); do
  rm -rf "$pics-copy"
  /usr/bin/time -f '%e %U %S' -o "$WORK/time.txt" cp -r "$pics" "$pics-copy"
  wall+=("$(awk '{print $1}' "$WORK/time.txt")")
  cpu+=("$(awk '{print $2 + $3}' "$WORK/time.txt")")
done
printf '%-16s %8s %8s %8s\n' "cp -r pictures" "$(printf '%s\n' "${wall[@]}" | median)" \
  "$(printf '%s\n' "${cpu[@]}" | median)" "$(find "$pics" -name '*.svg' | wc -l)"
rm -rf "$pics" "$pics-copy"
