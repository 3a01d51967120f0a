// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/input/line_editor.h"
#include "support/models/model_terminal.h"
#include "support/models/shown_line.h"

// Lines typed at a terminal of a given width (0: unknown to the editor) after a prompt, every echo
// played on a model of that terminal, for the editor's tests and its fuzzer. The checks give
// what is wrong, "" when nothing is.
class TypedLine {
 public:
  TypedLine(std::size_t columns, std::string shownBefore, bool utf8 = true, std::size_t rows = 0)
      : width(columns == 0 ? unknownWidth : columns),
        height(columns == 0 ? 0 : rows),
        decodesUtf8(utf8),
        terminal(width, utf8, height) {
    editor.useUtf8(utf8);
    editor.useWidth(static_cast<int>(columns), static_cast<int>(height));
    startLine(std::move(shownBefore));
  }

  // A new line, the prompt written before it.
  void startLine(std::string shownBefore) {
    prompt = std::move(shownBefore);
    firstRow = terminal.at().row;  // the prompt's, which may take more than one
    terminal.play(prompt);
    editor.startLine(static_cast<int>(terminal.pendingWrap() ? 0 : terminal.at().column), prompt);
    justStarted = true;
  }

  // After a text handed over with no line end: the next line on a row of its own, as if a line
  // end had been written.
  void newRow() {
    terminal.play("\n");
    startLine("");
  }

  LineEditor::Outcome take(int key) {
    const bool shownAgain = key == EditingKeys{}.reprint || key == clearScreen;
    const std::size_t rowAfter = shownAgain ? firstRow + lastRow() + 1 : 0;
    const LineEditor::Outcome outcome = editor.take(key);
    justStarted = false;
    terminal.play(editor.echo());
    if (key == EditingKeys{}.reprint || (key == clearScreen && width == unknownWidth)) {
      firstRow = rowAfter;  // shown again on the rows after
    } else if (key == clearScreen && height == 0) {
      firstRow = terminal.top();
    } else if (height > 0 && outcome == LineEditor::Outcome::editing) {
      firstRow = lineTop();  // a line taller than the screen is shown from a row the cursor's is in
    }
    return outcome;
  }

  // The terminal's size changes to columns (not 0) and rows, as a terminal that reflows the rows
  // a line wrapped over: the editor's echo then plays on a new terminal of that size that shows
  // the rows before the line as they were, with the cursor at its place in the reflowed line.
  void resize(std::size_t columns, std::size_t rows) {
    ModelTerminal reflowed(columns, decodesUtf8, rows);
    for (std::size_t r = 0; r < firstRow; ++r) {
      reflowed.play("\n");
    }
    const std::size_t top = reflowed.at().row;
    reflowed.play(prompt + shown(editor.line()));
    width = columns;
    height = rows;
    const ModelTerminal::Place place = cursorPlace();
    const ModelTerminal::Place end = reflowed.at();
    const std::size_t up = end.row - std::min(end.row, top + place.row);
    reflowed.play("\r" + (up > 0 ? "\x1b[" + std::to_string(up) + "A" : std::string()) +
                  (place.column > 0 ? "\x1b[" + std::to_string(place.column) + "C" : std::string()));
    firstRow = top;
    terminal = reflowed;
    terminal.play(editor.resize(static_cast<int>(columns), static_cast<int>(rows)));
    justStarted = false;
    if (height > 0) {
      firstRow = lineTop();  // moves up stop at the screen's top
    }
  }

  // The rows on the screen from the prompt's first show exactly the prompt and the line (with a
  // height, the part of them on the screen, which may have moved up), and the cursor is where
  // the editor puts the next character.
  [[nodiscard]] std::string mismatch() const {
    const ModelTerminal::Place expected = cursorPlace();
    // A row filled to its last column: the next character goes on the next row.
    const bool wrapping = terminal.pendingWrap();
    const ModelTerminal::Place at{terminal.at().row + (wrapping ? 1 : 0),
                                  wrapping ? 0 : terminal.at().column};
    std::ostringstream out;
    if (at.row < expected.row || at.column != expected.column || at.row - expected.row != firstRow) {
      out << "the cursor is at row " << at.row << " column " << at.column << ", not row "
          << expected.row + firstRow << " column " << expected.column;
      return out.str();
    }
    const std::size_t lineTop = at.row - expected.row;  // where the line's first row now is
    const std::size_t from = std::max(lineTop, terminal.top());
    if (rowsFrom(terminal.rows(from)) != rowsFrom(freshRows(), from - lineTop)) {
      return "the screen shows\n" + joined(rowsFrom(terminal.rows(from))) + "for\n" +
             joined(rowsFrom(freshRows(), from - lineTop));
    }
    if (terminal.confused()) {
      return "the echo sent what terminals show differently";
    }
    return "";
  }

  // After Enter: the line stays shown, and the cursor begins the row after it.
  [[nodiscard]] std::string mismatchAfterLine() const {
    const std::vector<std::string> fresh = freshRows();
    const ModelTerminal::Place at = terminal.at();
    const std::size_t lines = lastRow() + 1;
    const bool placed = at.column == 0 && at.row >= lines && (height > 0 || at.row == firstRow + lines);
    const std::size_t lineTop = placed ? at.row - lines : 0;
    const std::size_t from = std::max(lineTop, terminal.top());
    if (!placed || rowsFrom(terminal.rows(from)) != rowsFrom(fresh, from - lineTop) || terminal.confused()) {
      std::ostringstream out;
      out << "after the line the cursor is at row " << at.row << " column " << at.column;
      return out.str();
    }
    return "";
  }

  LineEditor editor;

 private:
  // Wider than any line and prompt: the terminal the editor knows no width of never wraps.
  static constexpr std::size_t unknownWidth = 4 * LineEditor::room;

  static constexpr int clearScreen = 0x0C;

  // Where the line's first row is, as the terminal's cursor has it.
  [[nodiscard]] std::size_t lineTop() const {
    const bool wrapping = terminal.pendingWrap();
    const std::size_t row = terminal.at().row + (wrapping ? 1 : 0);
    const std::size_t expected = cursorPlace().row;
    return row >= expected ? row - expected : firstRow;
  }

  // Where the editor's cursor shows, counted from the prompt's first row: where the next
  // character goes.
  [[nodiscard]] ModelTerminal::Place cursorPlace() const {
    ModelTerminal upTo(width, decodesUtf8);
    const std::string before = shown(editor.line().substr(0, editor.cursor()));
    upTo.play(prompt + before);
    ModelTerminal::Place expected = upTo.at();
    if (upTo.pendingWrap()) {
      expected = {expected.row + 1, 0};
    }
    if (editor.cursor() < editor.line().size()) {
      const std::string rest = shown(editor.line()).substr(before.size());
      upTo.play(rest.substr(0, firstCharacter(rest)));
      expected = upTo.lastPut();
    }
    return expected;
  }

  [[nodiscard]] std::vector<std::string> freshRows() const {
    ModelTerminal fresh(width, decodesUtf8);
    fresh.play(prompt + shown(editor.line()));
    return fresh.rows(0);
  }

  // Rows from first on, as many as the screen shows, blank ones at the end left off.
  [[nodiscard]] std::vector<std::string> rowsFrom(const std::vector<std::string>& rows,
                                                  std::size_t first = 0) const {
    std::vector<std::string> kept;
    for (std::size_t r = first; r < rows.size() && (height == 0 || kept.size() < height); ++r) {
      kept.push_back(rows.at(r));
    }
    while (!kept.empty() && kept.back().empty()) {
      kept.pop_back();
    }
    return kept;
  }

  [[nodiscard]] std::string shown(std::string_view line) const {
    return shownLine::display(line, decodesUtf8, width == 1);
  }

  // The length of the first character of text, as the terminal reads it.
  [[nodiscard]] static std::size_t firstCharacter(std::string_view text) {
    return text.empty() ? 0 : shownLine::characters(text).front().length;
  }

  // The last row of the prompt and the line, counted from the first.
  [[nodiscard]] std::size_t lastRow() const {
    ModelTerminal fresh(width, decodesUtf8);
    fresh.play(prompt + shown(justStarted ? "" : editor.line()));  // a finished line is kept until a key
    return fresh.at().row;
  }

  static std::string joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) {
      all += "  [" + row + "]\n";
    }
    return all;
  }

  std::size_t width;
  std::size_t height;
  bool decodesUtf8;
  ModelTerminal terminal;
  std::string prompt;
  std::size_t firstRow = 0;
  bool justStarted = false;
};
