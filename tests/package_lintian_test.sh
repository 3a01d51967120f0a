#!/bin/sh
# SPDX-License-Identifier: MIT
# lintian on the Debian package, with its pedantic, informational and experimental checks: any tag
# it shows fails, however mild. (The overrides the package carries, with their reasons, are not
# shown: with --show-overrides, lintian fails on an overridden tag too.)
# Usage: package_lintian_test.sh PACKAGE_DIR
set -eu
command -v lintian >/dev/null || { echo "lintian not found: skipped"; exit 77; }
deb=$(ls "$1"/pairtable_*.deb 2>/dev/null) || { echo "no .deb was built (no maintainer is set): skipped"; exit 77; }
lintian --pedantic --display-info --display-experimental --info \
  --fail-on error,warning,info,pedantic,experimental "$deb"
echo "lintian: $(basename "$deb") is clean"
