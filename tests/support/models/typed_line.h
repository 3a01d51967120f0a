// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "console/input/line_editor.h"
#include "support/models/model_terminal.h"
#include "support/models/shown_line.h"

// Lines typed at a terminal of a given width (0: unknown to the editor) after a prompt, every echo
// played on a model of that terminal, for the editor's tests and its fuzzer. The checks give
// what is wrong, "" when nothing is.
class TypedLine {
 public:
  TypedLine(std::size_t columns, std::string shownBefore, bool utf8 = true)
      : width(columns == 0 ? unknownWidth : columns), decodesUtf8(utf8), terminal(width, utf8) {
    editor.useUtf8(utf8);
    editor.useWidth(static_cast<int>(columns));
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
    const std::size_t rowAfter = firstRow + lastRow() + 1;
    const LineEditor::Outcome outcome = editor.take(key);
    justStarted = false;
    terminal.play(editor.echo());
    if (key == EditingKeys{}.reprint) {
      firstRow = rowAfter;  // shown again on the rows after
    }
    return outcome;
  }

  // The rows from the prompt's first show exactly the prompt and the line, and the cursor is
  // where the editor puts the next character.
  [[nodiscard]] std::string mismatch() const {
    ModelTerminal fresh(width, decodesUtf8);
    fresh.play(prompt + shown(editor.line()));
    if (terminal.rows(firstRow) != fresh.rows(0)) {
      return "the screen shows\n" + joined(terminal.rows(firstRow)) + "for\n" + joined(fresh.rows(0));
    }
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
    // A row filled to its last column: the next character goes on the next row.
    const bool wrapping = terminal.pendingWrap();
    const ModelTerminal::Place at{terminal.at().row - firstRow + (wrapping ? 1 : 0),
                                  wrapping ? 0 : terminal.at().column};
    if (!(at == expected)) {
      std::ostringstream out;
      out << "the cursor is at row " << at.row << " column " << at.column << ", not row " << expected.row
          << " column " << expected.column;
      return out.str();
    }
    if (terminal.confused()) {
      return "the echo sent what terminals show differently";
    }
    return "";
  }

  // After Enter: the line stays shown, and the cursor begins the row after it.
  [[nodiscard]] std::string mismatchAfterLine() const {
    ModelTerminal fresh(width, decodesUtf8);
    fresh.play(prompt + shown(editor.line()));
    const ModelTerminal::Place next{firstRow + lastRow() + 1, 0};
    if (terminal.rows(firstRow) != fresh.rows(0) || !(terminal.at() == next) || terminal.confused()) {
      std::ostringstream out;
      out << "after the line the cursor is at row " << terminal.at().row << " column "
          << terminal.at().column;
      return out.str();
    }
    return "";
  }

  LineEditor editor;

 private:
  // Wider than any line and prompt: the terminal the editor knows no width of never wraps.
  static constexpr std::size_t unknownWidth = 4 * LineEditor::room;

  [[nodiscard]] std::string shown(std::string_view line) const {
    return shownLine::display(line, decodesUtf8);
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
  bool decodesUtf8;
  ModelTerminal terminal;
  std::string prompt;
  std::size_t firstRow = 0;
  bool justStarted = false;
};
