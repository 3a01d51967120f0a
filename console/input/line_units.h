// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The unit the line editor moves the cursor by, erases and joins into words: a character with
// the marks that combine with it. A byte that forms no character is a unit of its own, and so is
// a mark that begins the line. Every step through a line is one of these two functions, so that
// another notion of unit changes only them.
namespace lineUnits {

// Where the unit that begins at at ends; the line's length at its end.
[[nodiscard]] std::size_t nextUnitEnd(std::string_view line, std::size_t at);
// Where the unit that ends at at begins; 0 at the line's start.
[[nodiscard]] std::size_t previousUnitStart(std::string_view line, std::size_t at);

// The start of the unit that the byte at at is part of.
[[nodiscard]] std::size_t unitStartAt(std::string_view line, std::size_t at);

// The columns of the unit of line that begins at start, as show() has them.
[[nodiscard]] std::size_t unitColumns(std::string_view line, std::size_t start, bool narrow);

// Whether a character begins at at that joins the one before it.
[[nodiscard]] bool isMarkAt(std::string_view line, std::size_t at);

// How a unit of the line shows: its columns (1 or 2) and the bytes that show it, a kept byte as
// shownRawByte has it, a mark that begins the line on a dotted circle.
struct Shown {
  static constexpr std::size_t room = 64;
  std::array<char, room> bytes{};
  std::size_t length = 0;
  std::size_t columns = 1;
};
// One unit of line, [start, end); narrow: a row of one column, where a wide unit shows as '?'.
// A unit longer than Shown::room shows its first bytes only (marks beyond are left off).
void show(std::string_view line, std::size_t start, std::size_t end, bool utf8, bool narrow, Shown& shown);
// The columns of a unit of a prompt as the terminal shows it, written as it is.
[[nodiscard]] std::size_t columnsOf(std::string_view text, std::size_t start, std::size_t end);

}  // namespace lineUnits
