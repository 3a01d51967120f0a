#!/bin/sh
# SPDX-License-Identifier: MIT
# The version a build says it is (cmake/version.cmake), in a small project of its own that takes
# the project's version script: the release number alone at the commit that set it; after it, the
# commits since and the commit's hash, with .dirty for uncommitted changes to tracked files (but
# not in the committed tree's version that make dist takes); the release number alone with no
# history of its own (a shallow clone, a copy, a copy inside some other clone); what a source
# release's VERSION file records, which must be of this release; a commit configuring the build
# again; versions in the order Debian sorts them. Usage: version_test.sh SOURCE_DIR
set -eu
source=$1
command -v git >/dev/null || { echo "git not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "version: $*"; exit 1; }
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=t@example.org
export GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=t@example.org

repo=$work/repo
mkdir -p "$repo/cmake"
cp "$source/cmake/version.cmake" "$repo/cmake/"
# project RELEASE: the fixture's CMakeLists.txt, naming that release.
project() {
  cat >"$repo/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(pairtable VERSION $1 LANGUAGES NONE)
include(cmake/version.cmake)
pairtable_describe_version(PAIRTABLE \${PROJECT_VERSION} \${PROJECT_SOURCE_DIR})
file(WRITE \${PROJECT_BINARY_DIR}/version "\${PAIRTABLE_VERSION} \${PAIRTABLE_COMMITS} \${PAIRTABLE_TIME}")
EOF
}
commit() {
  git -C "$repo" add -A
  GIT_AUTHOR_DATE="@$1 +0000" GIT_COMMITTER_DATE="@$1 +0000" git -C "$repo" commit -q -m "at $1"
}
# configured TREE: "VERSION COMMITS TIME" as a build of TREE is configured.
configured() {
  rm -rf "$work/build"
  cmake -S "$1" -B "$work/build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; return 1; }
  cat "$work/build/version"
}
# committed TREE: "VERSION TIME" of TREE's committed files, as make dist takes it.
committed() { cmake -DSOURCE_DIR="$1" -P "$source/cmake/version.cmake"; }
expect() { [ "$2" = "$3" ] || fail "$1: \"$2\", not \"$3\""; }
hash() { git -C "$repo" rev-parse --short=7 HEAD; }

git init -q "$repo"
project 1.2.0
echo one >"$repo/notes"
commit 1000000000
expect "the release's commit" "$(configured "$repo")" "1.2.0 0 1000000000"
expect "the release's commit, committed" "$(committed "$repo")" "1.2.0 1000000000"
echo changed >"$repo/notes"
expect "the release's commit with a change" "$(configured "$repo")" "1.2.0+0.g$(hash).dirty 0 1000000000"

echo two >"$repo/notes"
commit 1000000100
echo three >"$repo/notes"
commit 1000000200
after=1.2.0+2.g$(hash)
expect "two commits on" "$(configured "$repo")" "$after 2 1000000200"
echo untracked >"$repo/scratch"
expect "an untracked file" "$(configured "$repo")" "$after 2 1000000200"
rm "$repo/scratch"
echo four >"$repo/notes"
expect "a change not committed" "$(configured "$repo")" "$after.dirty 2 1000000200"
expect "a change not committed, committed" "$(committed "$repo")" "$after 1000000200"
# The change undone configures the build again, which is then clean.
configured "$repo" >/dev/null
sleep 1  # a time of its own for the file, whatever the file system's resolution
echo three >"$repo/notes"
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the build after undoing a change"; }
expect "the build after undoing a change" "$(cat "$work/build/version")" "$after 2 1000000200"
echo four >"$repo/notes"
git -C "$repo" add notes
expect "a change staged" "$(configured "$repo")" "$after.dirty 2 1000000200"
git -C "$repo" checkout -q HEAD -- notes

# A commit configures the build again, which then names it.
configured "$repo" >/dev/null
echo five >"$repo/notes"
commit 1000000300
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the build after a commit"; }
expect "the build after a commit" "$(cat "$work/build/version")" "1.2.0+3.g$(hash) 3 1000000300"

project 1.3.0
commit 1000000400
expect "the next release's commit" "$(configured "$repo")" "1.3.0 0 1000000400"
echo six >"$repo/notes"
commit 1000000500
next=1.3.0+1.g$(hash)
expect "a commit after the next release" "$(configured "$repo")" "$next 1 1000000500"

echo seven >"$repo/notes"
commit 1000000600
next=1.3.0+2.g$(hash)
# Its history ends after the release: the commits it has cannot say how far that is.
git clone -q --depth 2 "file://$repo" "$work/shallow"
expect "a shallow clone" "$(configured "$work/shallow")" "1.3.0 0 1000000600"

mkdir "$work/copy"
(cd "$repo" && git archive HEAD) | tar -x -C "$work/copy"
expect "a copy without git" "$(configured "$work/copy")" "1.3.0 0 "
mkdir "$repo/unpacked"
cp -R "$work/copy/." "$repo/unpacked/"
expect "a copy inside another clone" "$(configured "$repo/unpacked")" "1.3.0 0 "
rm -rf "$repo/unpacked"

printf '%s\n' "# a source release" "version $next" "time 1000000600" >"$work/copy/VERSION"
expect "a source release" "$(configured "$work/copy")" "$next 2 1000000600"
printf '%s\n' "version 1.2.0+3.gabcdef0" "time 1000000300" >"$work/copy/VERSION"
! configured "$work/copy" >/dev/null 2>&1 || fail "a VERSION of another release was taken"
grep -q "not a version of release 1.3.0" "$work/configure.log" || fail "another release's VERSION: $(cat "$work/configure.log")"

# Debian sorts them as they were made: a release, the commits after it by their count, the next
# release; a change not committed after its commit.
if command -v dpkg >/dev/null; then
  set -- 1.2.0 1.2.0+2.gffffff0 1.2.0+2.gffffff0.dirty 1.2.0+10.g0000000 1.3.0
  while [ $# -gt 1 ]; do
    dpkg --compare-versions "$1-1" lt "$2-1" || fail "Debian sorts $1 after $2"
    shift
  done
fi
echo "version: release, commits and hash, .dirty, no history, source release, reconfigure, Debian order"
