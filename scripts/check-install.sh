#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands there: the
# program runs and tells its version, the manual page formats without a
# warning and carries the same version, and both are found under their
# lowercase names too (bin/morvane, man1/morvane.1, links to them).
#   scripts/check-install.sh [build folder (default build-release)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/bin/Morvane"
page_dir="$prefix/share/man/man1"
page="$page_dir/Morvane.1"
fail() { echo "check-install: $*" >&2; exit 1; }

[ -x "$program" ] || fail "bin/Morvane is not installed"
[ -f "$page" ] || fail "share/man/man1/Morvane.1 is not installed"
version=$("$program" --version) || fail "Morvane --version failed"
[[ $version =~ ^Morvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "unexpected version line: $version"

text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/warnings") || fail "man -l failed"
[ -s "$prefix/warnings" ] && fail "the manual page has warnings: $(cat "$prefix/warnings")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
  grep -q "^$heading" <<<"$text" || fail "the manual page has no $heading section"
done
grep -q "$version" <<<"$text" || fail "the manual page does not name $version"

[ "$(readlink "$prefix/bin/morvane")" = Morvane ] || fail "bin/morvane is not a link to Morvane"
[ "$("$prefix/bin/morvane" --version)" = "$version" ] || fail "morvane --version is not $version"
[ "$(readlink "$page_dir/morvane.1")" = Morvane.1 ] || fail "man1/morvane.1 is not a link to Morvane.1"
for name in Morvane morvane; do
  [ "$(MANPATH="$prefix/share/man" man -w "$name")" -ef "$page" ] || fail "man $name does not find the page"
done
echo "check-install: $version, bin/Morvane and share/man/man1/Morvane.1 installed and readable" \
  "(also as morvane)"
