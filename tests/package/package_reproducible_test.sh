#!/bin/sh
# SPDX-License-Identifier: MIT
# Every package, made from two clones of the committed tree at two places and two times with no
# SOURCE_DATE_EPOCH set, is the same bytes: the .deb, the Linux .tar.gz, the zip (where MinGW-w64
# is installed) and the source release; their files carry the commit's time. Skipped outside a
# clone. Usage: package_reproducible_test.sh SOURCE_DIR
set -eu
source=$1
command -v git >/dev/null && [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ] ||
  { echo "not a git clone: nothing to clone twice; skipped"; exit 77; }
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps not found (Debian: dpkg-dev): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "reproducible: $*"; exit 1; }
unset SOURCE_DATE_EPOCH
export DEBEMAIL="Rita Repro <rita@example.org>"
windows=
command -v x86_64-w64-mingw32-g++-posix >/dev/null && windows=yes

# packages NAME: clones the source into NAME and makes every package there into NAME/packages.
packages() {
  clone=$work/$1
  git clone -q "$source" "$clone"
  mkdir "$clone/packages"
  {
    cmake --preset release -S "$clone" -DPAIRTABLE_BUILD_TESTS=OFF &&
      cmake --build "$clone/build" --target package_files &&
      (cd "$clone/build" && cpack -B "$clone/packages") &&
      rm -rf "$clone/packages/_CPack_Packages" &&
      make -C "$clone" dist DIST_DIR="$clone/packages"
  } >"$work/$1-linux.log" 2>&1 || { cat "$work/$1-linux.log"; return 1; }
  [ -z "$windows" ] && return 0
  {
    cmake --preset windows -S "$clone" -DPAIRTABLE_BUILD_TESTS=OFF &&
      cmake --build "$clone/build-windows" --target package_files &&
      (cd "$clone/build-windows" && cpack -B "$clone/packages") &&
      rm -rf "$clone/packages/_CPack_Packages"
  } >"$work/$1-windows.log" 2>&1 || { cat "$work/$1-windows.log"; return 1; }
}

# One after the other, so that every step of the second comes seconds after the same step of the
# first (the zip's times have two seconds to a step).
packages one || fail "the first clone's packages"
sleep 2
packages two || fail "the second clone's packages"

made=$(cd "$work/one/packages" && ls)
[ "$made" = "$(cd "$work/two/packages" && ls)" ] || fail "not the same packages: $made; $(ls "$work/two/packages")"
for kind in '_*.deb' '-*-Linux-*.tar.gz' '-*[0-9a-f].tar.gz' ${windows:+'-*-win64.zip'}; do
  # shellcheck disable=SC2086  # the pattern is to expand
  found=$(cd "$work/one/packages" && ls pairtable$kind 2>/dev/null) || fail "no package pairtable$kind: $made"
done
differ=
for package in $made; do
  cmp -s "$work/one/packages/$package" "$work/two/packages/$package" || differ="$differ $package"
done
[ -z "$differ" ] || fail "different bytes from the two clones:$differ"

commit_time=$(git -C "$work/one" log -1 --format=%ct HEAD)
expected=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M')
times=$(cd "$work/one/packages" && TZ=UTC tar -tvzf pairtable-*-Linux-*.tar.gz | awk '{ print $4, $5 }' | sort -u)
[ "$times" = "$expected" ] || fail "the .tar.gz's times: $times, not the commit's $expected"
echo "reproducible: the same bytes from two clones:" $made
