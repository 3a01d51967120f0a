// SPDX-License-Identifier: MIT
#include "console/input/line_editor.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/input/key_codes.h"
#include "console/input/line_units.h"
#include "text/utf8.h"

namespace {

// Each key goes through take, which turns it into an action, lets act carry it out on the line's
// bytes and cursor, and has the screen work out the echo. Every change to the text passes through
// replace, which checks the room, records how to undo the edit and keeps the cursor off the middle
// of a unit. A finished line stays readable until the next key or redraw starts a new one. What
// the previous key did is carried in last, so that typed characters form one undo step and kills
// in a row form one text.
constexpr int ctrlA = 0x01;
constexpr int ctrlB = 0x02;
constexpr int ctrlE = 0x05;
constexpr int ctrlF = 0x06;
constexpr int ctrlH = 0x08;
constexpr int lineFeed = 0x0A;
constexpr int ctrlK = 0x0B;
constexpr int ctrlL = 0x0C;
constexpr int ctrlT = 0x14;
constexpr int ctrlY = 0x19;
constexpr int ctrlUnderscore = 0x1F;

// A disabled setting is -1 and must match nothing, not even a key code of -1.
bool is(int key, int setting) { return setting != EditingKeys::none && key == setting; }

}  // namespace

// The keys every terminal sends alike; the terminal's own editing characters come before them.
LineEditor::Action LineEditor::actionOf(int key) const {
  // The terminal's own characters first: they may have been set to printable ones.
  if (is(key, editing.endOfFile)) {
    // The order of these tests decides when two settings name the same key: end of file wins over
    // erase, erase over kill, and so on.
    return Action::endOfFile;
  }
  if (is(key, editing.erase)) {
    return Action::eraseBefore;
  }
  if (is(key, editing.kill)) {
    return Action::killToStart;
  }
  if (is(key, editing.wordErase)) {
    return Action::killWordBefore;
  }
  if (is(key, editing.reprint)) {
    return Action::reprint;
  }
  struct Binding {
    int key;
    Action action;
  };
  // The size must agree with the rows: too small does not compile, too large adds rows that bind
  // key 0 to no action.
  static constexpr std::array<Binding, 28> bindings{{
      {key::enter, Action::enter},
      {lineFeed, Action::enter},
      {ctrlH, Action::eraseBefore},
      {key::backspace, Action::eraseBefore},
      {key::del, Action::eraseAt},
      {ctrlK, Action::killToEnd},
      {key::alt('d'), Action::killWordAfter},
      {key::alt(key::backspace), Action::killWordBefore},
      {key::alt(ctrlH), Action::killWordBefore},
      {ctrlY, Action::yank},
      {ctrlT, Action::transpose},
      {ctrlUnderscore, Action::undo},
      {ctrlL, Action::clearScreen},
      {key::left, Action::left},
      {ctrlB, Action::left},
      {key::right, Action::right},
      {ctrlF, Action::right},
      {key::home, Action::home},
      {ctrlA, Action::home},
      {key::end, Action::end},
      {ctrlE, Action::end},
      {key::wordLeft, Action::wordLeft},
      {key::alt('b'), Action::wordLeft},
      {key::wordRight, Action::wordRight},
      {key::alt('f'), Action::wordRight},
      {key::up, Action::up},
      {key::down, Action::down},
      {key::tab, Action::blank},  // a blank like any other to the reads, and it shows as one
  }};
  for (const Binding& binding : bindings) {
    if (binding.key == key) {
      return binding.action;
    }
  }
  // Whatever is neither bound nor a character is dropped here, which is what keeps control bytes
  // and special keys out of the line.
  return key::isPrintable(key) || key::isRawByte(key) ? Action::insert : Action::none;
}

void LineEditor::useWidth(int columns, int rows) {
  screen.useSize(static_cast<std::size_t>(std::max(columns, 0)), static_cast<std::size_t>(std::max(rows, 0)));
  if (!screen.movesCursor()) {
    at = length;  // editing goes on at the end only
  }
}

std::string_view LineEditor::resize(int columns, int rows) {
  screen.startEcho();
  // A finished line has been handed over already, so an empty one is shown in its place, with the
  // cursor at 0.
  const std::string_view shown = finished ? std::string_view() : line();
  screen.resize(static_cast<std::size_t>(std::max(columns, 0)), static_cast<std::size_t>(std::max(rows, 0)),
                shown, finished ? 0 : at);
  if (!screen.movesCursor()) {
    at = length;
  }
  return echo();
}

void LineEditor::startLine(int column, std::string_view shownBefore) {
  screen.begin(static_cast<std::size_t>(std::max(column, 0)), shownBefore);
  if (!finished) {
    screen.show(line(), at);  // a line begun before is shown after the prompt
    screen.startEcho();
  }
}

// The kill buffer and the history are left alone, so Ctrl-Y can put back text killed in an earlier
// line. Setting browsing to historyCount means that no remembered line is shown.
void LineEditor::newLine() {
  finished = false;
  length = 0;
  at = 0;
  browsing = historyCount;
  typedLength = 0;
  stepCount = 0;
  undoneUsed = 0;
  last = Last::other;
}

LineEditor::Outcome LineEditor::take(int key) {
  screen.startEcho();
  // The reset waits for this key so that the caller can still read line() after a finished line.
  // Even a key that does nothing starts the new line.
  if (finished) {
    newLine();
  }
  const Outcome outcome = act(actionOf(key), key);
  if (outcome == Outcome::editing) {
    if (!screen.movesCursor()) {
      at = length;
    }
    screen.show(line(), at);
  }
  return outcome;
}

LineEditor::Outcome LineEditor::act(Action action, int key) {
  // Any action breaks a run of typing or killing unless it puts the earlier value back before it
  // edits. Inserts and kills do so, since rememberEdit and kill look at last to decide whether to
  // join.
  const Last before = last;
  last = Last::other;
  switch (action) {
    case Action::endOfFile:
      if (length == 0) {
        newLine();
        return Outcome::endOfInput;
      }
      // Unlike Enter, this does not put the text into the history.
      at = length;
      screen.finish(line(), false);
      finished = true;
      return Outcome::text;
    case Action::enter:
      remember();
      at = length;
      screen.finish(line(), true);
      finished = true;
      return Outcome::line;
    case Action::insert:
      if (key::isRawByte(key)) {
        const auto byte = static_cast<char>(key::rawByteOf(key));
        last = before;
        insert({&byte, 1});
      } else {
        const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(key));
        last = before;
        insert({bytes.bytes.data(), bytes.length});
      }
      break;
    case Action::blank:
      last = before;
      insert(" ");
      break;
    case Action::eraseBefore:
      replace(unitBefore(at), at, "", unitBefore(at));
      break;
    case Action::eraseAt:
      replace(at, unitAfter(at), "", at);
      break;
    case Action::killToStart:
    case Action::killToEnd:
    case Action::killWordBefore:
    case Action::killWordAfter:
      last = before;
      if (action == Action::killToStart) {
        kill(0, at);
      } else if (action == Action::killToEnd) {
        kill(at, length);
      } else if (action == Action::killWordBefore) {
        kill(wordBefore(at), at);
      } else {
        kill(at, wordAfter(at));
      }
      break;
    case Action::yank:
      // Since last is other at this point, the text put back gets an undo step of its own instead
      // of growing the typing before it.
      insert({killed.data(), killedLength});
      last = Last::other;  // what is typed next is an edit of its own
      break;
    case Action::transpose:
      transpose();
      break;
    case Action::undo:
      undo();
      break;
    case Action::reprint:
      screen.reprint(line(), at);
      return Outcome::editing;
    case Action::clearScreen:
      screen.clearScreen(line(), at);
      return Outcome::editing;
    case Action::left:
      at = unitBefore(at);
      break;
    case Action::right:
      at = unitAfter(at);
      break;
    case Action::home:
      at = 0;
      break;
    case Action::end:
      at = length;
      break;
    case Action::wordLeft:
      at = wordBefore(at);
      break;
    case Action::wordRight:
      at = wordAfter(at);
      break;
    case Action::up:
      if (browsing > 0) {
        recall(browsing - 1);
      }
      break;
    case Action::down:
      if (browsing < historyCount) {
        recall(browsing + 1);
      }
      break;
    case Action::none:
      break;
  }
  return Outcome::editing;
}

std::string_view LineEditor::redraw() {
  screen.startEcho();
  if (finished) {  // the line has been handed over: the next one is shown, still empty
    newLine();
  }
  screen.showAgain(line(), at);
  return echo();
}

// The tail moves before with is read, so with must not point into text; callers pass bytes from
// other buffers. An edit that does not fit is refused whole, leaving text, cursor, undo steps and
// last as they were.
bool LineEditor::replace(std::size_t from, std::size_t to, std::string_view with, std::size_t cursorAfter,
                         Last kind) {
  if (from > to || length - (to - from) + with.size() > room) {
    return false;
  }
  if (from == to && with.empty()) {
    return true;  // nothing to undo
  }
  // This comes before any byte moves, because it copies the bytes about to go out of text and
  // records the cursor from before the edit.
  rememberEdit(from, to, with.size(), kind);
  const auto offset = [this](std::size_t position) {
    return text.begin() + static_cast<std::ptrdiff_t>(position);
  };
  const std::size_t kept = length - to;
  // The tail overlaps its new place, so the direction matters: front first when it moves down,
  // back first when it moves up. Replacing [1, 3) of "abcd" by "x" keeps 1 byte, moves "d" from 3
  // to 2 and gives "axd", length 3.
  if (with.size() < to - from) {
    std::copy(offset(to), offset(length), offset(from + with.size()));
  } else {
    std::copy_backward(offset(to), offset(length), offset(from + with.size() + kept));
  }
  std::copy(with.begin(), with.end(), offset(from));
  length = from + with.size() + kept;
  at = std::min(cursorAfter, length);
  // The cursor off the middle of a unit, where the edit made one across it: kept bytes side by
  // side may make a character whole, and its start may lie before the byte just typed.
  if (at > 0 && at < length) {
    // With a kept byte A9 in the line and C3 typed before it, the two form one character: the
    // cursor at 1 lies inside the unit that starts at 0, so it goes to 2.
    const std::size_t start = lineUnits::unitStartAt(line(), at);
    if (start != at) {
      at = lineUnits::nextUnitEnd(line(), start);
    }
  }
  last = kind;
  return true;
}

void LineEditor::insert(std::string_view bytes) {
  if (!bytes.empty()) {
    replace(at, at, bytes, at + bytes.size(), Last::typing);
  }
}

// Kills in a row make one text in the kill buffer, in the order the line had them.
void LineEditor::kill(std::size_t from, std::size_t to) {
  // An empty kill in the middle of a row, say at the end of the line, does not end the row: the
  // next kill still joins.
  const bool joins = last == Last::killing;
  last = Last::other;
  if (from >= to) {
    last = joins ? Last::killing : Last::other;
    return;
  }
  if (!joins) {
    killedLength = 0;
  }
  // The buffer holds no more than one line's room. When a joined kill exceeds it, the bytes
  // nearest the cursor are kept, but the line still loses the whole range.
  const std::size_t taken = std::min(to - from, killed.size() - killedLength);
  // With the cursor at the end of "one two", Ctrl-W takes "two", then a second one takes "one ".
  // Placed in front, it makes "one two" again, where appending would give "twoone ".
  if (to == at && from < at) {  // backwards: before what was killed already
    std::copy_backward(killed.begin(), killed.begin() + static_cast<std::ptrdiff_t>(killedLength),
                       killed.begin() + static_cast<std::ptrdiff_t>(killedLength + taken));
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(to - taken), taken, killed.begin());
  } else {
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(from), taken,
                killed.begin() + static_cast<std::ptrdiff_t>(killedLength));
  }
  killedLength += taken;
  replace(from, to, "", from, Last::killing);
}

// As shells do: the unit before the cursor and the one at it change places and the cursor goes
// past both; at the end of the line, the last two.
void LineEditor::transpose() {
  // In "abc" with the cursor at 3, middle is 2, start 1 and end 3, giving "acb". With the cursor
  // at 1 they are 1, 0 and 2, giving "bac" and the cursor at 2.
  const std::size_t middle = at == length ? unitBefore(at) : at;
  const std::size_t start = unitBefore(middle);
  const std::size_t end = unitAfter(middle);
  // Without a unit on both sides of middle there is nothing to swap: the cursor is at the start,
  // or the line has fewer than two units.
  if (middle == 0 || middle == length || start == middle) {
    return;
  }
  std::array<char, room> swapped{};
  const std::size_t second = end - middle;
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(middle),
            text.begin() + static_cast<std::ptrdiff_t>(end), swapped.begin());
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(start),
            text.begin() + static_cast<std::ptrdiff_t>(middle),
            swapped.begin() + static_cast<std::ptrdiff_t>(second));
  replace(start, end, {swapped.data(), end - start}, end);
}

// Steps must be taken back newest first: a step's positions hold for the line just after its edit,
// and its removed bytes are the last ones in undone. Killing "ab" with the cursor at 2 stores from
// 0, removed 2, inserted 0, cursor 2; undoing it puts "ab" into the empty range at 0 and the
// cursor back at 2.
void LineEditor::undo() {
  if (stepCount == 0) {
    return;
  }
  const UndoStep step = steps.at(--stepCount);
  undoneUsed -= step.removed;
  std::array<char, room> removed{};
  std::copy_n(undone.begin() + static_cast<std::ptrdiff_t>(undoneUsed), step.removed, removed.begin());
  undoing = true;  // an undo is not itself undone
  replace(step.from, step.from + step.inserted, {removed.data(), step.removed}, step.cursor);
  undoing = false;
}

void LineEditor::rememberEdit(std::size_t from, std::size_t to, std::size_t inserted, Last kind) {
  if (undoing) {
    return;
  }
  if (kind == Last::typing && last == Last::typing && stepCount > 0 && to == from) {
    UndoStep& previous = steps.at(stepCount - 1);
    // The new bytes must follow directly on what the step inserted. Typing "h" then "i" at the
    // start turns inserted 1 into 2 and keeps cursor 0, so one undo removes both.
    if (previous.from + previous.inserted == from && previous.removed == 0) {
      previous.inserted = static_cast<std::uint16_t>(previous.inserted + inserted);
      return;  // a run of typed characters is one edit
    }
  }
  // Old steps make way when either store is full, the step table or the removed bytes, so one
  // large removal may push out several.
  while (stepCount > 0 && (stepCount == steps.size() || undoneUsed + (to - from) > undone.size())) {
    dropOldestStep();
  }
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to),
            undone.begin() + static_cast<std::ptrdiff_t>(undoneUsed));
  undoneUsed += to - from;
  steps.at(stepCount++) = {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to - from),
                           static_cast<std::uint16_t>(inserted), static_cast<std::uint16_t>(at)};
}

void LineEditor::dropOldestStep() {
  const std::size_t oldest = steps.at(0).removed;
  // The oldest step's bytes are at the front. The remaining ones must stay back to back, since no
  // step stores an offset; memmove because the ranges overlap.
  std::memmove(undone.data(), undone.data() + oldest, undoneUsed - oldest);
  undoneUsed -= oldest;
  std::copy(steps.begin() + 1, steps.begin() + static_cast<std::ptrdiff_t>(stepCount), steps.begin());
  --stepCount;
}

void LineEditor::recall(std::size_t index) {
  // The typed line is saved when it is left, not while walking from one entry to another, which
  // would overwrite it. Changes made to a recalled entry are not written back to the history.
  if (browsing == historyCount) {
    std::copy_n(text.begin(), length, typed.begin());
    typedLength = length;
  }
  browsing = index;
  const std::string_view with =
      index == historyCount ? std::string_view(typed.data(), typedLength)
                            : std::string_view(history.data() + entryStart(index), historyLengths.at(index));
  // Going through replace makes a recall an edit that Ctrl-_ can undo.
  replace(0, length, with, with.size());
}

std::size_t LineEditor::unitBefore(std::size_t position) const {
  return lineUnits::previousUnitStart(line(), position);
}

std::size_t LineEditor::unitAfter(std::size_t position) const {
  return lineUnits::nextUnitEnd(line(), position);
}

// Blanks go first, then the word: in "one two" followed by two spaces, position 9 goes to 7 and
// then to 4. Only a space separates words, so "a-b" is one.
std::size_t LineEditor::wordBefore(std::size_t position) const {
  std::size_t i = position;
  while (i > 0 && isBlankAt(unitBefore(i))) {
    i = unitBefore(i);
  }
  while (i > 0 && !isBlankAt(unitBefore(i))) {
    i = unitBefore(i);
  }
  return i;
}

// The mirror of wordBefore stops at the end of a word, not at the start of the next: in "one two",
// position 3 leads to 7.
std::size_t LineEditor::wordAfter(std::size_t position) const {
  std::size_t i = position;
  while (i < length && isBlankAt(i)) {
    i = unitAfter(i);
  }
  while (i < length && !isBlankAt(i)) {
    i = unitAfter(i);
  }
  return i;
}

// An empty line is not kept, but a repeated one is kept again. Dropping entries shifts the indexes
// of the rest, which does no harm as newLine resets browsing before the next key is acted on.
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

// Entries have no stored offsets: with lengths 5, 3 and 7, entry 2 starts at 8. Bytes and lengths
// must therefore change together.
std::size_t LineEditor::entryStart(std::size_t index) const {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start += historyLengths.at(i);
  }
  return start;
}

// Needs at least one entry. The bytes move before the count drops, so that both stores again begin
// with the same entry.
void LineEditor::dropOldest() {
  const std::size_t oldest = historyLengths.at(0);
  std::memmove(history.data(), history.data() + oldest, historyUsed - oldest);
  historyUsed -= oldest;
  std::copy(historyLengths.begin() + 1, historyLengths.begin() + static_cast<std::ptrdiff_t>(historyCount),
            historyLengths.begin());
  --historyCount;
}
