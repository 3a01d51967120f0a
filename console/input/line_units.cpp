// SPDX-License-Identifier: MIT
#include "console/input/line_units.h"

#include <algorithm>

#include "console/input/key_codes.h"
#include "text/character_width.h"

namespace {

// Splits a line of bytes into units and works out how each one shows. Every function decodes
// through characterAt, so stepping forward, stepping back, measuring and showing agree on where
// characters lie and which of them join the one before. No state is kept between calls: offsets
// are byte indexes into the view the caller passes. nextUnitEnd, unitColumns and show expect the
// start of a unit, which unitStartAt finds for an arbitrary byte.
constexpr std::string_view dottedCircle = "\u25CC";

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

// The length of the valid, printable UTF-8 character at the start of bytes, or 0 when none
// starts there.
std::size_t characterLength(std::string_view bytes, char32_t& point) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  std::size_t length = 0;
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  // 0xC0 and 0xC1 could only begin overlong forms, so two-byte characters need no overlong test
  // below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07U;
  } else {
    return 0;
  }
  if (bytes.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(bytes[i])) {
      return 0;
    }
    // Each continuation byte adds six bits: E2 97 8C gives 0x2, then 0x97, then 0x25CC.
    point = (point << 6U) | (static_cast<unsigned char>(bytes[i]) & 0x3FU);
  }
  // A longer form of a smaller value is refused: E0 81 81 decodes to 0x41, which one byte holds.
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool outside = (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF;
  return overlong || outside || !key::isPrintable(static_cast<int>(point)) ? 0 : length;
}

// One character from at: its length (a byte that forms none: 1) and its columns.
struct Character {
  std::size_t length = 1;
  int columns = 1;
  bool kept = true;
};

// at must be below line.size(), since the decoder reads the first byte unchecked. The length is at
// least 1 even for a bad byte, so loops that add it always advance.
Character characterAt(std::string_view line, std::size_t at) {
  char32_t point = 0;
  const std::size_t length = characterLength(line.substr(at), point);
  if (length == 0) {
    return {};
  }
  // A negative width becomes 0, so columnsOf can cast the columns to an unsigned type without
  // wrapping.
  return {length, std::max(characterWidth(point), 0), false};
}

// Where the character that ends at at begins: UTF-8 finds its lead among the three bytes before.
std::size_t characterBefore(std::string_view line, std::size_t at) {
  // Needs at above 0. The lead's length must equal the distance back exactly; otherwise the last
  // byte stands alone, as 8C does in 'a' 97 8C.
  for (std::size_t back = 2; back <= 4 && back <= at; ++back) {
    const std::size_t start = at - back;
    if (!isContinuation(line[start])) {
      return characterAt(line, start).length == back ? start : at - 1;
    }
  }
  return at - 1;
}

bool isMark(const Character& character) { return !character.kept && character.columns == 0; }

}  // namespace

namespace lineUnits {

std::size_t nextUnitEnd(std::string_view line, std::size_t at) {
  if (at >= line.size()) {
    return line.size();
  }
  // The first character is taken without asking whether it is a mark, so a mark that begins the
  // line still makes a unit.
  std::size_t end = at + characterAt(line, at).length;
  while (end < line.size()) {
    const Character next = characterAt(line, end);
    if (!isMark(next)) {
      break;
    }
    end += next.length;
  }
  return end;
}

std::size_t previousUnitStart(std::string_view line, std::size_t at) {
  std::size_t start = std::min(at, line.size());
  while (start > 0) {
    start = characterBefore(line, start);
    if (start == 0 || !isMark(characterAt(line, start))) {
      break;
    }
  }
  return start;
}

std::size_t unitStartAt(std::string_view line, std::size_t at) {
  if (at >= line.size()) {
    return line.size();
  }
  // The character that holds the byte at at: UTF-8 finds its lead among the three bytes before.
  std::size_t start = at;
  // With at on the last byte of E2 97 8C, back 2 reaches E2, whose length 3 exceeds 2, so start
  // moves there. A lead too short to cover the byte leaves it on its own.
  for (std::size_t back = 1; back <= 3 && back <= at && isContinuation(line[start]); ++back) {
    const std::size_t lead = at - back;
    if (!isContinuation(line[lead])) {
      if (characterAt(line, lead).length > back) {
        start = lead;
      }
      break;
    }
  }
  while (start > 0 && isMark(characterAt(line, start))) {
    start = characterBefore(line, start);
  }
  return start;
}

// Has to agree with the columns show() sets, because the screen places the cursor by this count. A
// leading mark takes 1, for its dotted circle.
std::size_t unitColumns(std::string_view line, std::size_t start, bool narrow) {
  const Character first = characterAt(line, start);
  return first.columns == 2 && !first.kept && !narrow ? 2 : 1;
}

bool isMarkAt(std::string_view line, std::size_t at) {
  return at > 0 && at < line.size() && !isContinuation(line[at]) && isMark(characterAt(line, at));
}

void show(std::string_view line, std::size_t start, std::size_t end, bool utf8, bool narrow, Shown& shown) {
  shown.length = 0;
  const auto put = [&shown](std::string_view bytes) {
    const std::size_t fits = std::min(bytes.size(), Shown::room - shown.length);
    std::copy_n(bytes.begin(), fits, shown.bytes.begin() + static_cast<std::ptrdiff_t>(shown.length));
    shown.length += fits;
  };
  const Character first = characterAt(line, start);
  if (first.kept) {
    const char byte = key::shownRawByte(static_cast<unsigned char>(line[start]), utf8);
    put({&byte, 1});
    shown.columns = 1;
  } else if (narrow && first.columns == 2) {
    put("?");
    shown.columns = 1;
    return;  // its marks, on a question mark, would only mislead
  } else {
    if (first.columns == 0) {
      put(dottedCircle);
    }
    put(line.substr(start, first.length));
    shown.columns = first.columns == 2 ? 2 : 1;
  }
  for (std::size_t i = start + first.length; i < end;) {
    const Character mark = characterAt(line, i);
    // Stops before a mark that would not fit whole: put() alone would cut it, writing one byte of
    // a two-byte mark at length 63.
    if (shown.length + mark.length > Shown::room) {
      break;
    }
    put(line.substr(i, mark.length));
    i += mark.length;
  }
}

// Adds no dotted circle, so a mark that stands alone counts 0 columns here but 1 in unitColumns.
std::size_t columnsOf(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t columns = 0;
  for (std::size_t i = start; i < end;) {
    const Character character = characterAt(text, i);
    columns += static_cast<std::size_t>(character.columns);
    i += character.length;
  }
  return columns;
}

}  // namespace lineUnits
