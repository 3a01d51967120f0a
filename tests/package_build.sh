#!/bin/sh
# Builds the packages that `make package` builds into a folder of their own, for the package tests
# to check; installs nothing. Usage: package_build.sh BUILD_DIR PACKAGE_DIR
set -eu
build=$1
packages=$2
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps not found (Debian: dpkg-dev): skipped"; exit 77; }
rm -rf "$packages"
mkdir -p "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$packages/cpack.log" 2>&1 || { cat "$packages/cpack.log"; exit 1; }
ls "$packages"/*.deb "$packages"/*.tar.gz
