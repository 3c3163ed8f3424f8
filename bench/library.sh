#!/usr/bin/env bash
# Library-mode throughput: a library of FILES generated inputs of MB
# megabytes each, decompiled into an output folder with 1, 2 and 4 jobs.
# For each job count: the wall time, the speed-up over one job, the ratio
# to `cp -r` of the output tree that the run wrote, the peak resident
# memory, and the bound for it (jobs x largest input + 64 MB), and the
# user time of the run (CPU seconds of all its threads, which a shared
# machine disturbs less than the wall time). Each figure is the median of
# RUNS runs.
#   bench/library.sh [files (default 30)] [megabytes (default 4)] [runs (default 3)]
# JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
FILES=${1:-30}
MB=${2:-4}
RUNS=${3:-3}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-library}

./scripts/install-deps.sh
# Warnings are the checks' business, not the measurement's.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_generate >/dev/null

rm -rf "$WORK"
mkdir -p "$WORK/lib"
# One generated file, copied into a tree of a few folders.
"$BUILD/bench/morvane_generate" "$WORK/one.bgl" "$MB" >/dev/null
for i in $(seq 1 "$FILES"); do
  sub="$WORK/lib/region$((i % 4))"
  mkdir -p "$sub"
  cp "$WORK/one.bgl" "$sub/file$i.bgl"
done
largest_mb=$(stat -c %s "$WORK/one.bgl" | awk '{printf "%.1f", $1/1048576}')
input_mb=$(du -sm "$WORK/lib" | cut -f1)

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

echo "library: $FILES files of $largest_mb MB ($input_mb MB), $(nproc) processors"
printf '%-5s %9s %9s %8s %9s %9s %10s %8s\n' jobs "tool s" "cp -r s" speed-up "tool/cp" "peak MB" \
  "bound MB" "user s"
one=""
for jobs in 1 2 4; do
  tool=() copy=() rss=() user=()
  for _ in $(seq "$RUNS"); do
    rm -rf "$WORK/out" "$WORK/copy"
    sync
    t0=$(now)
    status=0
    /usr/bin/time -v -o "$WORK/time.txt" "$BUILD/Morvane" -q -j "$jobs" "$WORK/lib" "$WORK/out" \
      >"$WORK/report.txt" || status=$?
    t1=$(now)
    if [ "$status" -ne 0 ]; then
      echo "Morvane ended with exit code $status:" >&2
      cat "$WORK/report.txt" >&2
      exit 1
    fi
    tool+=("$(echo "$t1 - $t0" | bc -l)")
    rss+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")")
    user+=("$(awk -F': ' '/User time/ {print $2}' "$WORK/time.txt")")
    sync
    t0=$(now)
    cp -r "$WORK/out" "$WORK/copy"
    t1=$(now)
    copy+=("$(echo "$t1 - $t0" | bc -l)")
  done
  tm=$(printf '%s\n' "${tool[@]}" | median)
  cm=$(printf '%s\n' "${copy[@]}" | median)
  rk=$(printf '%s\n' "${rss[@]}" | median)
  um=$(printf '%s\n' "${user[@]}" | median)
  [ -z "$one" ] && one=$tm
  printf '%-5s %9.2f %9.2f %8.2f %9.2f %9.1f %10.1f %8.2f\n' "$jobs" "$tm" "$cm" \
    "$(echo "$one / $tm" | bc -l)" "$(echo "$tm / $cm" | bc -l)" "$(echo "$rk / 1024" | bc -l)" \
    "$(echo "$jobs * $largest_mb + 64" | bc -l)" "$um"
done
echo "output tree: $(du -sm "$WORK/out" | cut -f1) MB"
rm -rf "$WORK/out" "$WORK/copy"
