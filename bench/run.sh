#!/usr/bin/env bash
# Whole-process throughput: for a large generated input and one half its
# size, prints input MB, document MB, the tool's wall time, the wall time of
# copying the written document with cp, their ratio, and the tool's peak
# resident memory; then the tool's processor time (user + system), which a
# machine shared with other work disturbs less than the wall time. Each
# figure is the median of RUNS runs. Then the same for an airport-heavy
# input of the large size, whose airports lie in subsections of about 2 MB,
# as in a default airport file.
#   bench/run.sh [megabytes (default 40)] [runs (default 5)]
# JOBS sets the build's parallel jobs (default 2); TOOL_JOBS, when set, the
# tool's (-j).
set -euo pipefail
cd "$(dirname "$0")/.."
MB=${1:-40}
RUNS=${2:-5}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-data}

./scripts/install-deps.sh
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_generate >/dev/null
mkdir -p "$WORK"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

jobs=()
if [ -n "${TOOL_JOBS:-}" ]; then jobs=(-j "$TOOL_JOBS"); fi

# measure <megabytes> [airports]
measure() {
  local mb=$1 kind=${2:-}
  local in="$WORK/large-$mb$kind.bgl" doc="$WORK/large-$mb$kind.xml"
  "$BUILD/bench/morvane_generate" "$in" "$mb" $kind >/dev/null
  local tool=() copy=() rss=() cpu=()
  for _ in $(seq "$RUNS"); do
    # Both the tool and cp write a new file: freeing the pages of an old one
    # would count against whichever overwrites it.
    rm -f "$doc"
    sync
    local t0 t1
    t0=$(now)
    /usr/bin/time -v -o "$WORK/time.txt" "$BUILD/Morvane" "${jobs[@]}" "$in" "$doc" >/dev/null
    t1=$(now)
    tool+=("$(echo "$t1 - $t0" | bc -l)")
    rss+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")")
    cpu+=("$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$WORK/time.txt")")
    rm -f "$WORK/copy.xml"
    sync
    t0=$(now)
    cp "$doc" "$WORK/copy.xml"
    t1=$(now)
    copy+=("$(echo "$t1 - $t0" | bc -l)")
  done
  local tm cm um rm_kb inmb docmb
  tm=$(printf '%s\n' "${tool[@]}" | median)
  cm=$(printf '%s\n' "${copy[@]}" | median)
  rm_kb=$(printf '%s\n' "${rss[@]}" | median)
  um=$(printf '%s\n' "${cpu[@]}" | median)
  inmb=$(stat -c %s "$in" | awk '{printf "%.1f", $1/1048576}')
  docmb=$(stat -c %s "$doc" | awk '{printf "%.1f", $1/1048576}')
  printf '%-10s %9s %9s %10.3f %10.3f %7.2f %10.1f %10.3f\n' "$mb MB$kind" "$inmb" "$docmb" "$tm" "$cm" \
    "$(echo "$tm / $cm" | bc -l)" "$(echo "$rm_kb / 1024" | bc -l)" "$um"
  echo "$tm" >"$WORK/time-$mb$kind"
  echo "$um" >"$WORK/cpu-$mb$kind"
  rm -f "$WORK/copy.xml"
}

printf '%-10s %9s %9s %10s %10s %7s %10s %10s\n' target "input MB" "doc MB" "tool s" "cp s" ratio "peak MB" \
  "tool cpu s"
half=$(echo "$MB / 2" | bc -l | awk '{printf "%g", $1}')
measure "$half"
measure "$MB"
echo "time(large) / time(half): $(echo "$(cat "$WORK/time-$MB") / $(cat "$WORK/time-$half")" | bc -l | awk '{printf "%.2f", $1}')"
echo "cpu(large) / cpu(half): $(echo "$(cat "$WORK/cpu-$MB") / $(cat "$WORK/cpu-$half")" | bc -l | awk '{printf "%.2f", $1}')"
measure "$MB" airports
