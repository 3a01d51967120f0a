#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the packages that `make package` builds into a folder of their own, for the package tests
# to check; installs nothing. The .deb is built when the build has a maintainer for it (deb), and
# only then. Usage: package_build.sh BUILD_DIR PACKAGE_DIR deb|no-deb
set -eu
build=$1
packages=$2
kinds=$3
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps not found (Debian: dpkg-dev): skipped"; exit 77; }
rm -rf "$packages"
mkdir -p "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$packages/cpack.log" 2>&1 || { cat "$packages/cpack.log"; exit 1; }
ls "$packages"/*.tar.gz
if [ "$kinds" = deb ]; then
  ls "$packages"/*.deb
else
  ! ls "$packages"/*.deb 2>/dev/null || { echo "a .deb without a maintainer"; exit 1; }
  echo "no maintainer is set (PAIRTABLE_MAINTAINER): no .deb, and its tests are skipped"
fi
