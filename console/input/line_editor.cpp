// SPDX-License-Identifier: MIT
#include "console/input/line_editor.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/input/key_codes.h"
#include "text/character_width.h"
#include "text/utf8.h"

namespace {

constexpr int ctrlA = 0x01;
constexpr int ctrlB = 0x02;
constexpr int ctrlE = 0x05;
constexpr int ctrlF = 0x06;
constexpr int ctrlH = 0x08;
constexpr int lineFeed = 0x0A;
constexpr int ctrlK = 0x0B;
constexpr std::string_view eraseNarrow = "\b \b";
constexpr std::string_view eraseWide = "\b\b  \b\b";
constexpr std::string_view dottedCircle = "\u25CC";
constexpr std::size_t pastTheEnd = static_cast<std::size_t>(-1);
// Beyond this many columns one cursor-left sequence is shorter than backspaces.
constexpr std::size_t mostBackspaces = 16;
// Wider rows than any line fills behave alike; held there so that no count can overflow.
constexpr std::size_t widestRow = 65535;

bool is(int key, int setting) { return setting != EditingKeys::none && key == setting; }

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

// The length of the valid UTF-8 character at the start of bytes, or 0 when none starts there.
std::size_t characterLength(std::string_view bytes, char32_t& point) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  std::size_t length = 0;
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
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
    point = (point << 6U) | (static_cast<unsigned char>(bytes[i]) & 0x3FU);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool outside = (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF;
  return overlong || outside || !key::isPrintable(static_cast<int>(point)) ? 0 : length;
}

}  // namespace

void LineEditor::useUtf8(bool on) { utf8 = on; }

void LineEditor::useWidth(int columns) {
  width = columns >= 2 ? std::min(static_cast<std::size_t>(columns), widestRow) : 0;
  if (knowsWidth()) {
    startColumn %= width;
  } else {
    at = length;  // editing goes on at the end only
  }
  screen = placeOf(at);
  screenIndex = at;
}

void LineEditor::startLine(int column, std::string_view shownBefore) {
  promptLength = shownBefore.size() <= prompt.size() ? shownBefore.size() : 0;
  std::copy_n(shownBefore.begin(), promptLength, prompt.begin());
  startColumn = static_cast<std::size_t>(std::max(column, 0));
  if (knowsWidth()) {
    startColumn %= width;
  }
  promptFillsRow = promptLength > 0 && startColumn == 0;
  wrapAfterPrompt = promptFillsRow;
  screen = finished ? Place{0, startColumn} : placeOf(at);
  screenIndex = finished ? 0 : at;
}

// Whether the cursor, at the start of a row, got there past the end of the row above, which a
// line end would leave empty.
bool LineEditor::beginsRowOfItsOwn() const {
  return screen.column == 0 && (screen.row > 0 || promptFillsRow) && !wrapAfterPrompt;
}

LineEditor::Outcome LineEditor::take(int key) {
  shownLength = 0;
  if (finished) {
    finished = false;
    length = 0;
    at = 0;
    browsing = historyCount;
    screen = {0, startColumn};
    screenIndex = 0;
  }
  // The terminal's own characters first: they may have been set to printable ones.
  if (is(key, editing.endOfFile)) {
    if (length == 0) {
      reset();
      return Outcome::endOfInput;
    }
    moveTo(length);
    finish();
    startColumn = knowsWidth() ? screen.column : 0;  // what is typed next goes on from here
    promptFillsRow = false;
    return Outcome::text;
  }
  if (key == key::enter || key == lineFeed) {
    moveTo(length);
    remember();
    if (knowsWidth() && beginsRowOfItsOwn()) {
      show("\x1b[A");  // end the line from the row above, or a row would stay empty
    }
    show("\n");
    finish();
    startColumn = 0;
    promptFillsRow = false;
    return Outcome::line;
  }
  if (is(key, editing.erase) || key == ctrlH || key == key::backspace) {
    eraseBefore();
  } else if (is(key, editing.kill)) {
    eraseToStart();
  } else if (is(key, editing.wordErase)) {
    eraseWord();
  } else if (is(key, editing.reprint)) {
    reprint();
  } else if (key == key::up) {
    if (browsing > 0) {
      recall(browsing - 1);
    }
  } else if (key == key::down) {
    if (browsing < historyCount) {
      recall(browsing + 1);
    }
  } else if (key == key::tab) {
    insert(" ");  // a blank like any other to the reads, and it shows as one
  } else if (key::isPrintable(key)) {
    const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(key));
    insert({bytes.bytes.data(), bytes.length});
  } else if (key::isRawByte(key)) {
    const auto byte = static_cast<char>(key::rawByteOf(key));
    insert({&byte, 1});
  } else if (knowsWidth()) {
    switch (key) {
      case key::left:
      case ctrlB:
        moveTo(characterBefore(at));
        break;
      case key::right:
      case ctrlF:
        moveTo(characterAfter(at));
        break;
      case key::home:
      case ctrlA:
        moveTo(0);
        break;
      case key::end:
      case ctrlE:
        moveTo(length);
        break;
      case key::wordLeft:
      case key::alt('b'):
        moveTo(wordBefore(at));
        break;
      case key::wordRight:
      case key::alt('f'):
        moveTo(wordAfter(at));
        break;
      case key::del:
        eraseAt();
        break;
      case ctrlK:
        eraseToEnd();
        break;
      default:
        break;
    }
  }
  return Outcome::editing;
}

std::string_view LineEditor::redraw() {
  shownLength = 0;
  if (finished) {  // the line has been handed over: the next one is shown, still empty
    finished = false;
    length = 0;
    at = 0;
    browsing = historyCount;
  }
  showLineAgain();
  return echo();
}

void LineEditor::showLineAgain() {
  show({prompt.data(), promptLength});
  if (!knowsWidth()) {
    for (std::size_t i = 0; i < length; i = characterAfter(i)) {
      showCharacter(i);
    }
    return;
  }
  // Where the prompt leaves the cursor, as the terminal places its characters.
  screen = {0, 0};
  const std::string_view shownBefore(prompt.data(), promptLength);
  for (std::size_t i = 0; i < shownBefore.size();) {
    char32_t point = 0;
    const std::size_t taken = characterLength(shownBefore.substr(i), point);
    const int shownWidth = key::isPrintable(static_cast<int>(point)) ? characterWidth(point) : 0;
    const auto columns = static_cast<std::size_t>(taken == 0 ? 1 : shownWidth);
    i += taken == 0 ? 1 : taken;
    if (columns > 0 && screen.column == width) {
      ++screen.row;
      screen.column = 0;
    }
    if (columns == 2 && screen.column + 1 == width) {
      ++screen.row;
      screen.column = 0;
    }
    screen.column += columns;
  }
  // A prompt that fills its row is left as the session's own write of it leaves it: the line's
  // first character goes on the next row.
  promptFillsRow = promptLength > 0 && screen.column == width;
  wrapAfterPrompt = promptFillsRow && length == 0;
  startColumn = screen.column == width ? 0 : screen.column;
  screen = {0, startColumn};
  for (std::size_t i = 0; i < length; i = characterAfter(i)) {
    showCharacter(i);
  }
  settleWrap();
  screenIndex = pastTheEnd;
  moveCursor(placeOf(at), at);
}

void LineEditor::insert(std::string_view bytes) {
  if (length + bytes.size() > room) {
    return;
  }
  const Place oldEnd = knowsWidth() ? placeOf(length) : Place{};
  const std::size_t inserted = at;
  const auto from = static_cast<std::ptrdiff_t>(at);
  std::copy_backward(text.begin() + from, text.begin() + static_cast<std::ptrdiff_t>(length),
                     text.begin() + static_cast<std::ptrdiff_t>(length + bytes.size()));
  std::copy(bytes.begin(), bytes.end(), text.begin() + from);
  length += bytes.size();
  at += bytes.size();
  measure(inserted);
  if (knowsWidth()) {
    showFrom(changedFrom(inserted), oldEnd);
    return;
  }
  std::size_t joined = inserted;
  while (joined > 0 && widths.at(joined) == continuesCharacter) {
    --joined;
  }
  for (std::size_t i = joined; i < inserted; ++i) {
    show(eraseNarrow);  // bytes shown one by one that the new one makes a character of
  }
  for (std::size_t i = joined; i < length; i = characterAfter(i)) {
    showCharacter(i);
  }
}

void LineEditor::eraseBefore() {
  if (at == 0) {
    return;
  }
  const std::size_t from = characterBefore(at);
  if (knowsWidth()) {
    remove(from, at);
    return;
  }
  const std::size_t columns = columnsOf(from, at);
  length = from;
  at = from;
  measure(from);
  show(columns == 2 ? eraseWide : (columns == 1 ? eraseNarrow : ""));
}

void LineEditor::eraseAt() {
  if (at < length) {
    remove(at, characterAfter(at));
  }
}

// As the terminal's own word erase: the blanks before the cursor, then the word before them.
void LineEditor::eraseWord() {
  const std::size_t from = wordBefore(at);
  if (knowsWidth()) {
    remove(from, at);
    return;
  }
  while (at > from) {
    eraseBefore();
  }
}

// As shells do: what is before the cursor.
void LineEditor::eraseToStart() {
  if (knowsWidth()) {
    remove(0, at);
    return;
  }
  while (at > 0) {
    eraseBefore();
  }
}

void LineEditor::eraseToEnd() { remove(at, length); }

void LineEditor::moveTo(std::size_t position) {
  if (knowsWidth() && position != at) {
    at = position;
    moveCursor(placeOf(at), at);
  }
}

void LineEditor::finish() {
  finished = true;
  browsing = historyCount;
  typedLength = 0;
  promptLength = 0;
}

void LineEditor::reset() {
  length = 0;
  at = 0;
  finished = false;
  browsing = historyCount;
  typedLength = 0;
  screen = {0, startColumn};
  screenIndex = 0;
}

void LineEditor::recall(std::size_t index) {
  if (browsing == historyCount) {
    std::copy_n(text.begin(), length, typed.begin());
    typedLength = length;
  }
  browsing = index;
  if (index == historyCount) {
    replaceLine({typed.data(), typedLength});
  } else {
    replaceLine({history.data() + entryStart(index), historyLengths.at(index)});
  }
}

void LineEditor::replaceLine(std::string_view with) {
  if (!knowsWidth()) {
    eraseToStart();
  }
  const Place oldEnd = placeOf(length);
  std::copy(with.begin(), with.end(), text.begin());
  length = with.size();
  at = length;
  measure();
  if (knowsWidth()) {
    showFrom(0, oldEnd);
    return;
  }
  for (std::size_t i = 0; i < length; i = characterAfter(i)) {
    showCharacter(i);
  }
}

// As the terminal's own reprint: on a row of its own, the prompt and the line again.
void LineEditor::reprint() {
  if (knowsWidth()) {
    const std::size_t editingAt = at;
    moveTo(length);
    at = editingAt;
    if (beginsRowOfItsOwn()) {
      show("\x1b[A");
    }
  }
  show("\n");
  showLineAgain();
}

std::size_t LineEditor::characterBefore(std::size_t position) const {
  if (position == 0) {
    return 0;
  }
  std::size_t i = position;
  const auto previous = [this](std::size_t from) {
    do {
      --from;
    } while (from > 0 && widths.at(from) == continuesCharacter);
    return from;
  };
  i = previous(i);
  while (i > 0 && widths.at(i) == 0) {  // a mark: with the character it combines with
    i = previous(i);
  }
  return i;
}

std::size_t LineEditor::characterAfter(std::size_t position) const {
  if (position >= length) {
    return length;
  }
  std::size_t i = position + 1;
  while (i < length && (widths.at(i) == continuesCharacter || widths.at(i) == 0)) {
    ++i;
  }
  return i;
}

std::size_t LineEditor::wordBefore(std::size_t position) const {
  std::size_t i = position;
  while (i > 0 && isBlankAt(characterBefore(i))) {
    i = characterBefore(i);
  }
  while (i > 0 && !isBlankAt(characterBefore(i))) {
    i = characterBefore(i);
  }
  return i;
}

std::size_t LineEditor::wordAfter(std::size_t position) const {
  std::size_t i = position;
  while (i < length && isBlankAt(i)) {
    i = characterAfter(i);
  }
  while (i < length && !isBlankAt(i)) {
    i = characterAfter(i);
  }
  return i;
}

std::size_t LineEditor::columnsOf(std::size_t from, std::size_t to) const {
  std::size_t columns = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (widths.at(i) != continuesCharacter) {
      columns += widths.at(i);
    }
  }
  return columns;
}

// As the terminal places the characters: a row's last column left blank before a wide one.
LineEditor::Place LineEditor::placeOf(std::size_t position, bool pastBlank) const {
  Place place{0, startColumn};
  if (!knowsWidth()) {
    place.column += columnsOf(0, position);
    return place;
  }
  for (std::size_t i = 0; i <= position && i < length; ++i) {
    const std::uint8_t columns = widths.at(i);
    if (columns == continuesCharacter) {
      continue;
    }
    if (i == position && !pastBlank) {
      break;
    }
    if (columns == 2 && place.column + 1 == width) {
      ++place.row;
      place.column = 0;
    }
    if (i == position) {
      break;
    }
    place.column += columns;
    if (place.column == width) {
      ++place.row;
      place.column = 0;
    }
  }
  return place;
}

void LineEditor::remove(std::size_t from, std::size_t to) {
  if (from >= to) {
    return;
  }
  const Place oldEnd = placeOf(length);
  const auto first = static_cast<std::ptrdiff_t>(from);
  const auto last = static_cast<std::ptrdiff_t>(to);
  const auto end = static_cast<std::ptrdiff_t>(length);
  std::copy(text.begin() + last, text.begin() + end, text.begin() + first);
  length -= to - from;
  at = from;
  measure(from);
  showFrom(changedFrom(from), oldEnd);
}

// Where the screen must change after bytes went in or out at position: from the start of the
// character it is in, where kept bytes on either side now make a character, and from the one
// before when a mark now stands there and joins that one. Otherwise what stands before is as it
// was, so that typing at the end shows just the character typed, as the terminal's own line mode
// does.
std::size_t LineEditor::changedFrom(std::size_t position) const {
  std::size_t start = std::min(position, length);
  while (start > 0 && start < length && widths.at(start) == continuesCharacter) {
    --start;
  }
  return start < length && widths.at(start) == 0 ? characterBefore(start) : start;
}

// The characters of the line as UTF-8 has them, each byte that is no part of one a character by
// itself; the cursor kept off the middle of one. Bytes before changed are as they were: only a
// character that began in the three before it can have changed.
void LineEditor::measure(std::size_t changed) {
  std::size_t i = changed > 3 ? changed - 3 : 0;
  while (i > 0 && widths.at(i) == continuesCharacter) {
    --i;
  }
  while (i < length) {
    char32_t point = 0;
    const std::size_t taken = characterLength({text.data() + i, length - i}, point);
    if (taken == 0) {
      widths.at(i++) = 1;
      continue;
    }
    // A mark with nothing before it to join is shown on a dotted circle, as fonts show one.
    widths.at(i) =
        static_cast<std::uint8_t>(i == 0 ? std::max(characterWidth(point), 1) : characterWidth(point));
    std::fill_n(widths.begin() + static_cast<std::ptrdiff_t>(i + 1), taken - 1, continuesCharacter);
    i += taken;
  }
  while (at > 0 && at < length && (widths.at(at) == continuesCharacter || widths.at(at) == 0)) {
    ++at;
  }
}

void LineEditor::showFrom(std::size_t position, Place oldEnd) {
  moveCursor(placeOf(position, false), position);  // the blank before a wide character too
  for (std::size_t i = position; i < length; i = characterAfter(i)) {
    showCharacter(i);
  }
  const std::size_t shownTo = cellsTo(screen);
  const std::size_t oldTo = cellsTo(oldEnd);
  if (oldTo > shownTo) {
    showBlanks(oldTo - shownTo);
  }
  settleWrap();
  screenIndex = pastTheEnd;
  moveCursor(placeOf(at), at);
}

// A character and the marks after it. A byte kept that forms no character shows as
// shownRawByte has it.
void LineEditor::showCharacter(std::size_t position) {
  const std::size_t next = characterAfter(position);
  for (std::size_t i = position; i < next;) {
    std::size_t end = i + 1;
    while (end < next && widths.at(end) == continuesCharacter) {
      ++end;
    }
    const std::uint8_t columns = widths.at(i);
    if (knowsWidth()) {
      if (columns == 2 && screen.column + 1 == width) {
        show(" ");
        screen.column = width;
      }
      if (columns > 0 && screen.column == width) {
        ++screen.row;
        screen.column = 0;
      }
      screen.column += columns;
    }
    const auto lead = static_cast<unsigned char>(text.at(i));
    if (end == i + 1 && lead >= 0x80) {
      showByte(key::shownRawByte(lead, utf8));
    } else {
      char32_t point = 0;
      if (i == 0 && characterLength({text.data(), end}, point) > 0 && characterWidth(point) == 0) {
        show(dottedCircle);
      }
      show({text.data() + i, end - i});
    }
    i = end;
  }
}

void LineEditor::showBlanks(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (screen.column == width) {
      ++screen.row;
      screen.column = 0;
    }
    showByte(' ');
    ++screen.column;
  }
}

// A row's last column filled leaves the cursor there or on the next row, as terminals differ:
// a blank and a backspace put it on the next row in either case.
void LineEditor::settleWrap() {
  if (screen.column == width) {
    show(" \b");
    ++screen.row;
    screen.column = 0;
  }
}

void LineEditor::moveCursor(Place to, std::size_t index) {
  const bool sameRow = to.row == screen.row;
  if (to.row < screen.row) {
    showNumbered(screen.row - to.row, 'A');
  } else if (to.row > screen.row) {
    showNumbered(to.row - screen.row, 'B');
  }
  if (to.column < screen.column) {
    const std::size_t back = screen.column - to.column;
    if (back <= mostBackspaces) {
      for (std::size_t i = 0; i < back; ++i) {
        showByte('\b');
      }
    } else {
      showNumbered(back, 'D');
    }
  } else if (to.column > screen.column) {
    if (sameRow && screenIndex != pastTheEnd && screenIndex < index) {
      for (std::size_t i = screenIndex; i < index; i = characterAfter(i)) {
        showCharacter(i);  // within a row, the characters again rather than a sequence
      }
    } else {
      showNumbered(to.column - screen.column, 'C');
    }
  }
  screen = to;
  screenIndex = index;
}

void LineEditor::showNumbered(std::size_t count, char final) {
  std::array<char, 24> sequence{'\x1b', '['};
  std::size_t used = 2;
  if (count != 1) {
    std::array<char, 20> digits{};
    std::size_t n = 0;
    for (std::size_t rest = count; rest > 0; rest /= 10) {
      digits.at(n++) = static_cast<char>('0' + (rest % 10));
    }
    while (n > 0) {
      sequence.at(used++) = digits.at(--n);
    }
  }
  sequence.at(used++) = final;
  show({sequence.data(), used});
}

void LineEditor::show(std::string_view bytes) {
  wrapAfterPrompt = wrapAfterPrompt && bytes.empty();
  const std::size_t fits = std::min(bytes.size(), shown.size() - shownLength);
  std::copy_n(bytes.begin(), fits, shown.begin() + static_cast<std::ptrdiff_t>(shownLength));
  shownLength += fits;
}

void LineEditor::showByte(char byte) { show({&byte, 1}); }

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

std::size_t LineEditor::entryStart(std::size_t index) const {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start += historyLengths.at(i);
  }
  return start;
}

void LineEditor::dropOldest() {
  const std::size_t oldest = historyLengths.at(0);
  std::memmove(history.data(), history.data() + oldest, historyUsed - oldest);
  historyUsed -= oldest;
  std::copy(historyLengths.begin() + 1, historyLengths.begin() + static_cast<std::ptrdiff_t>(historyCount),
            historyLengths.begin());
  --historyCount;
}
