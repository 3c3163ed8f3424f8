#!/usr/bin/env bash
# Runs the fuzzing harness built in <build> (see fuzz/CMakeLists.txt).
#
#   fuzz.sh replay <build>            every input of fuzz/regressions once,
#                                     each within 1 second
#   fuzz.sh run <build> <seconds>     fuzz for that long on the regression
#                                     corpus, the seeds and the corpus kept
#                                     in <build>/corpus
#
# A crash, a hang or a malformed document stops the run with exit code 1 and
# leaves the input in <build>/artifacts/; add it to fuzz/regressions/ once
# the fault is mended.
set -euo pipefail

mode=${1:?usage: fuzz.sh replay|run <build> [seconds]}
build=${2:?usage: fuzz.sh replay|run <build> [seconds]}
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzer="$build/decompile_fuzzer"
regressions="$root/fuzz/regressions"
[ -x "$fuzzer" ] || { echo "fuzz.sh: $fuzzer is not built" >&2; exit 1; }

# Leaks count as findings; a slow machine must not look like a hang, so the
# harness's own bound while fuzzing is generous and libFuzzer's is wider.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

case "$mode" in
  replay)
    shopt -s nullglob
    files=()
    for f in "$regressions"/*; do [ -f "$f" ] && files+=("$f"); done
    if [ ${#files[@]} -eq 0 ]; then
      echo "fuzz.sh: no regression inputs"
      exit 0
    fi
    # Each input must finish within 1 second, as the harness measures it.
    log="$build/replay.log"
    if ! MORVANE_FUZZ_LIMIT_MS=1000 "$fuzzer" -timeout=10 -rss_limit_mb=2048 "${files[@]}" \
        >"$log" 2>&1; then
      grep -v '^Running: \|^Executed ' "$log" | tail -n 60 >&2
      echo "fuzz.sh: a regression input failed; the whole log is $log" >&2
      exit 1
    fi
    echo "fuzz.sh: ${#files[@]} regression inputs replayed"
    ;;
  run)
    seconds=${3:?usage: fuzz.sh run <build> <seconds>}
    seeds="$build/seeds"
    corpus="$build/corpus"
    artifacts="$build/artifacts"
    rm -rf "$seeds"
    "$build/make_seeds" "$seeds"
    mkdir -p "$corpus" "$artifacts"
    # New inputs go to the first corpus directory only.
    MORVANE_FUZZ_LIMIT_MS=${MORVANE_FUZZ_LIMIT_MS:-10000} "$fuzzer" \
      -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len="${FUZZ_MAX_LEN:-65536}" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" \
      -dict="$root/fuzz/bgl.dict" \
      "$corpus" "$seeds" "$regressions"
    ;;
  *)
    echo "fuzz.sh: unknown mode $mode" >&2
    exit 1
    ;;
esac
