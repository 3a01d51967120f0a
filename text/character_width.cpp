// SPDX-License-Identifier: MIT
#include "text/character_width.h"

#include <algorithm>

#include "text/width_table.h"

// Finds by binary search the last run that starts at or before the point, so widthRuns must stay
// sorted by first, without overlaps.
int characterWidth(char32_t point) {
  const auto* const after = std::upper_bound(widthRuns.begin(), widthRuns.end(), point,
                                             [](char32_t p, const WidthRun& run) { return p < run.first; });
  if (after == widthRuns.begin()) {
    return 1;
  }
  const WidthRun& run = *(after - 1);
  return point <= run.last ? run.width : 1;
}
