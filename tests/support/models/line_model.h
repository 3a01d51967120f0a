// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/input/key_codes.h"
#include "console/input/line_editor.h"
#include "support/models/shown_line.h"
#include "text/utf8.h"

// What the editor's keys make of a line, worked out apart from the editor on plain strings, for
// its tests and its fuzzer: the value the editor's line must have after every key. A unit is a
// character with the marks after it (shown_line.h); words are runs of non-blanks.
class LineModel {
 public:
  // With movesCursor false the cursor is put back at the end after every key, so each edit starts
  // from there.
  explicit LineModel(bool movesCursor) : moves(movesCursor) {}

  LineEditor::Outcome take(int key) {
    // A finished line is cleared only when the next key comes, so that line and at can still be
    // read after the key that ended it.
    if (finished) {
      newLine();
    }
    const bool typingBefore = typing;
    const bool killingBefore = killing;
    // Both flags are cleared before the key acts, and only typing or killing sets them again. Any
    // other key in between therefore ends a run.
    typing = false;
    killing = false;
    const LineEditor::Outcome outcome = act(key, typingBefore, killingBefore);
    if (!moves) {
      at = line.size();
    }
    return outcome;
  }

  std::string line;
  // A byte offset into line, not a count of characters.
  std::size_t at = 0;

 private:
  struct Step {
    std::string line;
    std::size_t at;
    std::size_t removed;
  };

  LineEditor::Outcome act(int key, bool typingBefore, bool killingBefore) {
    switch (key) {
      case 0x04:
        // On an empty line this key ends the input. Otherwise it hands over the text as Enter
        // does, but without adding it to the history.
        if (line.empty()) {
          newLine();
          return LineEditor::Outcome::endOfInput;
        }
        at = line.size();
        finished = true;
        return LineEditor::Outcome::text;
      case key::enter:
      case '\n':
        remember();
        at = line.size();
        finished = true;
        return LineEditor::Outcome::line;
      case 0x7F:
      case 0x08:
        edit(before(at), at, "", before(at));
        break;
      case key::del:
        edit(at, after(at), "", at);
        break;
      case 0x15:
        kill(0, at, killingBefore);
        break;
      case 0x0B:
        kill(at, line.size(), killingBefore);
        break;
      case 0x17:
      case key::alt(0x7F):
      case key::alt(0x08):
        kill(wordBefore(at), at, killingBefore);
        break;
      case key::alt('d'):
        kill(at, wordAfter(at), killingBefore);
        break;
      case 0x19:
        // When the killed text does not fit, edit() changes nothing and the cursor stays.
        edit(at, at, killed, at + killed.size());
        break;
      case 0x14:
        transpose();
        break;
      case 0x1F:
        // The line is restored before measure() reads it. Undoing records no step of its own, so
        // it cannot itself be undone.
        if (!steps.empty()) {
          line = steps.back().line;
          measure();
          at = steps.back().at;
          undoneBytes -= steps.back().removed;
          steps.pop_back();
        }
        break;
      case key::left:
      case 0x02:
        at = before(at);
        break;
      case key::right:
      case 0x06:
        at = after(at);
        break;
      case key::home:
      case 0x01:
        at = 0;
        break;
      case key::end:
      case 0x05:
        at = line.size();
        break;
      case key::wordLeft:
      case key::alt('b'):
        at = wordBefore(at);
        break;
      case key::wordRight:
      case key::alt('f'):
        at = wordAfter(at);
        break;
      case key::up:
        // browsing equal to history.size() means the line being typed; smaller values are history
        // entries, 0 the oldest.
        if (browsing > 0) {
          recall(browsing - 1);
        }
        break;
      case key::down:
        if (browsing < history.size()) {
          recall(browsing + 1);
        }
        break;
      case key::tab:
        type(" ", typingBefore);
        break;
      default:
        if (key::isPrintable(key)) {
          const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(key));
          type({bytes.bytes.data(), bytes.length}, typingBefore);
        } else if (key::isRawByte(key)) {
          type(std::string(1, static_cast<char>(key::rawByteOf(key))), typingBefore);
        }
        break;
    }
    return LineEditor::Outcome::editing;
  }

  // The history and the killed text outlive the line; undo steps and the saved typed line do not.
  void newLine() {
    finished = false;
    line.clear();
    measure();
    at = 0;
    browsing = history.size();
    typed.clear();
    steps.clear();
    undoneBytes = 0;
    typing = false;
    killing = false;
  }

  // The starts of the units of the line, and its length, after every change of it.
  // From a unit's start on: the bytes before it are as they were.
  void measure(std::size_t from = 0) {
    // Starts before from are kept. The rest, the old length among them, are found anew, and the
    // new length is put last.
    starts.erase(std::lower_bound(starts.begin(), starts.end(), from), starts.end());
    for (const shownLine::Character& c : shownLine::characters(std::string_view(line).substr(from))) {
      // A mark normally belongs to the unit before it; at the very start of the line there is
      // none, so it begins a unit itself.
      if ((c.start == 0 && from == 0) || !c.mark) {
        starts.push_back(from + c.start);
      }
    }
    starts.push_back(line.size());
  }
  // Strictly before position, or 0 at the start: with starts {0, 1, 3}, before(3) is 1 and
  // after(1) is 3.
  [[nodiscard]] std::size_t before(std::size_t position) const {
    const auto found = std::lower_bound(starts.begin(), starts.end(), position);
    return found == starts.begin() ? 0 : *(found - 1);
  }
  [[nodiscard]] std::size_t after(std::size_t position) const {
    const auto found = std::upper_bound(starts.begin(), starts.end(), position);
    return found == starts.end() ? line.size() : *found;
  }
  // Passes blanks first, then the word: in "ab cd " from 6 it goes back to 5 over the blank and
  // then to 3.
  [[nodiscard]] std::size_t wordBefore(std::size_t position) const {
    std::size_t i = position;
    while (i > 0 && line[before(i)] == ' ') {
      i = before(i);
    }
    while (i > 0 && line[before(i)] != ' ') {
      i = before(i);
    }
    return i;
  }
  [[nodiscard]] std::size_t wordAfter(std::size_t position) const {
    std::size_t i = position;
    while (i < line.size() && line[i] == ' ') {
      i = after(i);
    }
    while (i < line.size() && line[i] != ' ') {
      i = after(i);
    }
    return i;
  }

  void type(const std::string& bytes, bool typingBefore) {
    if (line.size() + bytes.size() > LineEditor::room) {
      // A refused key leaves the run of typing going, so the next one that fits still joins the
      // same undo step.
      typing = typingBefore;
      return;
    }
    // Keys typed in a row share one undo step: typing "abc" and undoing once removes all three.
    // The run breaks if the cursor is not where the last typed bytes ended.
    const bool joins = typingBefore && !steps.empty() && lastTypedEnd == at;
    if (!joins) {
      remember(0);
    }
    const bool atTheEnd = at == line.size();
    line.insert(at, bytes);
    at += bytes.size();
    // At the end of the line only the last unit can change, as when a mark joins it, so measuring
    // starts there. Elsewhere the whole line is measured.
    measure(atTheEnd && starts.size() > 1 ? starts.at(starts.size() - 2) : 0);
    lastTypedEnd = at;  // where the run's bytes end, wherever the cursor settles
    settle();
    typing = true;
  }

  bool edit(std::size_t from, std::size_t to, const std::string& with, std::size_t cursor) {
    if (line.size() - (to - from) + with.size() > LineEditor::room) {
      return false;
    }
    // An edit that changes nothing leaves no undo step.
    if (from == to && with.empty()) {
      return true;
    }
    remember(to - from);
    line.replace(from, to - from, with);
    measure();
    at = cursor;
    settle();
    return true;
  }

  void kill(std::size_t from, std::size_t to, bool killingBefore) {
    // A kill with nothing to take keeps the run, so the next kill still adds to the same text.
    if (from >= to) {
      killing = killingBefore;
      return;
    }
    if (!killingBefore) {
      killed.clear();
    }
    // Everything from from to to leaves the line, but only what still fits in the room is kept in
    // killed.
    const std::size_t taken = std::min(to - from, LineEditor::room - killed.size());
    // Text killed backwards goes in front, to keep its order: two word kills from the end of "ab
    // cd" take "cd", then "ab ", and leave "ab cd" in killed.
    if (to == at && from < at) {
      killed.insert(0, line.substr(to - taken, taken));
    } else {
      killed += line.substr(from, taken);
    }
    edit(from, to, "", from);
    killing = true;
  }

  void transpose() {
    // At the end the last two units change places: "abc" at 3 becomes "acb". Elsewhere it is the
    // units on either side of the cursor: at 1 it becomes "bac" with the cursor at 2.
    const std::size_t middle = at == line.size() ? before(at) : at;
    const std::size_t start = before(middle);
    const std::size_t end = after(middle);
    if (middle == 0 || middle == line.size() || start == middle) {
      return;
    }
    edit(start, end, line.substr(middle, end - middle) + line.substr(start, middle - start), end);
  }

  // The cursor goes on past a unit that an edit made across it.
  void settle() {
    // From the start of a unit, before and then after lead back to the same place; from inside one
    // they lead to its end.
    if (at > 0 && at < line.size()) {
      at = after(before(at));
    }
  }

  // The line as it was before an edit, for undo, within the editor's room for them.
  void remember(std::size_t removed) {
    // The oldest steps go first, until both their number and the bytes they removed leave room for
    // the new one.
    while (!steps.empty() &&
           (steps.size() == LineEditor::undoSteps || undoneBytes + removed > LineEditor::undoRoom)) {
      undoneBytes -= steps.front().removed;
      steps.erase(steps.begin());
    }
    steps.push_back({line, at, removed});
    undoneBytes += removed;
  }

  void recall(std::size_t index) {
    // Saved only on leaving the typed line, so that moving among older entries does not overwrite
    // it.
    if (browsing == history.size()) {
      typed = line;
    }
    browsing = index;
    // Replacing the line through edit() makes recalling an entry undoable like any other change.
    edit(0, line.size(), index == history.size() ? typed : history.at(index), 0);
    at = line.size();
  }

  void remember() {
    if (line.empty()) {
      return;
    }
    // The new line counts towards the room, so older entries give way to it. This relies on one
    // line fitting in historyRoom by itself.
    std::size_t used = line.size();
    for (const std::string& entry : history) {
      used += entry.size();
    }
    while (history.size() == LineEditor::historyLines || used > LineEditor::historyRoom) {
      used -= history.front().size();
      history.erase(history.begin());
    }
    history.push_back(line);
  }

  bool moves;
  // Never empty: the last value is the length of the line, which is 0 for an empty one.
  std::vector<std::size_t> starts{0};
  bool finished = false;
  bool typing = false;
  bool killing = false;
  std::size_t lastTypedEnd = 0;
  std::string killed;
  std::vector<Step> steps;
  std::size_t undoneBytes = 0;
  std::vector<std::string> history;
  std::size_t browsing = 0;
  std::string typed;
};
