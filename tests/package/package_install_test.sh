#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package installed with dpkg into a root of its own, then removed: every file in its
# place, and nothing left behind but dpkg's own records. Its dependencies are those of the
# machine, outside that root, so they are not asked for there.
# Usage: package_install_test.sh PACKAGE_DIR
set -eu
command -v dpkg >/dev/null || { echo "dpkg not found: skipped"; exit 77; }
deb=$(ls "$1"/pairtable_*.deb 2>/dev/null) || { echo "no .deb was built (no maintainer is set): skipped"; exit 77; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root() { dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless "$@"; }
fail() { echo "install: $*"; exit 1; }
files_in_root() { find "$root" -path "$root/var/lib/dpkg" -prune -o -type f -print | sed "s|^$root||" | sort; }

in_root --install "$deb"
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' pairtable)" = "install ok installed" ] ||
  fail "not installed"
installed=$(files_in_root)
[ "$installed" = "$(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sed 's|^\.||' | sort)" ] ||
  fail "installed files: $installed"
"$root/usr/bin/pairtable" --version

in_root --purge pairtable
left=$(files_in_root; find "$root" -mindepth 1 -type d ! -path "$root/var" ! -path "$root/var/lib" ! -path "$root/var/lib/dpkg*" -print)
[ -z "$left" ] || fail "left after removal: $left"
echo "install: dpkg installs and removes $(basename "$deb") without a trace"
