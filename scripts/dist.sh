#!/usr/bin/env bash
# Packs the release archives from a Linux and a Windows build of Morvane:
#   scripts/dist.sh <linux build> <windows build> [dist folder]
# dist/Morvane-<version>-linux-x86_64.tar.gz: the program, README, LICENSE
# and the manual page; dist/Morvane-<version>-windows-x86_64.zip:
# Morvane.exe, and README, LICENSE and the manual page as plain text with
# CR LF line ends. The version is the one of project() in CMakeLists.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
dist="${3:-$root/dist}"
mkdir -p "$dist"
dist="$(cd "$dist" && pwd)"

version="$(tr '\n' ' ' <"$root/CMakeLists.txt" |
  sed -n 's/.*project( *Morvane[^)]*VERSION *\([0-9][0-9.]*\).*/\1/p')"
if [ -z "$version" ]; then
  echo "dist: no VERSION in the project() line of CMakeLists.txt" >&2
  exit 1
fi
# The manual page as the Linux build configured it, with the version.
manual="$linux/Morvane.1"
if [ ! -f "$manual" ]; then
  echo "dist: no manual page $manual (configure the Linux build first)" >&2
  exit 1
fi

# Archive entries carry the time of the last commit, so that two packings
# of the same source give the same archives.
stamp="$(cd "$root" && git log -1 --format=%ct 2>/dev/null || date +%s)"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

name="Morvane-$version-linux-x86_64"
mkdir "$stage/$name"
strip -o "$stage/$name/Morvane" "$linux/Morvane"
cp "$root/README.md" "$root/LICENSE" "$stage/$name/"
cp "$manual" "$stage/$name/Morvane.1"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" \
  -cf - "$name" | gzip -9n >"$dist/$name.tar.gz"
echo "dist: $dist/$name.tar.gz"

name="Morvane-$version-windows-x86_64"
mkdir "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/Morvane.exe" "$windows/Morvane.exe"
crlf "$root/README.md" "$stage/$name/README.txt"
crlf "$root/LICENSE" "$stage/$name/LICENSE.txt"
# The manual page as plain text: no bold or underline by overstriking.
groff -t -man -Tascii -P-cbou "$manual" >"$stage/manual.txt" 2>/dev/null
crlf "$stage/manual.txt" "$stage/$name/Morvane.txt"
find "$stage/$name" -exec touch -d "@$stamp" {} +
rm -f "$dist/$name.zip"
(cd "$stage" && TZ=UTC zip -qX -9 "$dist/$name.zip" "$name" "$name"/*)
echo "dist: $dist/$name.zip"
