// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Grapheme clusters: what a reader takes for one character, however many code points make it
// (a letter and its accents, a flag's two regional indicators, an emoji joined to others by
// zero-width joiners, a Hangul syllable from its jamo, CR LF). These are Unicode 15.0's extended
// grapheme clusters (UAX #29, rules GB3 to GB13 and GB999), over UTF-8 as Utf8Decoder reads it: a
// byte that forms no character is a cluster of its own.

// A character's part in the rules: the grapheme break property, with Extended_Pictographic as
// one value more (no character has both).
enum class GraphemeBreak : std::uint8_t {
  other,
  cr,
  lf,
  control,
  extend,
  zwj,
  regionalIndicator,
  prepend,
  spacingMark,
  l,
  v,
  t,
  lv,
  lvt,
  extendedPictographic,
};

// Code points first to last have the property.
struct GraphemeBreakRun {
  char32_t first;
  char32_t last;
  GraphemeBreak property;
};

GraphemeBreak graphemeBreakOf(char32_t point);

// Where the cluster that starts at byte at ends: above at, at most utf8.size() (which it gives
// for at or past the end). at is the text's start or a place either function gave.
std::size_t nextClusterEnd(std::string_view utf8, std::size_t at);
// Where the cluster that ends at byte at starts: below at, 0 for 0. at is the text's end or a
// place either function gave (a place past the end is the end).
std::size_t previousClusterStart(std::string_view utf8, std::size_t at);
