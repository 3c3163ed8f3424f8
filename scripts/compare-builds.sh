#!/usr/bin/env bash
# Runs the Linux and the Windows build (under wine) on the same inputs and
# checks that they write the same document (but for its time stamp), the
# same model files, the same console lines (but for the line ends) and end
# with the same exit code.
#   scripts/compare-builds.sh <linux build> <windows build> [count]
# The inputs are the bundled sample, `count` copies of it cut short and
# `count` with changed bytes (morvane_inputs), and fuzz/regressions.
set -euo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" = --one ]; then
  # One input: run both builds on it, each in a folder of its own.
  shift
  linux="$1" windows="$2" work="$3" input="$4" output="${5:-}"
  name="$(basename "$input")"
  case="$name${output:+-${output//\//_}}"
  for side in linux windows; do
    dir="$work/$side/$case"
    mkdir -p "$dir"
    cp "$input" "$dir/scenery.bgl"
    case "$output" in -* | "") ;; *) mkdir -p "$dir/$(dirname "$output")" ;; esac
    # An option is given before the input, a name after it.
    case "$output" in
      -*) args=("$output" scenery.bgl) ;;
      *) args=(scenery.bgl ${output:+"$output"}) ;;
    esac
    if [ "$side" = linux ]; then
      (cd "$dir" && "$linux/Morvane" "${args[@]}" >../"$case.out" 2>../"$case.err" </dev/null \
        && echo 0 || echo $?) >"$work/$side/$case.code"
    else
      (cd "$dir" && "$scripts/wine-run.sh" "$windows/Morvane.exe" "${args[@]}" \
        >../"$case.out" 2>../"$case.err" </dev/null && echo 0 || echo $?) >"$work/$side/$case.code"
    fi
  done
  problem() { echo "$case: $*"; exit 1; }
  L="$work/linux" W="$work/windows"
  cmp -s "$L/$case.code" "$W/$case.code" ||
    problem "exit code $(cat "$L/$case.code") on Linux, $(cat "$W/$case.code") on Windows"
  for stream in out err; do
    if grep -q $'\r' "$L/$case.$stream"; then problem "a CR in the Linux console lines"; fi
    # Every Windows console line ends in CR LF.
    if grep -q $'[^\r]$\|^$' "$W/$case.$stream"; then problem "a Windows console line without CR"; fi
    tr -d '\r' <"$W/$case.$stream" | cmp -s - "$L/$case.$stream" ||
      problem "standard $stream differs: $(tr -d '\r' <"$W/$case.$stream" | diff "$L/$case.$stream" - | head -5)"
  done
  files() { (cd "$1" && find . -type f | sort); }
  [ "$(files "$L/$case")" = "$(files "$W/$case")" ] ||
    problem "files differ: $(diff <(files "$L/$case") <(files "$W/$case") | head -5)"
  stamp='s/(disassembled by Morvane ).{24}( -->)/\1TIME\2/'
  while read -r f; do
    case "$f" in
      *.xml|*/doc) cmp -s <(sed -E "$stamp" "$L/$case/$f") <(sed -E "$stamp" "$W/$case/$f") ||
        problem "document $f differs" ;;
      *) cmp -s "$L/$case/$f" "$W/$case/$f" || problem "file $f differs" ;;
    esac
  done < <(files "$L/$case")
  exit 0
fi

linux="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
count="${3:-40}"
root="$(dirname "$scripts")"
work="$windows/compare"
rm -rf "$work"
mkdir -p "$work/inputs"
"$linux/tests/morvane_inputs" "$work/inputs" "$count"
cp "$root"/fuzz/regressions/* "$work/inputs/"

{
  for f in "$work"/inputs/*; do printf '%s\0%s\0' "$f" ""; done
  # Output names: a dotted folder and a name without extension, in a folder.
  printf '%s\0%s\0' "$work/inputs/sample.bgl" "out.d/doc"
  printf '%s\0%s\0' "$work/inputs/sample.bgl" "sub/named.xml"
  # The airport pictures.
  printf '%s\0%s\0' "$work/inputs/sample.bgl" "--svg"
  printf '%s\0%s\0' "$work/inputs/changed3.bgl" "--svg"
} | xargs -0 -n 2 -P "${JOBS:-4}" "$scripts/compare-builds.sh" --one "$linux" "$windows" "$work" >"$work/problems" || true

cases=$(($(ls "$work"/inputs | wc -l) + 4))
failed=$(wc -l <"$work/problems")
cat "$work/problems"
echo "Linux and Windows builds compared on $cases runs: $((cases - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
