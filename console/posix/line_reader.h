// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "console/input/line_editor.h"
#include "console/posix/key_reader.h"
#include "console/posix/terminal_mode.h"

// Lines typed on the terminal while it is standard input, read and edited by the program: keys
// from the key reader into the line editor, each echoed as the editor says.
class LineReader {
 public:
  LineReader(TerminalMode& terminal, KeyReader& reader) noexcept : mode(terminal), keys(reader) {}

  // What the user's settings and the session's descriptors say, once the terminal is open.
  struct Settings {
    bool echoing = true;           // the user's settings show what is typed
    bool outputIsConsole = false;  // standard output shows on this terminal too
    bool dumbTerminal = false;     // TERM=dumb: no width, only end-of-line editing
  };
  void use(const Settings& settings, const termios& own) noexcept;
  // The terminal's size, asked again after a resize.
  void followWidth() noexcept;

  // A line read from standard input begins, and ends: its first line follows prompt.
  void beginRead(const char* prompt) noexcept;
  void endRead() noexcept { linePrompt = nullptr; }
  // A key was read at the menu, and echoed in so many columns: a line read after it starts
  // there, where standard output is elsewhere.
  void afterKey(int echoedColumns) noexcept;

  // Keys until the line ends.
  LineEditor::Outcome readLine();
  [[nodiscard]] std::string_view line() const { return editor.line(); }

 private:
  void startLine();
  void showTypedLineAgain();
  void showResizedLine();

  TerminalMode& mode;
  KeyReader& keys;
  Settings given;
  LineEditor editor;
  const char* linePrompt = nullptr;  // while a read's first line is typed; shown with it again
  // End of file ended the last line after some text, and the same read goes on: the next line
  // starts where that text ends on the screen, not at a prompt.
  bool lineGoesOn = false;
  // What the terminal's row shows of our own echo since its last line end, where standard output
  // is elsewhere: the column a line read starts at.
  int echoColumn = 0;
};
