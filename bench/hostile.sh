#!/usr/bin/env bash
# Crafted inputs whose cost once grew faster than their size. Each case is
# built at two sizes a factor of 2 apart (bench/hostile_main.cpp) and run
# RUNS times each on a Release build; the table gives the input bytes, the
# least wall time and processor time of the runs, the peak resident memory
# and the bytes written (the document and any model files). Then, per case, whether the larger input took at most
# about twice the time (`time x`: times below 0.05 s are within noise),
# wrote at most 64 times its input (`out/in`), and peaked at a few times its
# input above the tool's own footprint (`(peak-base)/in`, the base being a
# run on an empty file; at most 10: a name-list entry of 20 bytes is held
# as a list entry of about 160).
# Then the cases that repeat stored data (BOUNDED below) are run once more at
# the first scale, on 1 and 4 threads, with the document on standard output
# so that what is written is counted even when the run stops: each writes at
# most 256 times its input plus 64 MB (or stops with the line that says so)
# and peaks at most at its input plus 64 MB.
# Last, a library run over a folder of the cases that share one name text
# (at the first scale) and LIBRARY_FILES ordinary generated files of 2 MB
# (default 3), on 1 and 4 jobs: its peak is held to jobs x (largest input
# + 64 MB), its tables to 256 times all the inputs plus 64 MB.
#   bench/hostile.sh [scale (default 1)] [case ...]
# On a machine shared with other work the wall time of one input can vary
# by a factor of two or more; INSTRUCTIONS=1 also counts the instructions
# of each run under callgrind (a column `instr`), which do not vary, and
# the check then holds the instructions to at most about twice.
# JOBS sets the build's parallel jobs (default 2); MORVANE_TOOL runs another
# build of the tool on the same inputs, each run cut off after
# BENCH_TIMEOUT seconds (default 600).
set -euo pipefail
cd "$(dirname "$0")/.."
SCALE=${1:-1}
shift || true
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/hostile-data}

./scripts/install-deps.sh
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target Morvane morvane_hostile \
  morvane_generate >/dev/null
mkdir -p "$WORK"
TOOL=${MORVANE_TOOL:-$BUILD/Morvane}
GEN="$BUILD/bench/morvane_hostile"

if [ $# -gt 0 ]; then
  CASES=("$@")
else
  mapfile -t CASES < <("$GEN" list | cut -f1)
fi

now() { date +%s.%N; }

# RUNS runs (default 3) in a fresh folder: prints "<input bytes> <seconds>
# <cpu seconds> <peak KB> <bytes written>", the times the least of the runs
# (a machine shared with other work only ever adds to them).
run_case() {
  local dir=$1 in=$2 best="" bestcpu="" peak written
  for _ in $(seq "${RUNS:-3}"); do
    rm -f "$dir"/out.xml "$dir"/out_*.mdl
    sync
    local t0 t1 secs cpu
    t0=$(now)
    /usr/bin/time -v -o "$dir/time.txt" timeout "${BENCH_TIMEOUT:-600}" "$TOOL" "$in" \
      "$dir/out.xml" >/dev/null 2>"$dir/stderr" || true
    t1=$(now)
    secs=$(echo "$t1 - $t0" | bc -l)
    cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$dir/time.txt")
    if [ -z "$best" ] || (($(echo "$secs < $best" | bc -l))); then best=$secs; fi
    if [ -z "$bestcpu" ] || (($(echo "$cpu < $bestcpu" | bc -l))); then bestcpu=$cpu; fi
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt")
    written=$(find "$dir" -maxdepth 1 -type f \( -name 'out.xml' -o -name 'out_*.mdl' \) \
      -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  done
  local instr=-
  if [ "${INSTRUCTIONS:-0}" = 1 ]; then
    instr=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$TOOL" "$in" "$dir/out.xml" \
      2>&1 >/dev/null | awk '/Collected/ {print $4}')
  fi
  echo "$(stat -c %s "$in") $best $bestcpu $peak $written $instr"
  rm -f "$dir"/out.xml "$dir"/out_*.mdl
}

# The tool's own footprint: a run on a file of a bare header.
printf '\x01\x02\x92\x19\x38\x00\x00\x00%048d' 0 | tr '0' '\0' >"$WORK/empty.bgl"
BASE_KB=$(run_case "$WORK" "$WORK/empty.bgl" | awk '{print $4}')
echo "tool footprint (peak on an empty file): $(echo "$BASE_KB / 1024" | bc -l | awk '{printf "%.1f", $1}') MB"
echo

printf '%-18s %5s %12s %8s %8s %9s %14s %12s %7s %12s\n' case scale "input B" "time s" "cpu s" \
  "peak MB" "(peak-base)/in" "written B" "out/in" instr
summary=()
for c in "${CASES[@]}"; do
  results=()
  for s in "$SCALE" $((SCALE * 2)); do
    dir="$WORK/$c-$s"
    mkdir -p "$dir"
    "$GEN" "$c" "$s" "$dir/in.bgl"
    r=$(run_case "$dir" "$dir/in.bgl")
    rm -f "$dir/in.bgl"
    read -r bytes secs cpu peak written instr <<<"$r"
    grow=$(echo "($peak - $BASE_KB) * 1024 / $bytes" | bc -l)
    ratio=$(echo "$written / $bytes" | bc -l)
    printf '%-18s %5s %12s %8.3f %8.3f %9.1f %14.2f %12s %7.2f %12s\n' "$c" "$s" "$bytes" \
      "$secs" "$cpu" "$(echo "$peak / 1024" | bc -l)" "$grow" "$written" "$ratio" "$instr"
    results+=("$secs" "$grow" "$ratio" "$instr")
  done
  t1=${results[0]} t2=${results[4]}
  timex=$(printf '%.2f' "$(echo "$t2 / $t1" | bc -l)")
  ok=yes
  if [ "${results[3]}" != - ]; then
    instrx=$(echo "${results[7]} / ${results[3]}" | bc -l)
    if (($(echo "$instrx > 2.2" | bc -l))); then ok="NO (instructions)"; fi
    timex="$timex, instructions x $(printf '%.2f' "$instrx")"
  elif (($(echo "$t2 > 0.05 && $timex > 2.5" | bc -l))); then
    ok="NO (time)"
  fi
  if (($(echo "${results[6]} > 64" | bc -l))); then ok="NO (output)"; fi
  if (($(echo "${results[5]} > 10" | bc -l))); then ok="NO (memory)"; fi
  summary+=("$(printf '%-18s time x %s   %s' "$c" "$timex" "$ok")")
done
echo
printf '%s\n' "${summary[@]}"

# Output and memory bounded by the input, whatever the file repeats.
BOUNDED=(apron-reused nametext-shared airports-many airports-one-name)
MB=$((1 << 20))
echo
printf '%-18s %4s %10s %5s %8s %12s %12s %9s %9s  %s\n' case jobs "input B" exit stopped \
  "written B" "bound B" "peak MB" "bound MB" ok
for c in "${BOUNDED[@]}"; do
  [[ " ${CASES[*]} " == *" $c "* ]] || continue
  dir="$WORK/$c-bound"
  mkdir -p "$dir"
  "$GEN" "$c" "$SCALE" "$dir/in.bgl"
  bytes=$(stat -c %s "$dir/in.bgl")
  for jobs in 1 4; do
    set +e
    /usr/bin/time -v -o "$dir/time.txt" timeout "${BENCH_TIMEOUT:-600}" "$TOOL" -q -j "$jobs" \
      "$dir/in.bgl" - 2>"$dir/stderr" | wc -c >"$dir/written"
    code=${PIPESTATUS[0]}
    set -e
    written=$(cat "$dir/written")
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt")
    stopped=no
    if grep -q '^Error: the output would exceed 256 times the size of the input' "$dir/stderr"; then
      stopped=yes
    fi
    outBound=$((256 * bytes + 64 * MB))
    memBound=$((bytes + 64 * MB))
    ok=yes
    if ((written > outBound)); then ok="NO (output)"; fi
    if ((peak * 1024 > memBound)); then ok="NO (memory)"; fi
    if [ "$code" != 0 ] && [ "$code" != 2 ] && [ "$stopped" = no ]; then ok="NO (exit $code)"; fi
    printf '%-18s %4s %10s %5s %8s %12s %12s %9.1f %9.1f  %s\n' "$c" "$jobs" "$bytes" "$code" \
      "$stopped" "$written" "$outBound" "$(echo "$peak / 1024" | bc -l)" \
      "$(echo "$memBound / $MB" | bc -l)" "$ok"
  done
  rm -f "$dir/in.bgl" "$dir"/in_*.mdl
done

# A library of the cases that share one name text and a few ordinary files.
LIBRARY=(nametext-shared airports-many airports-one-name)
lib="$WORK/library"
rm -rf "$lib"
mkdir -p "$lib/in"
for c in "${LIBRARY[@]}"; do
  [[ " ${CASES[*]} " == *" $c "* ]] && "$GEN" "$c" "$SCALE" "$lib/in/$c.bgl"
done
if [ -n "$(ls "$lib/in")" ]; then
  for i in $(seq "${LIBRARY_FILES:-3}"); do
    "$BUILD/bench/morvane_generate" "$lib/in/ordinary$i.bgl" 2 >/dev/null
  done
  files=$(find "$lib/in" -name '*.bgl' | wc -l)
  bytes=$(find "$lib/in" -name '*.bgl' -printf '%s\n' | awk '{s += $1} END {print s}')
  largest=$(find "$lib/in" -name '*.bgl' -printf '%s\n' | sort -n | tail -1)
  echo
  printf '%-18s %4s %10s %5s %12s %12s %9s %9s  %s\n' library jobs "input B" exit "tables B" \
    "bound B" "peak MB" "bound MB" ok
  for jobs in 1 4; do
    rm -rf "$lib/out"
    set +e
    /usr/bin/time -v -o "$lib/time.txt" timeout "${BENCH_TIMEOUT:-600}" "$TOOL" -q -j "$jobs" \
      "$lib/in" "$lib/out" >"$lib/report" 2>&1
    code=$?
    set -e
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$lib/time.txt")
    tables=$(find "$lib/out" -maxdepth 1 -name 'morvane-*' -printf '%s\n' 2>/dev/null |
      awk '{s += $1} END {print s + 0}')
    outBound=$((256 * bytes + 64 * MB))
    memBound=$((jobs * (largest + 64 * MB)))
    ok=yes
    if ((tables > outBound)); then ok="NO (output)"; fi
    if ((peak * 1024 > memBound)); then ok="NO (memory)"; fi
    if [ "$code" != 0 ] && [ "$code" != 2 ] && ! grep -q '^Error: the output would exceed' \
      "$lib/report"; then ok="NO (exit $code)"; fi
    printf '%-18s %4s %10s %5s %12s %12s %9.1f %9.1f  %s\n' "$files files" "$jobs" "$bytes" \
      "$code" "$tables" "$outBound" "$(echo "$peak / 1024" | bc -l)" \
      "$(echo "$memBound / $MB" | bc -l)" "$ok"
  done
fi
rm -rf "$lib"
