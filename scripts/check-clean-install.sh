#!/usr/bin/env bash
# Sets up as a user would on a machine that has what building the program
# needs and nothing more:
# 1. scripts/install-deps.sh as a user who is not root, with packages
#    missing: it names them and the apt-get command to run as root (or,
#    without apt-get, the packages and what each is for), stops with exit 1
#    and calls neither sudo nor apt-get; the program's needs alone are met
#    without the test tools. As root it installs through apt-get directly.
# 2. `make install PREFIX=<tmp>` from a fresh copy of the tree, as that
#    user, with clang, Chromium, wine, MinGW-w64 and sudo out of PATH, an
#    empty environment and (where the system allows it) no network: the
#    Release build prints no warning, and bin/Morvane, bin/morvane and the
#    manual page under both names are installed.
# Run as root, the user is nobody; run as anyone else, that user.
#   scripts/check-clean-install.sh     (JOBS: build jobs, default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
# In /tmp, which the other user can reach wherever this tree is.
work=$(mktemp -d /tmp/check-clean-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-clean-install: $*" >&2; exit 1; }

user=()
if [ "$(id -u)" -eq 0 ]; then
  user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
fi

# without <folder> <pattern>...: fills <folder> with links to the commands on
# PATH (the first of each name), leaving out those whose name, or whose
# link's target, matches a pattern.
without() {
  local bin=$1 dir cmd name real pattern
  shift
  local -A seen=()
  local keep=()
  local IFS=:
  for dir in $PATH; do
    for cmd in "$dir"/*; do
      [ -f "$cmd" ] && [ -x "$cmd" ] || continue
      name=${cmd##*/}
      [ -z "${seen[$name]:-}" ] || continue
      seen[$name]=1
      real=$name
      [ ! -L "$cmd" ] || real=$(readlink -f "$cmd")
      for pattern in "$@"; do
        # shellcheck disable=SC2053  # the patterns are globs
        [[ $name == $pattern || ${real##*/} == $pattern ]] && continue 2
      done
      keep+=("$cmd")
    done
  done
  mkdir -p "$bin"
  ln -s -t "$bin" "${keep[@]}"
}
test_tools=('*clang*' 'chromium*' 'wine*' '*mingw32*' sudo)
without "$work/bin" "${test_tools[@]}"
without "$work/bin-no-cmake" cmake sudo apt-get
chmod -R a+rX "$work"

# 1. The dependency script. Stand-ins for sudo and apt-get note each call.
mkdir "$work/fake"
for name in sudo apt-get; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$name" "$work" >"$work/fake/$name"
  chmod a+rx "$work/fake/$name"
done
touch "$work/calls" && chmod a+w "$work/calls"
cp scripts/install-deps.sh "$work/install-deps.sh"
mkdir -p "$work/root-empty" "$work/root-fmt/usr/include"
ln -s /usr/include/fmt "$work/root-fmt/usr/include/fmt"

# deps <name> <expected exit> <PATH> <files' root> <option>: runs the
# script as the user and compares its standard output and error with
# $work/<name>.out and $work/<name>.err.
deps() {
  local name=$1 expected=$2 path=$3 files=$4 option=$5 status=0
  "${user[@]}" env -i PATH="$path" MORVANE_DEPS_ROOT="$files" "$work/install-deps.sh" "$option" \
    >"$work/$name.got-out" 2>"$work/$name.got-err" || status=$?
  [ "$status" -eq "$expected" ] || fail "install-deps $name: exit $status, not $expected"
  diff -u "$work/$name.out" "$work/$name.got-out" || fail "install-deps $name: other standard output"
  diff -u "$work/$name.err" "$work/$name.got-err" || fail "install-deps $name: other standard error"
  [ ! -s "$work/calls" ] || fail "install-deps $name called: $(cat "$work/calls")"
}

cat >"$work/build-missing.out" <<'EOF'
install-deps: missing: cmake libfmt-dev
install-deps: as root, run:
  apt-get update
  apt-get install -y cmake libfmt-dev
EOF
echo "install-deps: stopped: the packages above are not installed and this script installs only as root" \
  >"$work/build-missing.err"
deps build-missing 1 "$work/fake:$work/bin-no-cmake" "$work/root-empty" --build

cat >"$work/no-apt.out" <<'EOF'
install-deps: missing (Debian package names; install them with this system's package manager):
  cmake                        CMake 3.20 or later, the build system
  libfmt-dev                   {fmt}, the formatting library (headers only)
EOF
echo "install-deps: stopped: this system has no apt-get; install the packages above, then run this again" \
  >"$work/no-apt.err"
rm "$work/fake/apt-get"
deps no-apt 1 "$work/fake:$work/bin-no-cmake" "$work/root-empty" --build
cp "$work/fake/sudo" "$work/fake/apt-get"
sed -i 's/^echo "sudo/echo "apt-get/' "$work/fake/apt-get"

# The test tools missing, the program's needs met: --test names what the
# tests lack, --build is content.
cat >"$work/test-missing.out" <<'EOF'
install-deps: missing: clang libgtest-dev googletest libxml2-dev zlib1g-dev libbenchmark-dev time chromium libclang-rt-dev g++-mingw-w64-x86-64-posix wine wine64
install-deps: as root, run:
  apt-get update
  apt-get install -y clang libgtest-dev googletest libxml2-dev zlib1g-dev libbenchmark-dev time chromium libclang-rt-dev
  apt-get install -y --no-install-recommends g++-mingw-w64-x86-64-posix wine wine64
EOF
cp "$work/build-missing.err" "$work/test-missing.err"
deps test-missing 1 "$work/fake:$work/bin" "$work/root-fmt" --test
: >"$work/build-met.out"
: >"$work/build-met.err"
deps build-met 0 "$work/fake:$work/bin" "$work/root-fmt" --build

if [ "$(id -u)" -eq 0 ]; then
  env -i PATH="$work/fake:$work/bin-no-cmake" MORVANE_DEPS_ROOT="$work/root-empty" \
    "$work/install-deps.sh" --build >"$work/root.got-out" 2>&1 || fail "install-deps as root failed"
  printf '%s\n' "apt-get update -qq" "apt-get install -y -qq cmake libfmt-dev" >"$work/root.calls"
  diff -u "$work/root.calls" "$work/calls" || fail "install-deps as root ran other commands"
  [ "$(cat "$work/root.got-out")" = "install-deps: installing: cmake libfmt-dev" ] \
    || fail "install-deps as root said: $(cat "$work/root.got-out")"
  echo "check-clean-install: install-deps.sh as root installs what is missing through apt-get"
fi
echo "check-clean-install: install-deps.sh as a user names what is missing and stops"

# 2. `make install` from a fresh copy of the tree.
mkdir "$work/src" "$work/home"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$work/src"
else
  tar --exclude='./build*' --exclude=./dist -cf - . | tar -xf - -C "$work/src"
fi
[ "$(id -u)" -ne 0 ] || chown -R nobody: "$work"

for tool in clang++ chromium wine x86_64-w64-mingw32-g++-posix sudo; do
  if PATH="$work/bin" command -v "$tool" >/dev/null; then fail "$tool is still on the stripped PATH"; fi
done
offline=()
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then offline=(unshare --net --); fi
prefix="$work/prefix"
# The user's commands: an empty environment, the stripped PATH.
as_user_offline() {
  "${offline[@]}" "${user[@]}" env -i HOME="$work/home" PATH="$work/bin" LANG=C.UTF-8 "$@"
}
if ! as_user_offline make -C "$work/src" install PREFIX="$prefix" JOBS="${JOBS:-4}" \
  >"$work/install.log" 2>&1; then
  tail -n 40 "$work/install.log" >&2
  fail "make install failed"
fi
if grep -n -E 'warning:|CMake Warning' "$work/install.log" >&2; then
  fail "the Release build of make install printed warnings"
fi

# The CMake route where the tests' libraries are missing: by default the
# tests are skipped with a line that says so, with MORVANE_TESTS=ON the
# configuration stops.
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON)
as_user_offline cmake -S "$work/src" -B "$work/src/build-user" "${hidden[@]}" >"$work/auto.log" 2>&1 \
  || fail "cmake without GoogleTest and zlib failed: $(cat "$work/auto.log")"
skipped='-- Tests: skipped, these are not installed: GoogleTest (libgtest-dev), zlib (zlib1g-dev).'
skipped+=' `scripts/install-deps.sh --test` installs them; -DMORVANE_TESTS=OFF builds without the'
skipped+=' tests and without this line'
grep -Fxq -- "$skipped" "$work/auto.log" || fail "cmake did not say that the tests are skipped"
if as_user_offline cmake -S "$work/src" -B "$work/src/build-user" -DMORVANE_TESTS=ON >"$work/on.log" 2>&1; then
  fail "cmake -DMORVANE_TESTS=ON without GoogleTest and zlib did not stop"
fi
stopped='MORVANE_TESTS is ON, but these are not installed: GoogleTest (libgtest-dev), zlib'
stopped+=' (zlib1g-dev). `scripts/install-deps.sh --test` installs them; -DMORVANE_TESTS=OFF'
stopped+=' builds without the tests'
tr -s ' \n' '  ' <"$work/on.log" | grep -Fq -- "$stopped" || fail "cmake -DMORVANE_TESTS=ON said: $(cat "$work/on.log")"

[ -x "$prefix/bin/Morvane" ] || fail "bin/Morvane is not installed"
[ "$(readlink "$prefix/bin/morvane")" = Morvane ] || fail "bin/morvane is not a link to Morvane"
version=$("$prefix/bin/morvane" --version) || fail "morvane --version failed"
[[ $version =~ ^Morvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "unexpected version line: $version"
pages="$prefix/share/man/man1"
[ -f "$pages/Morvane.1" ] || fail "share/man/man1/Morvane.1 is not installed"
[ "$(readlink "$pages/morvane.1")" = Morvane.1 ] || fail "man1/morvane.1 is not a link to Morvane.1"
echo "check-clean-install: make install as $("${user[@]}" id -un) without ${test_tools[*]}" \
  "${offline[*]:+and without network }installed bin/Morvane, bin/morvane, man1/Morvane.1 and man1/morvane.1"
