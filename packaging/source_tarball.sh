#!/bin/sh
# SPDX-License-Identifier: MIT
# The source release: pairtable-VERSION.tar.gz in OUTPUT_DIR with its .sha256 beside it, the
# committed tree (HEAD) in one folder pairtable-VERSION/, VERSION being the commit's own
# (cmake/version.cmake). The tree gains a file VERSION that records it and the commit's time, so
# that a build from the release says the same version and makes the same packages. The same
# commit gives the same bytes: every file carries the time SOURCE_DATE_EPOCH, by default the
# commit's own, owner root and the modes git knows, in name order, compressed with no name or time
# stamp. Usage: source_tarball.sh OUTPUT_DIR
set -eu
mkdir -p "$1"
output=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
# The clone must be this tree's own, not one that merely holds an unpacked copy of it.
command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ] ||
  { echo "make dist needs git and a clone: the release is made from the committed tree" >&2; exit 1; }
described=$(cmake -DSOURCE_DIR="$(pwd)" -P cmake/version.cmake) || exit 1
version=${described% *}
commit_time=${described#* }
[ -n "$version" ] && [ -n "$commit_time" ] || { echo "no version found for the commit" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$commit_time}
name=pairtable-$version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# git gives the committed files alone, with their modes (0644 or 0755 under this umask); tar then
# sets what would differ between two clones or two runs.
git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | tar -x -C "$work"
printf '%s\n' "# The version of this source release and the time of its commit, which git would tell in a clone." \
  "version $version" "time $epoch" >"$work/$name/VERSION"
chmod 0644 "$work/$name/VERSION"
tar -c -C "$work" --sort=name --format=ustar --mtime="@$epoch" --owner=0 --group=0 --numeric-owner "$name" |
  gzip -9n >"$work/$name.tar.gz"
mv "$work/$name.tar.gz" "$output/$name.tar.gz"
(cd "$output" && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")
echo "$output/$name.tar.gz: the tree of commit $(git rev-parse --short HEAD)"
git diff --quiet HEAD 2>/dev/null || echo "(changes not committed are not in it)"
