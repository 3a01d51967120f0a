#!/bin/sh
# SPDX-License-Identifier: MIT
# The source release that `make dist` makes: named for the commit's version, its .sha256 beside
# it, the same bytes from two runs, the times SOURCE_DATE_EPOCH gives, one top folder holding the
# committed files and the VERSION file that records the version, and nothing else; and from it,
# unpacked where no git is, `make install` builds the program alone and installs it, saying that
# same version, and the unit tests build and pass. Skipped outside a clone (as when run from that
# release). Usage: package_dist_test.sh SOURCE_DIR RELEASE
set -eu
source=$1
release=$2
command -v git >/dev/null && [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ] ||
  { echo "not a git clone: make dist has nothing to make the release from; skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "dist: $*"; exit 1; }

make -s -C "$source" dist DIST_DIR="$work/first" >/dev/null
make -s -C "$source" dist DIST_DIR="$work/second" >/dev/null
# The release number alone at the release's commit, else the commits since it and this commit.
version=$(ls "$work/first" | sed -n 's/^pairtable-\(.*\)\.tar\.gz$/\1/p')
commit=$(git -C "$source" rev-parse --short=7 HEAD)
case $version in
  "$release" | "$release"+[0-9]*.g"$commit") ;;
  *) fail "the release names $version, not $release or $release+N.g$commit: $(ls "$work/first")" ;;
esac
name=pairtable-$version
tarball=$work/first/$name.tar.gz
[ "$(cat "$tarball.sha256" 2>/dev/null)" = "$(cd "$work/first" && sha256sum "$name.tar.gz")" ] ||
  fail "$name.tar.gz.sha256 is missing or is not its digest"
cmp "$tarball" "$work/second/$name.tar.gz" || fail "two runs gave different bytes"

SOURCE_DATE_EPOCH=1000000000 make -s -C "$source" dist DIST_DIR="$work/dated" >/dev/null
times=$(TZ=UTC tar -tvzf "$work/dated/$name.tar.gz" | awk '{ print $4, $5 }' | sort -u)
[ "$times" = "2001-09-09 01:46" ] || fail "times under SOURCE_DATE_EPOCH=1000000000: $times"

listed=$(tar -tzf "$tarball" | grep -v '/$' | sort)
committed=$( (git -C "$source" ls-tree -r --name-only HEAD; echo VERSION) | sed "s|^|$name/|" | sort)
[ "$listed" = "$committed" ] || fail "not the committed files: $listed"
[ -z "$(tar -tzf "$tarball" | grep -v "^$name/")" ] || fail "entries outside $name/"

# Built from the release alone, where no git knows the tree.
mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
tree=$work/unpacked/$name
make -s -C "$tree" install PREFIX="$work/prefix" JOBS=2 >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "make install"; }
tar -xzOf "$tarball" "$name/VERSION" | grep -qx "version $version" || fail "VERSION does not record $version"
[ "$("$work/prefix/bin/pairtable" --version | head -n 1)" = "pairtable $version" ] || fail "--version of the installed program"
[ -f "$work/prefix/share/man/man1/pairtable.1.gz" ] || fail "no manual page installed"
[ ! -e "$tree/build/tests/pairs_test" ] || fail "make install built the tests"
cmake --build "$tree/build" -j 2 --target pairs_test key_decoder_test line_editor_test output_test \
  >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the unit tests do not build"; }
ctest --test-dir "$tree/build" -L unit -E '_NOT_BUILT$' --output-on-failure >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; fail "the unit tests fail"; }
echo "dist: $name.tar.gz is reproducible, holds the committed tree, and builds and passes its unit tests"
