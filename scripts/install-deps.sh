#!/usr/bin/env bash
# Installs what building and testing need, when the machine lacks it
# (Debian: g++, CMake, GoogleTest, clang, libxml2, zlib, {fmt}, Google Benchmark,
# Chromium; for the Windows build MinGW-w64 and wine; for the release
# archives zip and the manual page tools).
set -euo pipefail

need=()
command -v g++ >/dev/null || need+=(g++)
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v clang++ >/dev/null || need+=(clang)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -d /usr/src/googletest ] || need+=(googletest)
[ -f /usr/include/libxml2/libxml/parser.h ] || need+=(libxml2-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -f /usr/include/fmt/compile.h ] || need+=(libfmt-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -x /usr/bin/time ] || need+=(time)
command -v bc >/dev/null || need+=(bc)
# Renders the airport pictures in the screenshot test.
command -v chromium >/dev/null || need+=(chromium)
# The install check reads the manual page with man (groff formats it).
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
  || need+=(libclang-rt-dev)

command -v zip >/dev/null || need+=(zip)
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)

# The Windows cross build and the wine that runs its tests. 64-bit wine
# alone needs no second architecture; its recommended packages (fonts,
# graphics and sound libraries) are not needed by console programs.
lean=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || lean+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || lean+=(wine)
[ -x /usr/lib/wine/wine64 ] || lean+=(wine64)

if [ ${#need[@]} -gt 0 ] || [ ${#lean[@]} -gt 0 ]; then
  echo "Installing: ${need[*]} ${lean[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  [ ${#need[@]} -eq 0 ] || $sudo apt-get install -y -qq "${need[@]}"
  [ ${#lean[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${lean[@]}"
fi
