// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Code points first to last take width columns on a terminal.
struct WidthRun {
  char32_t first;
  char32_t last;
  std::uint8_t width;
};

// The columns a printable character takes on a terminal: 2 for the wide ones (East Asian scripts,
// emoji), 0 for those that combine with the one before (marks, variation selectors, joiners),
// 1 for the rest.
int characterWidth(char32_t point);
