#!/bin/sh
# SPDX-License-Identifier: MIT
# The zip that `make package-windows` builds, made into a folder of its own: it unpacks into one
# folder holding the program, its licence, a README and the manual as HTML (naming its language and
# this build's version), and the program in it runs under wine and says that version.
# Usage: windows_package_test.sh BUILD_DIR VERSION WINE_RUNNER
set -eu
build=$1
version=$2
wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "zip: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
zip="$work/pairtable-$version-win64.zip"
[ -f "$zip" ] || fail "no $(basename "$zip"): $(ls "$work")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
listed=$(cd "$work/unpacked" && find . -type f | sort)
expected="./pairtable-$version-win64/LICENSE.txt
./pairtable-$version-win64/README.txt
./pairtable-$version-win64/pairtable.exe
./pairtable-$version-win64/pairtable.html"
[ "$listed" = "$expected" ] || fail "files: $listed"
folder="$work/unpacked/pairtable-$version-win64"
grep -q 'Permission is hereby granted' "$folder/LICENSE.txt" || fail "LICENSE.txt holds no licence"
grep -q "pairtable $version for Windows" "$folder/README.txt" || fail "README.txt names another version"
grep -q 'Not enough memory!!!' "$folder/pairtable.html" || fail "pairtable.html is not the manual"
grep -q '<html lang="en">' "$folder/pairtable.html" || fail "pairtable.html does not name its language"
grep -qF "pairtable $version" "$folder/pairtable.html" || fail "pairtable.html names another version"
shown=$("$wine" "$folder/pairtable.exe" --version </dev/null | tr -d '\r' | head -n 1)
[ "$shown" = "pairtable $version" ] || fail "pairtable.exe --version: $shown"
echo "zip: $(basename "$zip") holds the program, its licence, README and manual"
