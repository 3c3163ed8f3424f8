#!/usr/bin/env bash
# Runs a command (a build and test run of the Windows build) with one wine
# server kept up from start to end:
#   scripts/wine-session.sh <windows build folder> <command>...
# wine's own server ends a few seconds after its last program; a program
# started in that moment fails with "wine client error", which would make
# tests fail at random. The server is stopped when the command ends.
set -euo pipefail
build="$1"
shift
mkdir -p "$build"
export WINEPREFIX="$(cd "$build" && pwd)/wineprefix"
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
fi
# A server left from the prefix's making (or an earlier run) ends first.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1
# wine's service processes live as long as the server. Started here, away
# from the output of the tests, they hold no test's output open (which would
# keep ctest waiting for the test's end).
wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$@"
