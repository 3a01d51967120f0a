// SPDX-License-Identifier: MIT
// Lines typed on the console while it is standard input, read from its key records and edited by
// the program, with the console's own editing habits (windows_line_editing.h), and handed on in
// UTF-8: a name typed is the same bytes as the same name read from a UTF-8 file, whatever the
// console's code page.

#include <iostream>
#include <string_view>

#include "console/input/key_codes.h"
#include "console/output/output.h"
#include "console/windows/windows_session.h"

// Keys until the line ends, each echoed as the editor says.
LineEditor::Outcome ConsoleSession::Platform::readLine() {
  flushOutput();  // the prompt is on the screen before the wait
  if (input == INVALID_HANDLE_VALUE || !inKeyMode) {
    return LineEditor::Outcome::endOfInput;
  }
  // The line starts where the console's cursor stands: after the prompt, or after the echo of
  // the command key when standard output goes elsewhere.
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  const int column = GetConsoleScreenBufferInfo(output, &screen) != 0 ? screen.dwCursorPosition.X : 0;
  editor.startLine(column, outputIsConsole ? lastRowShown() : std::string_view());
  for (;;) {
    const std::optional<int> key = nextKey(true);
    if (!key) {
      return LineEditor::Outcome::endOfInput;
    }
    const LineEditor::Outcome outcome = lineKeys.take(*key, [this](std::string_view bytes) { show(bytes); });
    if (outcome != LineEditor::Outcome::editing) {
      linePrompt = nullptr;  // a further line of the same read starts on a row of its own
      return outcome;
    }
  }
}

ConsoleSession::TypedLine ConsoleSession::Platform::readTypedLine() {
  const LineEditor::Outcome outcome = readLine();
  if (outcome == LineEditor::Outcome::endOfInput) {
    return {{}, false, true};
  }
  return {lineKeys.line(), outcome == LineEditor::Outcome::line, false};
}

bool ConsoleSession::Platform::dropRestOfTypedLine() noexcept {
  if (std::cin.rdbuf() != &lines) {
    return false;
  }
  lines.dropRestOfLine();
  return true;
}
