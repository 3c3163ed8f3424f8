#!/usr/bin/env bash
# Installs what the machine lacks (Debian packages, through apt-get):
#   scripts/install-deps.sh --build   what building the program needs:
#                                     a C++20 compiler, CMake, make, {fmt}
#   scripts/install-deps.sh [--test]  that and what the test suite needs
#                                     (GoogleTest, libxml2, zlib, clang,
#                                     Google Benchmark, Chromium, MinGW-w64,
#                                     wine, zip, the manual page tools)
# As root it installs what is missing; as any other user, or on a system
# without apt-get, it names what is missing and how to get it, and stops
# (exit 1). It never calls sudo.
# MORVANE_DEPS_ROOT, when set, is the folder in which the files of the
# packages are looked for in place of / (for testing this script).
set -euo pipefail

usage() { echo "Usage: scripts/install-deps.sh [--build | --test]" >&2; }
scope="test"
case $# in
  0) ;;
  1) case $1 in
       --build) scope="build" ;;
       --test) scope="test" ;;
       -h | --help) usage; exit 0 ;;
       *) usage; exit 2 ;;
     esac ;;
  *) usage; exit 2 ;;
esac
root=${MORVANE_DEPS_ROOT:-}

# Missing packages with what each is for; those in "lean" are installed
# without their recommended packages.
need=() lean=() why=()
missing() { need+=("$1"); why+=("$1|$2"); }
missing_lean() { lean+=("$1"); why+=("$1|$2"); }
have() { command -v "$1" >/dev/null 2>&1; }
present() { [ -f "$root$1" ]; }

# The program.
have "${CXX:-c++}" || have g++ || missing g++ "a C++20 compiler (GCC 12 or later)"
have cmake || missing cmake "CMake 3.20 or later, the build system"
have make || missing make "make, which runs the build"
present /usr/include/fmt/compile.h || present /usr/local/include/fmt/compile.h \
  || missing libfmt-dev "{fmt}, the formatting library (headers only)"

if [ "$scope" = test ]; then
  have clang++ || missing clang "clang, which builds the fuzzing harness"
  present /usr/include/gtest/gtest.h || missing libgtest-dev "GoogleTest, the test framework"
  [ -d "$root/usr/src/googletest" ] || missing googletest "GoogleTest's sources, for the Windows build's tests"
  present /usr/include/libxml2/libxml/parser.h || missing libxml2-dev "libxml2, which checks the tests' XML"
  present /usr/include/zlib.h || missing zlib1g-dev "zlib, which decodes the screenshots of the picture tests"
  present /usr/include/benchmark/benchmark.h || missing libbenchmark-dev "Google Benchmark, for the micro-benchmarks"
  [ -x "$root/usr/bin/time" ] || missing time "GNU time, for the benchmarks"
  have bc || missing bc "bc, for the benchmarks"
  have chromium || missing chromium "Chromium, which renders the airport pictures in the screenshot test"
  have man || missing man-db "man, which reads the installed manual page"
  have groff || missing groff-base "groff, which formats the manual page"
  compgen -G "$root/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null \
    || missing libclang-rt-dev "libFuzzer, for the fuzzing harness"
  have zip || missing zip "zip, which packs the Windows release archive"
  # The Windows cross build and the wine that runs its tests. 64-bit wine
  # alone needs no second architecture; its recommended packages (fonts,
  # graphics and sound libraries) are not needed by console programs.
  have x86_64-w64-mingw32-g++-posix \
    || missing_lean g++-mingw-w64-x86-64-posix "MinGW-w64, which cross-builds the Windows program"
  have wine || missing_lean wine "wine, which runs the Windows build's tests"
  [ -x "$root/usr/lib/wine/wine64" ] || missing_lean wine64 "64-bit wine"
fi

[ ${#need[@]} -eq 0 ] && [ ${#lean[@]} -eq 0 ] && exit 0

if ! have apt-get; then
  echo "install-deps: missing (Debian package names; install them with this system's package manager):"
  for entry in "${why[@]}"; do
    printf '  %-28s %s\n' "${entry%%|*}" "${entry#*|}"
  done
  echo "install-deps: stopped: this system has no apt-get; install the packages above, then run this again" >&2
  exit 1
fi

install=()
[ ${#need[@]} -eq 0 ] || install+=("apt-get install -y ${need[*]}")
[ ${#lean[@]} -eq 0 ] || install+=("apt-get install -y --no-install-recommends ${lean[*]}")

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing: ${need[*]}${need[*]:+${lean[*]:+ }}${lean[*]}"
  echo "install-deps: as root, run:"
  echo "  apt-get update"
  for command in "${install[@]}"; do
    echo "  $command"
  done
  echo "install-deps: stopped: the packages above are not installed and this script installs only as root" >&2
  exit 1
fi

echo "install-deps: installing: ${need[*]}${need[*]:+${lean[*]:+ }}${lean[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
[ ${#need[@]} -eq 0 ] || apt-get install -y -qq "${need[@]}"
[ ${#lean[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${lean[@]}"
