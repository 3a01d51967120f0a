#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page: no warnings from groff's nor mandoc's checks; names this version; and, set at
# several widths, shows every one of the program's messages whole (none broken by a hyphen) and
# no doubled punctuation after one. Usage: manual_test.sh PAGE VERSION MESSAGES_HEADER...
set -eu
page=$1
version=$2
shift 2
command -v groff >/dev/null || { echo "groff not found: skipped"; exit 77; }
command -v mandoc >/dev/null || { echo "mandoc not found: skipped"; exit 77; }
fail() { echo "manual: $*"; exit 1; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
mandoc -Tlint -W style "$page" || fail "mandoc -Tlint"
grep "^\.TH " "$page" | grep -q "\"pairtable $version\"" || fail "the title names another version than $version"

# The program's texts: every string in the messages headers, with its line end and the spaces
# around it dropped.
texts=$(sed -n 's/.*= "\(.*\)";$/\1/p' "$@" | sed 's/\\n$//; s/^ *//; s/ *$//')
[ -n "$texts" ] || fail "no messages found in $*"
for width in 60 72 80 100; do
  shown=$(groff -man -Tascii -P-cbou -rLL="$width"n "$page" 2>/dev/null | tr -s ' \n' '  ')
  echo "$texts" | while IFS= read -r text; do
    case $shown in
      *"$text"*) ;;
      *) fail "at $width columns the manual does not show \"$text\" whole" ;;
    esac
  done
  doubled=$(printf '%s\n' "$shown" | grep -oE '.{20}[!?][.,;:]' || true)
  [ -z "$doubled" ] || fail "doubled punctuation at $width columns: $doubled"
done
echo "manual: lint-clean, version $version, every message whole"
