#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine, quietly, in the wine
# prefix of its build folder (build/wineprefix) unless WINEPREFIX names one.
set -euo pipefail
exe="$1"
shift
if [ -z "${WINEPREFIX:-}" ]; then
  dir="$(cd "$(dirname "$exe")" && pwd)"
  # The build folder is the one that holds CMakeCache.txt.
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  [ "$dir" != / ] || dir="$(cd "$(dirname "$exe")" && pwd)"
  export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Making the prefix takes several seconds; runs started at the same time
  # (ctest -j) wait for the first.
  mkdir -p "$WINEPREFIX"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
  flock -u 9
  exec 9>&-
fi
exec wine "$exe" "$@"
