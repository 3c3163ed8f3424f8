#!/usr/bin/env bash
# A library of many small files against `cp -r` of the output tree: FOLDERS
# folders holding PER copies each of the bundled sample (about 4.6 KB),
# decompiled with 1, 2, 4 and 8 jobs. For each job count: the median wall
# time of the run, of `cp -r` of the tree it wrote (run right after it),
# and their ratio, then the same for processor time (user + system), which
# other work on a shared machine disturbs less. Each figure is the median
# of RUNS runs.
#   bench/small_files.sh [folders (default 50)] [per folder (default 100)] [runs (default 5)]
# BENCH_BUILD names the build folder (default build-bench, configured as
# Release); JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
FOLDERS=${1:-50}
PER=${2:-100}
RUNS=${3:-5}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-small-files}

if [ ! -x "$BUILD/Morvane" ] || [ ! -x "$BUILD/tests/morvane_sample" ]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
  cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_sample >/dev/null
fi

rm -rf "$WORK"
mkdir -p "$WORK/in"
"$BUILD/tests/morvane_sample" "$WORK/sample.bgl" >/dev/null
for d in $(seq -w 1 "$FOLDERS"); do
  mkdir -p "$WORK/in/d$d"
  for i in $(seq 1 "$PER"); do cp "$WORK/sample.bgl" "$WORK/in/d$d/f$i.bgl"; done
done

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

echo "small files: $FOLDERS folders x $PER files, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
# The processor seconds (user + system) that /usr/bin/time wrote.
cpu() { awk '{print $1 + $2}' "$WORK/cpu.txt"; }
timed() { /usr/bin/time -f '%U %S' -o "$WORK/cpu.txt" "$@"; }

printf '%-5s %9s %9s %9s %9s %9s %9s\n' jobs "tool s" "cp -r s" "tool/cp" "tool cpu" "cp cpu" "tool/cp"
for jobs in 1 2 4 8; do
  tool=() copy=() toolCpu=() copyCpu=()
  for _ in $(seq "$RUNS"); do
    rm -rf "$WORK/out" "$WORK/copy"
    sync
    t0=$(now)
    timed "$BUILD/Morvane" -q -j "$jobs" "$WORK/in" "$WORK/out" >"$WORK/report.txt"
    t1=$(now)
    toolCpu+=("$(cpu)")
    t2=$(now)
    timed cp -r "$WORK/out" "$WORK/copy"
    t3=$(now)
    copyCpu+=("$(cpu)")
    tool+=("$(echo "$t1 - $t0" | bc -l)")
    copy+=("$(echo "$t3 - $t2" | bc -l)")
  done
  tm=$(printf '%s\n' "${tool[@]}" | median)
  cm=$(printf '%s\n' "${copy[@]}" | median)
  tc=$(printf '%s\n' "${toolCpu[@]}" | median)
  cc=$(printf '%s\n' "${copyCpu[@]}" | median)
  printf '%-5s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n' "$jobs" "$tm" "$cm" "$(echo "$tm / $cm" | bc -l)" \
    "$tc" "$cc" "$(echo "$tc / $cc" | bc -l)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$WORK/out" "$WORK/copy"
