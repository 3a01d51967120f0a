// SPDX-License-Identifier: MIT
#include "line_editor.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "key_codes.h"
#include "utf8.h"

namespace {

constexpr int ctrlH = 0x08;
constexpr int lineFeed = 0x0A;
constexpr std::string_view eraseNarrow = "\b \b";
constexpr std::string_view eraseWide = "\b\b  \b\b";

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

// The code point of the one UTF-8 character in bytes.
char32_t decode(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  constexpr std::array<unsigned, 5> leadBits{0x7FU, 0x7FU, 0x1FU, 0x0FU, 0x07U};
  char32_t point = lead & leadBits.at(std::min<std::size_t>(bytes.size(), 4));
  for (const char next : bytes.substr(1)) {
    point = (point << 6U) | (static_cast<unsigned char>(next) & 0x3FU);
  }
  return point;
}

// Characters that take two columns: the wide and full-width blocks of East Asian scripts, and
// the emoji blocks. Everything else the line can hold takes one.
bool isWide(char32_t point) {
  struct Block {
    char32_t first;
    char32_t last;
  };
  constexpr std::array<Block, 14> wide{{{0x1100, 0x115F},
                                        {0x2E80, 0x303E},
                                        {0x3041, 0x33FF},
                                        {0x3400, 0x4DBF},
                                        {0x4E00, 0x9FFF},
                                        {0xA000, 0xA4CF},
                                        {0xAC00, 0xD7A3},
                                        {0xF900, 0xFAFF},
                                        {0xFE30, 0xFE4F},
                                        {0xFF00, 0xFF60},
                                        {0xFFE0, 0xFFE6},
                                        {0x1F300, 0x1F64F},
                                        {0x1F900, 0x1F9FF},
                                        {0x20000, 0x3FFFD}}};
  return std::any_of(wide.begin(), wide.end(),
                     [point](const Block& block) { return point >= block.first && point <= block.last; });
}

}  // namespace

LineEditor::Outcome LineEditor::take(int key) {
  shownLength = 0;
  if (finished) {
    finished = false;
    length = 0;
    browsing = historyCount;
  }
  // The terminal's own characters first: they may have been set to printable ones.
  if (key != EditingKeys::none && key == editing.endOfFile) {
    if (length == 0) {
      return Outcome::endOfInput;
    }
    finished = true;
    return Outcome::text;
  }
  if (key == key::enter || key == lineFeed) {
    remember();
    finish();
    show("\n");
    return Outcome::line;
  }
  if ((key != EditingKeys::none && key == editing.erase) || key == ctrlH || key == key::backspace) {
    eraseCharacter();
  } else if (key != EditingKeys::none && key == editing.kill) {
    eraseAll();
  } else if (key != EditingKeys::none && key == editing.wordErase) {
    eraseWord();
  } else if (key == key::up) {
    if (browsing > 0) {
      recall(browsing - 1);
    }
  } else if (key == key::down) {
    if (browsing < historyCount) {
      recall(browsing + 1);
    }
  } else if (key == key::tab) {
    insert(' ');  // a blank like any other to the reads, and it shows as one
  } else if (key::isPrintable(key)) {
    insert(key);
  } else if (key::isRawByte(key)) {
    insertByte(static_cast<char>(key - key::rawByteBase));
  }
  return Outcome::editing;
}

void LineEditor::insert(int code) {
  const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(code));
  if (length + bytes.length > room) {
    return;
  }
  std::copy_n(bytes.bytes.begin(), bytes.length, text.begin() + static_cast<std::ptrdiff_t>(length));
  length += bytes.length;
  show({bytes.bytes.data(), bytes.length});
}

void LineEditor::insertByte(char byte) {
  if (length == room) {
    return;
  }
  text.at(length++) = byte;
  show({&byte, 1});
}

void LineEditor::startLine(int column, std::string_view shownBefore) {
  startColumn = column;
  promptLength = std::min(shownBefore.size(), prompt.size());
  std::copy_n(shownBefore.begin(), promptLength, prompt.begin());
}

std::string_view LineEditor::redraw() {
  std::copy_n(prompt.begin(), promptLength, redrawn.begin());
  std::copy_n(text.begin(), length, redrawn.begin() + static_cast<std::ptrdiff_t>(promptLength));
  return {redrawn.data(), promptLength + length};
}

void LineEditor::eraseCharacter() {
  if (length == 0) {
    return;
  }
  const std::size_t end = length;
  do {
    --length;
  } while (length > 0 && isContinuation(text.at(length)));
  show(isWide(decode({text.data() + length, end - length})) ? eraseWide : eraseNarrow);
}

// As the terminal's own word erase: the blanks before the cursor, then the word before them.
void LineEditor::eraseWord() {
  while (endsInBlank()) {
    eraseCharacter();
  }
  while (length > 0 && !endsInBlank()) {
    eraseCharacter();
  }
}

void LineEditor::eraseAll() {
  while (length > 0) {
    eraseCharacter();
  }
}

void LineEditor::finish() {
  finished = true;
  browsing = historyCount;
}

void LineEditor::recall(std::size_t index) {
  if (browsing == historyCount) {
    std::copy_n(text.begin(), length, typed.begin());
    typedLength = length;
  }
  browsing = index;
  replaceLine(index == historyCount ? std::string_view(typed.data(), typedLength) : entry(index));
}

void LineEditor::replaceLine(std::string_view with) {
  eraseAll();
  std::copy(with.begin(), with.end(), text.begin());
  length = with.size();
  show(with);
}

void LineEditor::show(std::string_view bytes) {
  const std::size_t fits = std::min(bytes.size(), shown.size() - shownLength);
  std::copy_n(bytes.begin(), fits, shown.begin() + static_cast<std::ptrdiff_t>(shownLength));
  shownLength += fits;
}

void LineEditor::remember() {
  if (length == 0) {
    return;
  }
  while (historyCount == historyLines || historyUsed + length > historyRoom) {
    dropOldest();
  }
  std::copy_n(text.begin(), length, history.begin() + static_cast<std::ptrdiff_t>(historyUsed));
  historyUsed += length;
  historyLengths.at(historyCount++) = static_cast<std::uint16_t>(length);
}

std::string_view LineEditor::entry(std::size_t index) const {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start += historyLengths.at(i);
  }
  return {history.data() + start, historyLengths.at(index)};
}

void LineEditor::dropOldest() {
  const std::size_t oldest = historyLengths.at(0);
  std::memmove(history.data(), history.data() + oldest, historyUsed - oldest);
  historyUsed -= oldest;
  std::copy(historyLengths.begin() + 1, historyLengths.begin() + static_cast<std::ptrdiff_t>(historyCount),
            historyLengths.begin());
  --historyCount;
}
