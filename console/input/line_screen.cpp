// SPDX-License-Identifier: MIT
#include "console/input/line_screen.h"

#include <algorithm>
#include <limits>

#include "console/input/line_units.h"

namespace {

// Wider rows than any line fills behave alike; held there so that no count can overflow.
constexpr std::size_t widestRow = 65535;
// The one row of a screen of unknown width.
constexpr std::size_t endlessRow = std::numeric_limits<std::size_t>::max() / 4;
// Beyond this many columns one cursor-left sequence is shorter than backspaces.
constexpr std::size_t mostBackspaces = 16;
constexpr std::size_t noRow = std::numeric_limits<std::size_t>::max();

}  // namespace

void LineScreen::useSize(std::size_t columns, std::size_t rows) {
  width = std::min(columns, widestRow);
  height = std::min(rows, widestRow);
  if (width > 0) {
    origin.column %= width;
  }
  mark = {};
}

std::size_t LineScreen::rowWidth() const { return width > 0 ? width : endlessRow; }

// The wrap rule: where a unit of so many columns written at unit.before has its first cell,
// whether it leaves a blank at the row's end, and where it leaves the cursor.
void LineScreen::put(Laid& unit) const {
  unit.start = unit.before;
  unit.after = unit.before;
  if (unit.columns == 0) {
    return;  // joins what is before it, wherever the cursor waits
  }
  Place& place = unit.start;
  if (place.pending) {
    place = {place.row + 1, 0, false};
  }
  unit.blankBefore = unit.columns == 2 && place.column + 1 == rowWidth();
  if (unit.blankBefore) {
    place = {place.row + 1, 0, false};
  }
  unit.after = {place.row, place.column + unit.columns, false};
  if (unit.after.column >= rowWidth()) {
    unit.after.column = rowWidth() - 1;
    unit.after.pending = true;
  }
}

bool LineScreen::isBefore(Place a, Place b) {
  if (a.row != b.row) {
    return a.row < b.row;
  }
  if (a.column != b.column) {
    return a.column < b.column;
  }
  return !a.pending && b.pending;
}

std::size_t LineScreen::topRow() const { return height > 0 && bottom + 1 > height ? bottom + 1 - height : 0; }

// Calls visit with each unit of the prompt, then of the line, laid out from origin, and last
// with the place past the line's end (found false), until it gives false.
template <typename Visit>
void LineScreen::walk(std::string_view line, Visit visit, const Mark* resume) const {
  Place place = resume != nullptr ? resume->before : origin;
  const auto lay = [&](bool inPrompt, std::size_t from, std::size_t to, std::size_t columns) {
    Laid unit;
    unit.inPrompt = inPrompt;
    unit.from = from;
    unit.to = to;
    unit.columns = columns;
    unit.before = place;
    put(unit);
    unit.found = true;
    place = unit.after;
    return visit(unit);
  };
  const std::string_view shownBefore = resume != nullptr ? std::string_view() : promptText();
  for (std::size_t i = 0; i < shownBefore.size();) {
    const std::size_t end = lineUnits::nextUnitEnd(shownBefore, i);
    if (!lay(true, i, end, std::min<std::size_t>(lineUnits::columnsOf(shownBefore, i, end), 2))) {
      return;
    }
    i = end;
  }
  for (std::size_t i = resume != nullptr ? resume->offset : 0; i < line.size();) {
    const std::size_t end = lineUnits::nextUnitEnd(line, i);
    if (!lay(false, i, end, lineUnits::unitColumns(line, i, width == 1))) {
      return;
    }
    i = end;
  }
  Laid past;
  past.from = line.size();
  past.to = line.size();
  past.before = place;
  past.columns = 1;  // where the next character would go
  put(past);
  past.columns = 0;
  past.after = place;
  visit(past);
}

LineScreen::Laid LineScreen::laidAt(std::string_view line, std::size_t index, Laid* previous,
                                    const Mark* from) const {
  Laid found;
  Laid last = from != nullptr ? from->previous : Laid{};
  walk(
      line,
      [&](const Laid& unit) {
        if (!unit.found || (!unit.inPrompt && unit.to > index)) {
          found = unit;
          return false;
        }
        if (unit.columns > 0) {
          last = unit;
        }
        return true;
      },
      from);
  if (previous != nullptr) {
    *previous = last;
  }
  return found;
}

// Where what the screen shows of the line and the line part: bytes before it are shown as they
// are, from the start of the unit that holds the first that differs, in either.
std::size_t LineScreen::firstChange(std::string_view line) const {
  const std::string_view shown = drawnLine();
  const auto differ = std::mismatch(shown.begin(), shown.end(), line.begin(), line.end());
  const auto same = static_cast<std::size_t>(differ.first - shown.begin());
  return std::min(lineUnits::unitStartAt(line, same), lineUnits::unitStartAt(shown, same));
}

void LineScreen::begin(std::size_t column, std::string_view shownBefore) {
  const std::size_t lastEnd = shownBefore.rfind('\n');
  const std::string_view row =
      lastEnd == std::string_view::npos ? shownBefore : shownBefore.substr(lastEnd + 1);
  const std::size_t kept = row.size() <= prompt.size() ? row.size() : 0;
  forget({0, kept > 0 || width == 0 ? 0 : column % width, false});
  promptLength = kept;
  std::copy_n(row.begin(), promptLength, prompt.begin());
  cursor = laidAt("", 0).before;  // where the session's writing of the prompt left it
  cursorKnown = !cursor.pending;
  bottom = cursor.row;
}

void LineScreen::forget(Place start) {
  mark = {};
  origin = start;
  promptLength = 0;
  promptShown = true;
  drawnLength = 0;
  cursor = start;
  cursorAt = 0;
  cursorKnown = !start.pending;
  bottom = 0;
}

void LineScreen::show(std::string_view line, std::size_t at) {
  if (width == 0) {
    showAtEnd(line);
  } else {
    showAll(line, at);
  }
}

// With no width: the units that went, erased from the end, and those that came, written.
void LineScreen::showAtEnd(std::string_view line) {
  const std::string_view shown = drawnLine();
  std::size_t changed = promptShown ? firstChange(line) : 0;
  const auto same = static_cast<std::size_t>(
      std::mismatch(shown.begin(), shown.end(), line.begin(), line.end()).first - shown.begin());
  if (promptShown && same == shown.size() && lineUnits::isMarkAt(line, same)) {
    changed = same;  // marks typed after the last unit: the terminal joins them to it as they come
  }
  std::size_t end = shown.size();
  lineUnits::Shown unit;
  while (end > changed) {
    const std::size_t start = lineUnits::previousUnitStart(shown, end);
    lineUnits::show(shown, start, end, utf8, false, unit);
    for (const std::string_view step :
         {std::string_view("\b"), std::string_view(" "), std::string_view("\b")}) {
      for (std::size_t i = 0; i < unit.columns; ++i) {
        putBytes(step);
      }
    }
    end = start;
  }
  if (!promptShown) {
    putBytes(promptText());
  }
  std::size_t from = std::min(end, line.size());
  if (from == same && lineUnits::isMarkAt(line, from)) {
    from = lineUnits::nextUnitEnd(line, lineUnits::unitStartAt(line, from));
    putBytes(line.substr(same, from - same));
  }
  for (std::size_t i = from; i < line.size();) {
    const std::size_t next = lineUnits::nextUnitEnd(line, i);
    lineUnits::show(line, i, next, utf8, false, unit);
    putBytes({unit.bytes.data(), unit.length});
    i = next;
  }
  const std::size_t kept = std::min(line.size(), drawn.size());
  std::copy_n(line.begin(), kept, drawn.begin());
  drawnLength = kept;
  promptShown = true;
}

void LineScreen::showAll(std::string_view line, std::size_t at) {
  const std::size_t changed = promptShown ? firstChange(line) : 0;
  const Mark* const unchanged = promptShown ? markFor(changed) : nullptr;
  const Place oldEnd = promptShown ? laidAt(drawnLine(), drawnLength, nullptr, unchanged).before : origin;
  Laid goalBefore;
  const Laid goal =
      laidAt(line, at, &goalBefore, unchanged != nullptr && unchanged->offset <= at ? unchanged : nullptr);
  const std::size_t goalRow = goal.found ? goal.start.row : goal.before.row;
  const std::size_t top = topRow();
  std::size_t newTop = top;
  if (height > 0 && goalRow < top) {
    newTop = goalRow;
  } else if (height > 0 && goalRow >= top + height) {
    newTop = goalRow + 1 - height;
  }
  Laid previous;
  Laid first = laidAt(line, changed, &previous, unchanged);
  if (!promptShown) {
    walk(line, [&first](const Laid& unit) {
      first = unit;
      return false;
    });
    previous = Laid{};
  }
  // The first row written to: a wide unit's blank is on the row before its own.
  const std::size_t changedRow =
      (first.found && !first.blankBefore) || first.before.pending ? first.start.row : first.before.row;
  if (height > 0 && (newTop < top || changedRow < top)) {
    // Rows above the screen's top are gone: the screen shows again the rows the cursor's is in.
    moveTo({top, 0, false});
    putBytes("\x1b[J");
    cursor = {newTop, 0, false};
    if (newTop == 0 && !origin.pending) {
      moveTo(origin);
    }
    drawnLength = 0;
    promptShown = true;
    mark = {};
    const std::size_t written = writeFrom(line, Laid{}, newTop + height);
    std::copy_n(line.begin(), written, drawn.begin());
    drawnLength = written;
    bottom = newTop + height - 1;
    goTo(line, at);
    return;
  }
  std::size_t written = std::min(changed, line.size());
  if (!first.inPrompt) {
    mark = {true, first.from, first.before, previous};
  }
  if (first.found) {
    first = startWriting(first, previous);
    written = writeFrom(line, first, height > 0 ? newTop + height : noRow);
    clearTo(oldEnd);
  } else if (isBefore(first.before, oldEnd)) {
    moveTo(first.before.pending ? Place{first.before.row + 1, 0, false} : first.before);
    clearTo(oldEnd);
  }
  std::copy_n(line.begin(), written, drawn.begin());
  drawnLength = written;
  promptShown = true;
  goTo(line, at, &goal, &goalBefore);
}

// Puts the cursor where unit is written from, and gives the unit to write from: the one before,
// when the row after a pending wrap is not yet on the screen.
LineScreen::Laid LineScreen::startWriting(const Laid& unit, const Laid& previous) {
  if (!unit.before.pending) {
    moveTo(unit.before);
    return unit;
  }
  if (cursor.pending && cursor.row == unit.before.row) {
    return unit;  // the terminal wraps as the unit is written
  }
  if (unit.start.row <= bottom || !previous.found) {
    moveTo(unit.start);
    return unit;
  }
  moveTo(previous.before.pending ? previous.start : previous.before);
  return previous;
}

// From first on (the very first unit when first is none), the units whose rows are before
// stopRow.
std::size_t LineScreen::writeFrom(std::string_view line, const Laid& first, std::size_t stopRow) {
  std::size_t written = first.found && !first.inPrompt ? first.from : 0;
  const bool fromStart = !first.found;
  bool writing = fromStart;
  const Mark* const from = !fromStart && !first.inPrompt ? markFor(first.from) : nullptr;
  walk(
      line,
      [&](const Laid& unit) {
        if (!unit.found) {
          return false;
        }
        writing = writing || (unit.inPrompt == first.inPrompt && unit.from == first.from);
        if (!writing || (fromStart && unit.start.row < cursor.row)) {
          return true;  // above the screen's top
        }
        if (unit.columns > 0 && unit.start.row >= stopRow) {
          return false;
        }
        if (fromStart && unit.columns > 0 && isBefore(unit.before, cursor) && unit.start.row == cursor.row) {
          Laid within = unit;  // begins the top row: what is before it is off the screen
          within.blankBefore = false;
          within.before = cursor;
          writeUnit(line, within);
        } else {
          writeUnit(line, unit);
        }
        if (!unit.inPrompt) {
          written = unit.to;
        }
        return true;
      },
      from);
  return written;
}

void LineScreen::writeUnit(std::string_view line, const Laid& unit) {
  if (unit.blankBefore && !cursor.pending && cursor.row == unit.before.row &&
      cursor.column == unit.before.column) {
    putBytes(" ");  // the row's last column, which the wide unit does not fit
  }
  if (unit.inPrompt) {
    putBytes(promptText().substr(unit.from, unit.to - unit.from));
  } else {
    lineUnits::Shown shown;
    lineUnits::show(line, unit.from, unit.to, utf8, width == 1, shown);
    putBytes({shown.bytes.data(), shown.length});
  }
  cursor = unit.after;
  bottom = std::max(bottom, cursor.row);
  cursorKnown = false;
}

// Blanks what was shown from the cursor to oldEnd: within the row with blanks, else to the end
// of the screen.
void LineScreen::clearTo(Place oldEnd) {
  Place from = cursor;
  if (from.pending) {
    from = {from.row + 1, 0, false};
  }
  if (!isBefore(from, oldEnd)) {
    return;
  }
  moveTo(from);
  if (from.row == oldEnd.row && !oldEnd.pending) {
    for (std::size_t i = from.column; i < oldEnd.column; ++i) {
      putBytes(" ");
    }
    cursor.column = oldEnd.column;
  } else {
    putBytes(from.row == oldEnd.row ? "\x1b[K" : "\x1b[J");
  }
}

// The cursor to where the unit at at is shown, or past the line's end.
void LineScreen::goTo(std::string_view line, std::size_t at, const Laid* laid, const Laid* before) {
  Laid previous;
  const Laid unit = laid != nullptr ? *laid : laidAt(line, at, &previous, markFor(at));
  if (laid != nullptr && before != nullptr) {
    previous = *before;
  }
  const Place target = unit.found ? unit.start : unit.before;
  if (target.pending) {
    if (!(cursor.pending && cursor.row == target.row) && previous.found) {
      // The end of a line that fills its row: its last unit again leaves the wrap pending.
      moveTo(previous.start);
      Laid again = previous;
      again.blankBefore = false;
      writeUnit(line, again);
    }
  } else if (cursorKnown && !cursor.pending && target.row == cursor.row && target.column > cursor.column &&
             cursorAt < at) {
    // Within a row, the units again rather than a sequence.
    walk(
        line,
        [&](const Laid& each) {
          if (!each.found || (!each.inPrompt && each.from >= at)) {
            return false;
          }
          if (!each.inPrompt && each.from >= cursorAt) {
            writeUnit(line, each);
          }
          return true;
        },
        markFor(cursorAt));
    cursor = target;
  } else {
    moveTo(target);
  }
  cursorAt = at;
  cursorKnown = !cursor.pending;
}

void LineScreen::moveTo(Place to) {
  if (cursor.pending) {
    if (to.pending && to.row == cursor.row) {
      return;
    }
    putBytes("\r");
    cursor = {cursor.row, 0, false};
  }
  if (to.row < cursor.row) {
    putNumbered(cursor.row - to.row, 'A');
  } else if (to.row > cursor.row) {
    putNumbered(to.row - cursor.row, 'B');
  }
  if (to.column < cursor.column) {
    const std::size_t back = cursor.column - to.column;
    if (back <= mostBackspaces) {
      for (std::size_t i = 0; i < back; ++i) {
        putBytes("\b");
      }
    } else {
      putNumbered(back, 'D');
    }
  } else if (to.column > cursor.column) {
    putNumbered(to.column - cursor.column, 'C');
  }
  cursor = {to.row, to.column, false};
  cursorKnown = false;
}

void LineScreen::finish(std::string_view line, bool lineEnd) {
  if (width > 0) {
    showAll(line, line.size());  // the rows to its end, where the screen is too short for it
  }
  if (lineEnd) {
    putBytes("\n");
    forget({});
  } else {
    forget(width > 0 ? Place{0, cursor.column, cursor.pending} : Place{});
  }
}

void LineScreen::showAgain(std::string_view line, std::size_t at) {
  const std::size_t kept = promptLength;
  forget({});
  promptLength = kept;
  promptShown = false;
  show(line, at);
}

void LineScreen::reprint(std::string_view line, std::size_t at) {
  if (width > 0) {
    showAll(line, line.size());
  }
  putBytes("\n");
  showAgain(line, at);
}

void LineScreen::clearScreen(std::string_view line, std::size_t at) {
  if (width == 0) {
    reprint(line, at);
    return;
  }
  putBytes("\x1b[H\x1b[2J");
  const std::size_t kept = promptLength;
  forget({});
  promptLength = kept;
  promptShown = false;
  bottom = height > 0 ? height - 1 : 0;
  showAll(line, at);
}

void LineScreen::resize(std::size_t columns, std::size_t rows, std::string_view line, std::size_t at) {
  if (width == 0 || columns == 0) {
    useSize(columns, rows);
    putBytes("\n");
    showAgain(line, at);
    return;
  }
  // Where the cursor now is: terminals reflow the rows a line wrapped over to the new width.
  const bool startsAtPrompt = promptLength > 0 || !promptShown;
  width = std::min(columns, widestRow);
  height = std::min(rows, widestRow);
  mark = {};
  if (origin.pending || origin.column >= width) {
    origin = {};
  }
  const Laid now = laidAt(drawnLine(), std::min(cursorAt, drawnLength));
  const std::size_t row = now.found ? now.start.row : now.before.row;
  putBytes("\r");
  if (row > 0) {
    putNumbered(row, 'A');
  }
  if (!startsAtPrompt && origin.column > 0) {
    putNumbered(origin.column, 'C');
  }
  putBytes("\x1b[J");
  const std::size_t kept = promptLength;
  forget({0, startsAtPrompt ? 0 : origin.column, false});
  promptLength = kept;
  promptShown = false;
  showAll(line, at);
}

void LineScreen::putNumbered(std::size_t count, char final) {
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
  putBytes({sequence.data(), used});
}

void LineScreen::putBytes(std::string_view bytes) {
  const std::size_t fits = std::min(bytes.size(), out.size() - outLength);
  std::copy_n(bytes.begin(), fits, out.begin() + static_cast<std::ptrdiff_t>(outLength));
  outLength += fits;
}
