#!/usr/bin/env bash
# The library page in the browser: for a page of N airports (default
# 24000), the time from the start of loading to the table laid out and
# made searchable and sortable by the page's script, and the time of one search and of
# one sort by name, each the median of RUNS runs (default 5), measured by
# the page itself (performance.now()) in headless Chromium.
#   bench/page.sh [airports] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
N=${1:-24000}
RUNS=${2:-5}
BUILD=${BENCH_BUILD:-build-bench}
WORK=${BENCH_DIR:-$BUILD/bench-page}
CHROMIUM=${CHROMIUM:-$(command -v chromium)}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-2}" --target morvane_page >/dev/null
mkdir -p "$WORK"
"$BUILD/bench/morvane_page" "$WORK" "$N"
page="$WORK/morvane-airports.html"
timed="$WORK/timed.html"
# The page's own script runs first; this one, after it, reads the clock.
sed 's|</body>|<script>\
document.getElementById("airports").getBoundingClientRect();\
const ready = performance.now();\
const search = document.getElementById("search");\
let t = performance.now();\
search.value = "k01234"; search.dispatchEvent(new Event("input"));\
const found = performance.now() - t;\
search.value = ""; search.dispatchEvent(new Event("input"));\
const head = Array.from(document.querySelectorAll("#airports th")).find(h => h.textContent === "name");\
t = performance.now(); head.click(); const sorted = performance.now() - t;\
document.body.insertAdjacentHTML("beforeend", "<pre id=\\"timed\\">" + ready.toFixed(0) + " " + found.toFixed(0) + " " + sorted.toFixed(0) + "</pre>");\
</script></body>|' "$page" >"$timed"

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ready=() found=() sorted=()
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
for _ in $(seq "$RUNS"); do
  rm -rf "$WORK/profile"
  mkdir -p "$WORK/profile"
  line=$(timeout 120 "$CHROMIUM" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync "${sandbox[@]}" \
    --user-data-dir="$WORK/profile" --window-size=1900,1000 --dump-dom "file://$PWD/$timed" \
    2>/dev/null | sed -n 's|.*<pre id="timed">\([0-9 ]*\)</pre>.*|\1|p' | tail -1)
  read -r r f s <<<"$line"
  ready+=("$r") found+=("$f") sorted+=("$s")
done
printf 'airports %s: page ready %s ms, search %s ms, sort by name %s ms (median of %s)\n' "$N" \
  "$(printf '%s\n' "${ready[@]}" | median)" "$(printf '%s\n' "${found[@]}" | median)" \
  "$(printf '%s\n' "${sorted[@]}" | median)" "$RUNS"
