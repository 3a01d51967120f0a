#!/bin/sh
# SPDX-License-Identifier: MIT
# pairtable.exe carries a version resource (what Windows shows in the file's Properties) with this
# build's version, its numbers (the release's, then the commits since it), the product's name and
# its licence, and the code's time as its time stamp; and the zip that `make package-windows`
# builds has its SHA-256 file beside it.
# Usage: package_windows_test.sh EXE VERSION NUMBERS OBJDUMP OBJCOPY BUILD_DIR [CODE_TIME]
set -eu
exe=$1
version=$2
numbers=$3
objdump=$4
objcopy=$5
build=$6
code_time=${7-}  # none known: not checked
command -v perl >/dev/null || { echo "perl not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows package: $*"; exit 1; }

# The resource table holds a version resource (type 16).
"$objdump" -p "$exe" | grep -q 'Entry: ID: 0x000010,' || fail "no version resource in $(basename "$exe")"
"$objcopy" --dump-section .rsrc="$work/rsrc" "$exe" "$work/copy.exe"
# The resource's fixed part (its version numbers after the signature 0xFEEF04BD) and its strings,
# UTF-16 words aligned as the format has them: each key is the first run of printable words after
# its header, its value the next.
perl -e '
  open(my $in, "<:raw", $ARGV[0]) or die "$ARGV[0]: $!";
  local $/;
  my $data = <$in>;
  my $at = index($data, pack("V", 0xFEEF04BD));
  die "no fixed version information\n" if $at < 0;
  my ($fileMs, $fileLs, $productMs, $productLs) = unpack("x8 V4", substr($data, $at));
  printf "FILEVERSION=%d.%d.%d.%d\n", $fileMs >> 16, $fileMs & 0xFFFF, $fileLs >> 16, $fileLs & 0xFFFF;
  printf "PRODUCTVERSION=%d.%d.%d.%d\n", $productMs >> 16, $productMs & 0xFFFF, $productLs >> 16, $productLs & 0xFFFF;
  my @runs;
  my $run = "";
  for my $word (unpack("v*", $data)) {
    if ($word >= 0x20 && $word < 0x7F) { $run .= chr($word); next; }
    push @runs, $run if length $run;
    $run = "";
  }
  print "$runs[$_]=$runs[$_ + 1]\n" for 0 .. $#runs - 1;
' "$work/rsrc" >"$work/fields" || fail "the version resource cannot be read"
for field in "FILEVERSION=$numbers" "PRODUCTVERSION=$numbers" "FileVersion=$version" \
             "ProductVersion=$version" "ProductName=pairtable" "OriginalFilename=pairtable.exe"; do
  grep -qxF "$field" "$work/fields" || fail "no $field in: $(cat "$work/fields")"
done
grep -q '^LegalCopyright=Copyright (c) .*, under the MIT licence$' "$work/fields" ||
  fail "no copyright and licence in: $(cat "$work/fields")"

if [ -n "$code_time" ]; then
  stamped=$(TZ=UTC "$objdump" -p "$exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
  [ "$stamped" = "$(TZ=UTC LC_ALL=C date -d "@$code_time" '+%a %b %e %H:%M:%S %Y')" ] ||
    fail "time stamp $stamped, not the code's time"
fi

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
zip=pairtable-$version-win64.zip
[ "$(cat "$work/packages/$zip.sha256" 2>/dev/null)" = "$(cd "$work/packages" && sha256sum "$zip")" ] ||
  fail "$zip.sha256 is missing or is not its digest"
echo "windows package: pairtable.exe says it is pairtable $version under the MIT licence; $zip has its checksum"
