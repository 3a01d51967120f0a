#!/bin/sh
# SPDX-License-Identifier: MIT
# The uninstall target takes away every file that the install put in place, and the documents
# folder it made, and leaves the folders it shares with other programs.
# Usage: package_uninstall_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "uninstall: $*"; exit 1; }
root=$work/root
mkdir -p "$root/usr/share/doc/another"
echo kept >"$root/usr/share/doc/another/notes"
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
[ -x "$root/usr/bin/pairtable" ] || fail "nothing installed: $(cd "$root" && find . -type f)"
DESTDIR=$root cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; fail "the uninstall target"; }
left=$(cd "$root" && find . -type f | sort)
[ "$left" = "./usr/share/doc/another/notes" ] || fail "left after uninstall: $left"
[ ! -e "$root/usr/share/doc/pairtable" ] || fail "the documents folder is left"
[ -d "$root/usr/bin" ] || fail "a shared folder was taken away"
echo "uninstall: every installed file removed, and the documents folder"
