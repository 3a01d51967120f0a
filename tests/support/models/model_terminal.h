// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/key_codes.h"
#include "text/character_width.h"

// A terminal of a given width, and height when given one (0: as many rows as written), that
// understands exactly what a line editor may send: UTF-8 text, BS, CR, LF (as CR LF, the
// terminal's output mode), ESC [ n A, B, C and D, ESC [ H, ESC [ J, ESC [ 2 J and ESC [ K. Rows
// that scroll off its top stay as they were, and the cursor moves stop at its top and bottom
// rows, as terminals stop them. Like xterm it
// keeps the cursor on a row's last column after filling it until the next character, which
// wraps first; anything whose effect terminals disagree on there (BS, a cursor move) or that it
// does not know marks the terminal confused. A byte that forms no UTF-8 character in one write
// shows as itself in one column. It may be a Latin-1 terminal instead.
class ModelTerminal {
 public:
  struct Place {
    std::size_t row = 0;
    std::size_t column = 0;
    bool operator==(const Place&) const = default;
  };

  // utf8 off: a terminal not set for UTF-8 that still shows it, as keyboards send it, and shows
  // each other byte as a Latin-1 character.
  explicit ModelTerminal(std::size_t columns, bool utf8 = true, std::size_t rows = 0)
      : width(columns), height(rows), decodesUtf8(utf8) {}

  void play(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = sequence(bytes, i);
      } else if (byte == '\b') {
        confusedBy(wrapPending);
        cursor.column -= cursor.column > 0 ? 1 : 0;
        ++i;
      } else if (byte == '\r' || byte == '\n') {
        cursor.row += byte == '\n' ? 1 : 0;
        cursor.column = 0;
        wrapPending = false;
        scrolled();
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        confusedBy(true);
        ++i;
      } else {
        i = character(bytes, i);
      }
    }
  }

  [[nodiscard]] bool confused() const { return lost; }
  [[nodiscard]] bool pendingWrap() const { return wrapPending; }
  [[nodiscard]] Place at() const { return cursor; }
  // The rows anything was written on or moved to, blank ones too.
  [[nodiscard]] std::size_t rowsTouched() const { return cells.size(); }
  // The row at the screen's top; 0 with no height.
  [[nodiscard]] std::size_t top() const { return screenTop; }
  // Where the last character of some width was put.
  [[nodiscard]] Place lastPut() const { return put; }
  // The rows from first on, each as its characters read left to right, blanks at the end left off.
  [[nodiscard]] std::vector<std::string> rows(std::size_t first) const {
    std::vector<std::string> shown;
    for (std::size_t r = first; r < cells.size(); ++r) {
      std::string row = leading.at(r);
      for (const std::string& cell : cells.at(r)) {
        row += cell;
      }
      shown.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    while (!shown.empty() && shown.back().empty()) {
      shown.pop_back();
    }
    return shown;
  }

 private:
  void confusedBy(bool why) { lost = lost || why; }

  std::size_t sequence(std::string_view bytes, std::size_t i) {
    std::size_t count = 0;
    bool counted = false;
    std::size_t j = i + 1;
    if (j >= bytes.size() || bytes[j] != '[') {
      confusedBy(true);
      return j;
    }
    for (++j; j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9'; ++j) {
      count = (count * 10) + static_cast<std::size_t>(bytes[j] - '0');
      counted = true;
    }
    if (j >= bytes.size()) {
      confusedBy(true);
      return j;
    }
    const std::size_t n = counted ? count : 1;
    const char final = bytes[j];
    // Every terminal puts its cursor at the screen's top alike; the other moves and the clears
    // are not sent while a wrap is pending.
    confusedBy((wrapPending && final != 'H') || (n == 0 && final != 'J' && final != 'K'));
    switch (final) {
      case 'A':
        cursor.row -= std::min(cursor.row - screenTop, n);
        break;
      case 'B':
        cursor.row += height > 0 ? std::min(n, screenTop + height - 1 - cursor.row) : n;
        row(cursor.row);
        break;
      case 'C':
        cursor.column = std::min(cursor.column + n, width - 1);
        break;
      case 'D':
        cursor.column -= std::min(cursor.column, n);
        break;
      case 'H':
        confusedBy(counted);
        cursor = {screenTop, 0};
        wrapPending = false;
        break;
      case 'J':
        confusedBy(counted && count != 2);
        if (counted) {
          for (std::size_t r = screenTop; r < cells.size(); ++r) {
            cells.at(r).clear();
            leading.at(r).clear();
          }
        } else {
          clearRow(cursor.row, cursor.column);
          for (std::size_t r = cursor.row + 1; r < cells.size(); ++r) {
            cells.at(r).clear();
            leading.at(r).clear();
          }
        }
        break;
      case 'K':
        confusedBy(counted);
        clearRow(cursor.row, cursor.column);
        break;
      default:
        confusedBy(true);
        break;
    }
    return j + 1;
  }

  std::size_t character(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    char32_t point = lead;
    if (lead >= 0xC2 && lead <= 0xF4) {
      length = lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2);
      point = lead & (lead >= 0xF0 ? 0x07U : (lead >= 0xE0 ? 0x0FU : 0x1FU));
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0U;
        if ((next & 0xC0U) != 0x80U) {
          length = 0;
          break;
        }
        point = (point << 6U) | (next & 0x3FU);
      }
      const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
      if (length == 0 || overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
        length = 1;
        point = 0xFFFD;
      }
    } else if (lead >= 0x80) {
      point = 0xFFFD;
    }
    if (!decodesUtf8 && point == 0xFFFD && length == 1) {
      confusedBy(lead >= 0x80 && lead < 0xA0);  // a C1 control
      show(std::string(1, bytes[i]), 1);        // a Latin-1 letter or sign
      return i + 1;
    }
    if (point >= 0x80 && point < 0xA0) {
      confusedBy(true);  // a C1 control
    }
    show(std::string(bytes.substr(i, length)), point == 0xFFFD && length == 1 ? 1 : characterWidth(point));
    return i + length;
  }

  void show(const std::string& text, int columns) {
    if (columns == 0) {
      std::string& into = wrapPending || cursor.column > 0 ? before() : leading.at(row(cursor.row));
      into += text;
      return;
    }
    if (wrapPending) {
      ++cursor.row;
      cursor.column = 0;
      wrapPending = false;
    }
    if (columns == 2 && cursor.column + 1 == width) {
      ++cursor.row;
      cursor.column = 0;
    }
    scrolled();
    clearAround(cursor.column);
    cell(cursor.column) = text;
    if (columns == 2) {
      clearAround(cursor.column + 1);
      cell(cursor.column + 1).clear();
    }
    put = cursor;
    cursor.column += static_cast<std::size_t>(columns);
    if (cursor.column == width) {
      cursor.column = width - 1;
      wrapPending = true;
    }
  }

  // Blanks a row from column on, and the half of a wide character cut there.
  void clearRow(std::size_t r, std::size_t column) {
    std::vector<std::string>& line = cells.at(row(r));
    if (column < line.size()) {
      if (line.at(column).empty() && column > 0) {
        line.at(column - 1) = " ";
      }
      line.resize(column);
    }
    if (column == 0) {
      leading.at(r).clear();
    }
  }

  // A line end or a wrap below the bottom row scrolls the screen up.
  void scrolled() {
    if (height > 0 && cursor.row >= screenTop + height) {
      screenTop = cursor.row + 1 - height;
    }
  }

  // Writing over half of a wide character blanks the other half.
  void clearAround(std::size_t column) {
    if (cell(column).empty() && column > 0) {
      cell(column - 1) = " ";
    }
    if (column + 1 < width && cell(column + 1).empty()) {
      cell(column + 1) = " ";
    }
  }

  // The cell a mark joins: the character before the cursor.
  std::string& before() {
    std::size_t column = wrapPending ? cursor.column : cursor.column - 1;
    while (column > 0 && cell(column).empty()) {
      --column;
    }
    return cell(column);
  }

  // A row's cells are made as far as they are written, blanks until then.
  std::string& cell(std::size_t column) {
    std::vector<std::string>& line = cells.at(row(cursor.row));
    if (line.size() <= column) {
      line.resize(column + 1, " ");
    }
    return line.at(column);
  }

  std::size_t row(std::size_t r) {
    while (cells.size() <= r) {
      cells.emplace_back();
      leading.emplace_back();
    }
    return r;
  }

  std::size_t width;
  std::size_t height;
  std::size_t screenTop = 0;
  bool decodesUtf8;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> leading;  // marks that a row's first column came after
  Place cursor;
  Place put;
  bool wrapPending = false;
  bool lost = false;
};
