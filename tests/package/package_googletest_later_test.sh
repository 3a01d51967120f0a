#!/bin/sh
# SPDX-License-Identifier: MIT
# A build configured where GoogleTest is not installed finds it at its next build once it is, with
# no configure by hand. GoogleTest is hidden here by ignoring the prefix it is installed under,
# and "installed" by copying its headers and libraries into a prefix of the test's own.
# Usage: package_googletest_later_test.sh SOURCE_DIR GTEST_INCLUDE_DIR GTEST_LIBRARY GTEST_MAIN_LIBRARY
set -eu
source=$1
include=$2
library=$3
main_library=$4
[ -d "$include/gtest" ] || { echo "GoogleTest's headers are not in one folder ($include): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "GoogleTest later: $*"; exit 1; }
prefix=$work/prefix
mkdir -p "$prefix/include" "$prefix/lib"
# Its prefix, and / as well, which is the same folders where /lib is a link to /usr/lib.
hidden="$(dirname "$include");/"

cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_IGNORE_PREFIX_PATH=$hidden" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
grep -q 'The tests need GoogleTest' "$work/configure.log" || fail "GoogleTest was found: $(cat "$work/configure.log")"
cmake --build "$work/build" --target pairtable >/dev/null || fail "the program does not build without GoogleTest"

cp -R "$include/gtest" "$prefix/include/"
cp "$library" "$main_library" "$prefix/lib/"
cmake --build "$work/build" -j 2 --target pairs_test >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "the next build did not find GoogleTest"; }
"$work/build/tests/pairs_test" --gtest_brief=1 >/dev/null || fail "pairs_test fails"
echo "GoogleTest later: found by the next build, with no configure by hand"
