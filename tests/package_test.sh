#!/bin/sh
# Builds the packages into a folder of its own, installs nothing, and checks what they hold: the
# Debian package's fields and file list, and that the program inside answers --version.
# Usage: package_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pairtable_"$version"_*.deb)
tgz=$(ls "$work"/pairtable-"$version"-*.tar.gz)

fail() { echo "package: $*"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = pairtable ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
dpkg-deb -f "$deb" Description | grep -q 'one-key commands' || fail "description"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libc6' || fail "no libc dependency: $depends"
echo "$depends" | grep -q 'libstdc++6' || fail "no libstdc++ dependency: $depends"

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$')
[ "$files" = "$(printf './usr/bin/pairtable\n./usr/share/man/man1/pairtable.1')" ] || fail "files: $files"

dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/pairtable" --version)" = "pairtable $version" ] || fail "--version of the packaged program"

listed=$(tar -tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$listed" = "$(printf 'bin/pairtable\nshare/man/man1/pairtable.1')" ] || fail "tar.gz files: $listed"
echo "package: $(basename "$deb") and $(basename "$tgz") hold the program and its manual"
