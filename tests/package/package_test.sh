#!/bin/sh
# SPDX-License-Identifier: MIT
# What the packages hold: the .tar.gz, named for the system and processor, its files at its top, to
# unpack under any prefix; the Debian package's fields (the description as written) and file list,
# the program inside answering --version with this build's version, the manual's footer naming it,
# its licence, and its changelog: one entry, for this version, signed at the code's time (when a
# .deb was built: that needs a maintainer); and the checksum file beside each.
# Usage: package_test.sh PACKAGE_DIR VERSION DESCRIPTION_FILE CODE_TIME
set -eu
packages=$1
version=$2
description_file=$3
code_time=${4-}  # none known: not checked
command -v dpkg-deb >/dev/null || { echo "dpkg-deb not found: skipped"; exit 77; }
tgz=$packages/pairtable-$version-Linux-$(uname -m).tar.gz
[ -f "$tgz" ] || { echo "package: no $(basename "$tgz") in: $(ls "$packages")"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*"; exit 1; }
# A package's .sha256 beside it, as sha256sum -c reads it: its digest and its name.
has_checksum() {
  [ "$(cat "$1.sha256" 2>/dev/null)" = "$(cd "$(dirname "$1")" && sha256sum "$(basename "$1")")" ] ||
    fail "$(basename "$1").sha256 is missing or is not its digest"
}

listed=$(tar -tzf "$tgz" | grep -v '/$' | sed 's|^\./||' | sort)
expected='bin/pairtable
share/doc/pairtable/changelog.gz
share/doc/pairtable/copyright
share/man/man1/pairtable.1.gz'
[ "$listed" = "$expected" ] || fail "tar.gz files: $listed"
has_checksum "$tgz"

if ! ls "$packages"/*.deb >/dev/null 2>&1; then
  echo "package: $(basename "$tgz") holds the program, its manual and its licence; no .deb was built"
  exit 0
fi
deb=$(ls "$packages"/pairtable_"$version"-1_*.deb 2>/dev/null) || fail "no .deb for $version-1: $(ls "$packages")"
has_checksum "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = pairtable ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "version: $(dpkg-deb -f "$deb" Version)"
description=$(dpkg-deb -f "$deb" Description)
echo "$description" | head -n 1 | grep -q 'one-key commands' || fail "synopsis: $description"
# The extended description as written, byte for byte: nothing escaped or rewrapped on the way.
[ "$(echo "$description" | tail -n +2)" = "$(sed 's/^/ /' "$description_file")" ] ||
  fail "extended description is not that of $description_file: $description"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libc6' || fail "no libc dependency: $depends"
echo "$depends" | grep -q 'libstdc++6' || fail "no libstdc++ dependency: $depends"

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sort)
expected='./usr/bin/pairtable
./usr/share/doc/pairtable/changelog.Debian.gz
./usr/share/doc/pairtable/changelog.gz
./usr/share/doc/pairtable/copyright
./usr/share/lintian/overrides/pairtable
./usr/share/man/man1/pairtable.1.gz'
[ "$files" = "$expected" ] || fail "files: $files"

dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/pairtable" --version | head -n 1)" = "pairtable $version" ] || fail "--version of the packaged program"
gzip -dc "$work/root/usr/share/man/man1/pairtable.1.gz" | grep '^\.TH ' | grep -qF "\"pairtable $version\"" ||
  fail "the manual's footer does not name $version"
grep -q '^License: Expat$' "$work/root/usr/share/doc/pairtable/copyright" || fail "copyright: no Expat licence"
grep -q 'Permission is hereby granted' "$work/root/usr/share/doc/pairtable/copyright" || fail "copyright: no licence text"
gzip -dc "$work/root/usr/share/doc/pairtable/changelog.Debian.gz" >"$work/changelog"
[ "$(grep -c '^pairtable ' "$work/changelog")" = 1 ] || fail "changelog.Debian.gz: not one entry: $(cat "$work/changelog")"
grep -qxF "pairtable ($version-1) unstable; urgency=medium" "$work/changelog" ||
  fail "changelog.Debian.gz is not for $version-1: $(cat "$work/changelog")"
signed=$(sed -n 's/^ -- .*>  //p' "$work/changelog")
[ -z "$code_time" ] || [ "$signed" = "$(LC_ALL=C date -u -R -d "@$code_time")" ] ||
  fail "changelog.Debian.gz signed at $signed, not at the code's time"
grep -q 'changelog.gz' "$work/changelog" || fail "changelog.Debian.gz does not point to the release notes"
echo "package: $(basename "$deb") and $(basename "$tgz") hold the program, its manual and its licence"
