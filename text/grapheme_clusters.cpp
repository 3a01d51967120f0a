// SPDX-License-Identifier: MIT
#include "text/grapheme_clusters.h"

#include <algorithm>

#include "text/grapheme_table.h"
#include "text/utf8_decoder.h"

namespace {

using enum GraphemeBreak;

// The property of the character at at, a byte that forms none being a control: clusters break
// on both sides of it.
GraphemeBreak propertyAt(std::string_view text, std::size_t at) {
  const Utf8Character found = utf8CharacterAt(text, at);
  return found.valid ? graphemeBreakOf(found.point) : control;
}

// What the rules need of the text before a place, beyond the character just before it.
struct Before {
  bool emojiAndJoiner = false;  // the text ends with Extended_Pictographic Extend* ZWJ
  bool oddIndicators = false;   // it ends with an odd number of regional indicators
};

bool isControl(GraphemeBreak property) { return property == cr || property == lf || property == control; }

// Whether a cluster ends between two characters.
bool breaksBetween(GraphemeBreak before, GraphemeBreak after, Before context) {
  if (before == cr && after == lf) {
    return false;  // GB3
  }
  if (isControl(before) || isControl(after)) {
    return true;  // GB4, GB5
  }
  if (before == l && (after == l || after == v || after == lv || after == lvt)) {
    return false;  // GB6
  }
  if ((before == lv || before == v) && (after == v || after == t)) {
    return false;  // GB7
  }
  if ((before == lvt || before == t) && after == t) {
    return false;  // GB8
  }
  if (after == extend || after == zwj || after == spacingMark || before == prepend) {
    return false;  // GB9, GB9a, GB9b
  }
  if (before == zwj && after == extendedPictographic && context.emojiAndJoiner) {
    return false;  // GB11
  }
  if (before == regionalIndicator && after == regionalIndicator && context.oddIndicators) {
    return false;  // GB12, GB13: a flag is a pair
  }
  return true;  // GB999
}

// Whether the text before end ends with Extended_Pictographic Extend*.
bool endsWithEmoji(std::string_view text, std::size_t end) {
  while (end > 0) {
    end = utf8CharacterStartBefore(text, end);
    const GraphemeBreak property = propertyAt(text, end);
    if (property != extend) {
      return property == extendedPictographic;
    }
  }
  return false;
}

// Whether the text before end ends with an odd number of regional indicators.
bool endsWithOddIndicators(std::string_view text, std::size_t end) {
  bool odd = false;
  while (end > 0) {
    end = utf8CharacterStartBefore(text, end);
    if (propertyAt(text, end) != regionalIndicator) {
      break;
    }
    odd = !odd;
  }
  return odd;
}

}  // namespace

GraphemeBreak graphemeBreakOf(char32_t point) {
  const auto* const after =
      std::upper_bound(graphemeBreakRuns.begin(), graphemeBreakRuns.end(), point,
                       [](char32_t p, const GraphemeBreakRun& run) { return p < run.first; });
  if (after == graphemeBreakRuns.begin()) {
    return other;
  }
  const GraphemeBreakRun& run = *(after - 1);
  return point <= run.last ? run.property : other;
}

// The cluster starts at at, so that nothing before it counts: the text before a cluster's start
// can neither join an emoji to one in it nor pair a regional indicator with one in it.
std::size_t nextClusterEnd(std::string_view utf8, std::size_t at) {
  if (at >= utf8.size()) {
    return utf8.size();
  }
  GraphemeBreak before = propertyAt(utf8, at);
  bool emoji = before == extendedPictographic;  // the cluster so far ends Extended_Pictographic Extend*
  Before context{false, before == regionalIndicator};
  for (std::size_t place = at + utf8CharacterAt(utf8, at).length; place < utf8.size();) {
    const Utf8Character found = utf8CharacterAt(utf8, place);
    const GraphemeBreak after = found.valid ? graphemeBreakOf(found.point) : control;
    if (breaksBetween(before, after, context)) {
      return place;
    }
    context.emojiAndJoiner = after == zwj && emoji;
    context.oddIndicators = after == regionalIndicator && !context.oddIndicators;
    emoji = after == extendedPictographic || (emoji && after == extend);
    before = after;
    place += found.length;
  }
  return utf8.size();
}

std::size_t previousClusterStart(std::string_view utf8, std::size_t at) {
  std::size_t place = utf8CharacterStartBefore(utf8, std::min(at, utf8.size()));
  GraphemeBreak after = propertyAt(utf8, place);
  while (place > 0) {
    const std::size_t start = utf8CharacterStartBefore(utf8, place);
    const GraphemeBreak before = propertyAt(utf8, start);
    // Only the rules that ask for it look further back.
    Before context;
    if (before == zwj && after == extendedPictographic) {
      context.emojiAndJoiner = endsWithEmoji(utf8, start);
    }
    if (before == regionalIndicator && after == regionalIndicator) {
      context.oddIndicators = endsWithOddIndicators(utf8, place);
    }
    if (breaksBetween(before, after, context)) {
      return place;
    }
    place = start;
    after = before;
  }
  return 0;
}
