#!/bin/sh
# SPDX-License-Identifier: MIT
# The program in the Debian package is built with the hardening set: position-independent, stack
# protector, fortified functions, read-only relocations and immediate binding. (Control-flow and
# stack-clash protection are asked for too, but hardening-check cannot see them on this
# toolchain.) Usage: package_hardening_test.sh PACKAGE_DIR
set -eu
command -v hardening-check >/dev/null || { echo "hardening-check not found (Debian: devscripts): skipped"; exit 77; }
deb=$(ls "$1"/pairtable_*.deb 2>/dev/null) || { echo "no .deb was built (no maintainer is set): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
report=$(hardening-check --nocfprotection "$work/usr/bin/pairtable") || { echo "$report"; exit 1; }
echo "$report"
for feature in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
               'Read-only relocations' 'Immediate binding'; do
  echo "$report" | grep -q "^ $feature: yes" || { echo "hardening: no $feature"; exit 1; }
done
