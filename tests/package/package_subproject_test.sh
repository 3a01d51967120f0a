#!/bin/sh
# SPDX-License-Identifier: MIT
# The project as part of another (add_subdirectory, from a parent of two lines): the parent's
# build type stays its own (none), no tests are built or registered, no packages are configured
# and no uninstall target taken over; the program builds, and its install puts each file where
# the GNUInstallDirs folders the parent names say, the documents under DOCDIR.
# Usage: package_subproject_test.sh SOURCE_DIR
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "subproject: $*"; exit 1; }

mkdir "$work/parent"
printf '%s\n' "project(parent LANGUAGES CXX)" "add_subdirectory(\"$source\" pairtable)" >"$work/parent/CMakeLists.txt"
build=$work/build
cmake -S "$work/parent" -B "$build" -G Ninja -Wno-dev -DCMAKE_INSTALL_BINDIR=programs \
  -DCMAKE_INSTALL_MANDIR=manuals -DCMAKE_INSTALL_DOCDIR=documents/pt >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the parent does not configure"; }
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -z "$build_type" ] || fail "the parent's build type was set: $build_type"
[ ! -e "$build/CPackConfig.cmake" ] || fail "packages configured in the parent's build"
targets=$(ninja -C "$build" -t targets all | sed 's/:.*//')
for taken in package uninstall pairs_test menu_test; do
  ! printf '%s\n' "$targets" | grep -qx "$taken" || fail "the parent's build has a target $taken"
done
tests=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "$tests tests registered in the parent's build"

cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the parent does not build"; }
! ls "$build"/pairtable/tests/*_test >/dev/null 2>&1 || fail "test programs built: $(ls "$build/pairtable/tests")"
DESTDIR=$work/root cmake --install "$build" --prefix /opt/p >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "the parent does not install"; }
installed=$(cd "$work/root" && find . -type f | sort)
expected='./opt/p/documents/pt/changelog.gz
./opt/p/documents/pt/copyright
./opt/p/manuals/man1/pairtable.1.gz
./opt/p/programs/pairtable'
[ "$installed" = "$expected" ] || fail "installed: $installed"
"$work/root/opt/p/programs/pairtable" --version | head -n 1 | grep -q '^pairtable [0-9]' || fail "the installed program"
echo "subproject: no build type, tests or packages forced on the parent; installed where its folders say"
