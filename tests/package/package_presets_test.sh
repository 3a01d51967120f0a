#!/bin/sh
# SPDX-License-Identifier: MIT
# The presets: the one a user builds the program with (release: make, make install, make
# package) takes the compiler CXX names and compiles with warnings shown but no -Werror; the one
# make test builds with (test) keeps warnings as errors. Each is configured into a folder of this
# test's own. Usage: package_presets_test.sh SOURCE_DIR
set -eu
source=$1
command -v g++ >/dev/null || { echo "g++ not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "presets: $*"; exit 1; }
# A compiler of the user's own choosing: g++ under another name.
printf '#!/bin/sh\nexec g++ "$@"\n' >"$work/my-c++"
chmod +x "$work/my-c++"

# configure PRESET: configures it into $work/PRESET with CXX set to that compiler.
configure() {
  (cd "$source" && CXX="$work/my-c++" cmake --preset "$1" -B "$work/$1" -DPAIRTABLE_BUILD_TESTS=OFF) \
    >"$work/$1.log" 2>&1 || { cat "$work/$1.log"; fail "the $1 preset does not configure"; }
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$work/$1/CMakeCache.txt")
  [ "$compiler" = "$work/my-c++" ] || fail "the $1 preset compiles with $compiler, not CXX ($work/my-c++)"
  grep -q '"command"' "$work/$1/compile_commands.json" || fail "the $1 preset has no compile commands"
}
configure release
! grep -q -- '-Werror' "$work/release/compile_commands.json" || fail "the release preset compiles with -Werror"
grep -q -- '-Wall' "$work/release/compile_commands.json" || fail "the release preset shows no warnings"
configure test
! grep '"command"' "$work/test/compile_commands.json" | grep -v -q -- '-Werror' || fail "the test preset compiles without -Werror"
make -n -C "$source" program install package | grep -q 'preset release' || fail "make program, install, package use another preset"
! make -n -C "$source" program install package | grep -q 'preset test' || fail "make program, install, package use the test preset"
echo "presets: release takes CXX, without -Werror; test keeps warnings as errors"
