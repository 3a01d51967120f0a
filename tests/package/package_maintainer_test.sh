#!/bin/sh
# SPDX-License-Identifier: MIT
# The .deb's maintainer is looked up when the package is made, not when the build was configured:
# with only the identity each case gives (DEBEMAIL, DEBFULLNAME, a git configuration of its own),
# the .deb names that maintainer in its control file and its Debian changelog, or, with none, is
# not made and the run fails, saying so. Skipped when the build names its maintainer itself, or
# the clone's own git configuration does.
# Usage: package_maintainer_test.sh BUILD_DIR SOURCE_DIR CONFIGURED_MAINTAINER
set -eu
build=$1
source=$2
configured=${3-}  # none when empty
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps not found (Debian: dpkg-dev): skipped"; exit 77; }
[ -z "$configured" ] || { echo "the build names its maintainer (PAIRTABLE_MAINTAINER): skipped"; exit 77; }
! git -C "$source" config --local user.email >/dev/null 2>&1 ||
  { echo "the clone's own git configuration names a maintainer: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "maintainer: $*"; exit 1; }
mkdir "$work/home"
printf '[user]\n\tname = Gil Git\n\temail = gil@example.org\n' >"$work/gitconfig"

# make_deb DEBEMAIL DEBFULLNAME GIT_CONFIG: makes the .deb with that identity alone, into
# $work/packages.
make_deb() {
  rm -rf "$work/packages"
  env -u DEBEMAIL -u DEBFULLNAME HOME="$work/home" XDG_CONFIG_HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 \
    GIT_CONFIG_GLOBAL="$3" ${1:+"DEBEMAIL=$1"} ${2:+"DEBFULLNAME=$2"} \
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1
}

# DEBEMAIL | DEBFULLNAME | git configuration | the maintainer, or none
while IFS='|' read -r debemail debfullname gitconfig expected; do
  what="DEBEMAIL '$debemail', DEBFULLNAME '$debfullname', git configuration $gitconfig"
  if [ "$expected" = none ]; then
    ! make_deb "$debemail" "$debfullname" "$gitconfig" || fail "$what: made a package"
    grep -q 'No maintainer for the .deb' "$work/cpack.log" || fail "$what: $(cat "$work/cpack.log")"
    ! ls "$work/packages"/*.deb 2>/dev/null || fail "$what: a .deb without a maintainer"
    continue
  fi
  make_deb "$debemail" "$debfullname" "$gitconfig" || fail "$what: $(cat "$work/cpack.log")"
  deb=$(ls "$work/packages"/pairtable_*.deb)
  shown=$(dpkg-deb -f "$deb" Maintainer)
  [ "$shown" = "$expected" ] || fail "$what: Maintainer: $shown"
  signed=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pairtable/changelog.Debian.gz | gzip -dc |
    sed -n 's/^ -- \(.*\)  [A-Z][a-z][a-z], .*/\1/p' | sort -u)
  [ "$signed" = "$expected" ] || fail "$what: changelog.Debian signed by: $signed"
done <<CASES
||/dev/null|none
pat@example.org||/dev/null|none
Pat Packager <pat@example.org>||/dev/null|Pat Packager <pat@example.org>
pat@example.org|Pat Packager|/dev/null|Pat Packager <pat@example.org>
||$work/gitconfig|Gil Git <gil@example.org>
Pat Packager <pat@example.org>||$work/gitconfig|Pat Packager <pat@example.org>
CASES
echo "maintainer: taken from DEBEMAIL, DEBFULLNAME or git when the .deb is made; none fails"
