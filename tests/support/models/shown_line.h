// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/key_codes.h"
#include "text/character_width.h"

// A line as the editor takes and shows it, worked out apart from the editor, for its tests.
namespace shownLine {

// One character of a line: its bytes and the columns it takes.
struct Character {
  std::size_t start = 0;
  std::size_t length = 0;
  int columns = 0;
  bool kept = false;  // a byte that forms no character
  bool mark = false;  // takes no column of its own: joins the character before
};

// UTF-8 characters that are printable, each other byte one of its own, whatever the terminal is
// set for. A mark that begins the line takes a column, on the dotted circle it is shown on.
inline std::vector<Character> characters(std::string_view line) {
  std::vector<Character> found;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2));
    char32_t point = lead < 0x80 ? lead : (lead & (lead >= 0xF0 ? 0x07U : (lead >= 0xE0 ? 0x0FU : 0x1FU)));
    bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && i + length <= line.size());
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(line[i + k]);
      valid = (next & 0xC0U) == 0x80U;
      point = (point << 6U) | (next & 0x3FU);
    }
    valid = valid && !(length == 3 && point < 0x800) && !(length == 4 && point < 0x10000) &&
            !(point >= 0xD800 && point <= 0xDFFF) && point <= 0x10FFFF &&
            key::isPrintable(static_cast<int>(point));
    if (!valid) {
      found.push_back({i, 1, 1, true, false});
      ++i;
      continue;
    }
    const int columns = characterWidth(point);
    found.push_back({i, length, i == 0 && columns == 0 ? 1 : columns, false, columns == 0});
    i += length;
  }
  return found;
}

// What the editor shows for the line: a byte that forms no character as a question mark (as
// itself from 0xA0 on, on a Latin-1 terminal), a mark that begins the line on a dotted circle;
// narrow (rows of one column), a wide character as a question mark, without its marks.
inline std::string display(std::string_view line, bool utf8 = true, bool narrow = false) {
  std::string shown;
  bool dropMarks = false;
  for (const Character& c : characters(line)) {
    const auto byte = static_cast<unsigned char>(line[c.start]);
    if (c.mark && dropMarks) {
      continue;
    }
    dropMarks = narrow && c.columns == 2;
    if (dropMarks) {
      shown += '?';
      continue;
    }
    if (c.kept) {
      shown += !utf8 && byte >= 0xA0 ? static_cast<char>(byte) : '?';
      continue;
    }
    if (c.start == 0 && c.mark) {
      shown += "\u25CC";
    }
    shown += line.substr(c.start, c.length);
  }
  return shown;
}

}  // namespace shownLine
