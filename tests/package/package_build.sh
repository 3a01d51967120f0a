#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the packages that `make package` builds into a folder of their own, for the package tests
# to check; installs nothing. Without a maintainer for the .deb the run must fail, saying so, with
# the .tar.gz made and no .deb; the .deb's tests are then skipped.
# Usage: package_build.sh BUILD_DIR PACKAGE_DIR
set -eu
build=$1
packages=$2
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps not found (Debian: dpkg-dev): skipped"; exit 77; }
rm -rf "$packages"
mkdir -p "$packages"
if cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$packages/cpack.log" 2>&1; then
  ls "$packages"/*.tar.gz "$packages"/*.deb
elif grep -q 'No maintainer for the .deb' "$packages/cpack.log"; then
  ls "$packages"/*.tar.gz
  ! ls "$packages"/*.deb 2>/dev/null || { echo "a .deb without a maintainer"; exit 1; }
  echo "no maintainer is known (DEBEMAIL, git's user.name and user.email, PAIRTABLE_MAINTAINER):"
  echo "no .deb, and its tests are skipped"
else
  cat "$packages/cpack.log"
  exit 1
fi
