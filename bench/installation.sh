#!/usr/bin/env bash
# scenery.cfg runs on a generated installation (bench/installation_main.cpp):
# the run over scenery.cfg against a folder run of the same tree, --list and
# --find (the census without documents), and `cp -r` of the output tree.
# Each figure is the median wall time of RUNS runs.
#   bench/installation.sh [default areas (30)] [airports per area (200)] [runs (3)]
set -euo pipefail
cd "$(dirname "$0")/.."
AREAS=${1:-30}
AIRPORTS=${2:-200}
RUNS=${3:-3}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-installation}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_installation >/dev/null

rm -rf "$WORK"
"$BUILD/bench/morvane_installation" "$WORK/FS9" "$AREAS" "$AIRPORTS"
M="$BUILD/Morvane"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
time_of() {
  for _ in $(seq 1 "$RUNS"); do
    rm -rf "$WORK/out" "$WORK/copy"
    local t0; t0=$(now)
    "$@" >/dev/null 2>&1 || true
    echo "$(now) - $t0" | bc
  done | median
}

cfg=$(time_of "$M" -q "$WORK/FS9/scenery.cfg" "$WORK/out")
folder=$(time_of "$M" -q "$WORK/FS9" "$WORK/out")
list=$(time_of "$M" --list "$WORK/FS9/scenery.cfg")
find=$(time_of "$M" --find K000,K001 "$WORK/FS9/scenery.cfg")
"$M" -q "$WORK/FS9/scenery.cfg" "$WORK/out" >/dev/null 2>&1 || true
cp_r=$(for _ in $(seq 1 "$RUNS"); do
  rm -rf "$WORK/copy"; t0=$(now); cp -r "$WORK/out" "$WORK/copy"; echo "$(now) - $t0" | bc
done | median)
files=$(find "$WORK/FS9" -iname '*.bgl' | wc -l)
echo "installation: $files scenery files, $(nproc) processors"
printf "scenery.cfg run  %8.3f s\nfolder run       %8.3f s\n--list           %8.3f s\n--find           %8.3f s\ncp -r of output  %8.3f s\n" \
  "$cfg" "$folder" "$list" "$find" "$cp_r"
