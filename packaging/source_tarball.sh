#!/bin/sh
# SPDX-License-Identifier: MIT
# The source release: pairtable-VERSION.tar.gz in OUTPUT_DIR, the committed tree (HEAD) in one
# folder pairtable-VERSION/. The same commit gives the same bytes: every file carries the time
# SOURCE_DATE_EPOCH, by default the commit's own, owner root and the modes git knows, in name
# order, compressed with no name or time stamp. Usage: source_tarball.sh OUTPUT_DIR
set -eu
mkdir -p "$1"
output=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
# The clone must be this tree's own, not one that merely holds an unpacked copy of it.
command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ] ||
  { echo "make dist needs git and a clone: the release is made from the committed tree" >&2; exit 1; }
version=$(sed -n 's/^project(pairtable VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version found in CMakeLists.txt" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct HEAD)}
name=pairtable-$version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# git gives the committed files alone, with their modes (0644 or 0755 under this umask); tar then
# sets what would differ between two clones or two runs.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | tar -x -C "$work"
tar -c -C "$work" --sort=name --format=ustar --mtime="@$epoch" --owner=0 --group=0 --numeric-owner "$name" |
  gzip -9n >"$work/$name.tar.gz"
mv "$work/$name.tar.gz" "$output/$name.tar.gz"
echo "$output/$name.tar.gz: the tree of commit $(git rev-parse --short HEAD)"
git diff --quiet HEAD 2>/dev/null || echo "(changes not committed are not in it)"
