#!/bin/sh
# SPDX-License-Identifier: MIT
# lintian on the Debian package, with its pedantic, informational and experimental checks: any tag
# it shows fails, however mild. (The overrides the package carries, with their reasons, are not
# shown: with --show-overrides, lintian fails on an overridden tag too.) A build that is not
# hardened (the sanitizers', a debug build) is not asked for lintian's hardening tags, which
# Package.IsHardened checks in the builds that are.
# Usage: package_lintian_test.sh PACKAGE_DIR hardened|not-hardened
set -eu
packages=$1
hardening=$2
command -v lintian >/dev/null || { echo "lintian not found: skipped"; exit 77; }
deb=$(ls "$packages"/pairtable_*.deb 2>/dev/null) || { echo "no .deb was built (no maintainer is set): skipped"; exit 77; }
set --
if [ "$hardening" = not-hardened ]; then
  set -- --suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie,hardening-no-relro
fi
lintian --pedantic --display-info --display-experimental --info \
  --fail-on error,warning,info,pedantic,experimental "$@" "$deb"
echo "lintian: $(basename "$deb") is clean"
