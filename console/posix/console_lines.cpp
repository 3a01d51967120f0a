// SPDX-License-Identifier: MIT
// Lines typed on the console while it is standard input, read and edited by the program.
#include <algorithm>
#include <cstring>

#include "console.h"
#include "key_codes.h"
#include "output.h"

void ConsoleSession::beginLineRead(const char* prompt) noexcept { linePrompt = prompt; }

void ConsoleSession::endLineRead() noexcept { linePrompt = nullptr; }

// Keys until the line ends, each echoed as the editor says.
LineEditor::Outcome ConsoleSession::readLine() {
  flushOutput();  // the prompt is on the screen before the wait
  if (!holdKeyMode()) {
    return LineEditor::Outcome::endOfInput;
  }
  typingLine = true;
  for (;;) {
    const int key = nextKey();
    if (key == key::closed) {
      typingLine = false;
      return LineEditor::Outcome::endOfInput;
    }
    const LineEditor::Outcome outcome = editor.take(key);
    write(editor.echo().data(), editor.echo().size());
    if (outcome != LineEditor::Outcome::editing) {
      typingLine = false;
      linePrompt = nullptr;  // a further line of the same read starts on a row of its own
      return outcome;
    }
  }
}

// After a stop: from the start of the row, the prompt when standard output shows it here too,
// and what has been typed. Nothing goes to standard output.
void ConsoleSession::showLineAgain() {
  if (!typingLine) {
    return;
  }
  write("\r", 1);
  if (outputIsConsole && linePrompt != nullptr) {
    write(linePrompt, std::strlen(linePrompt));
  }
  write(editor.line().data(), editor.line().size());
}

ConsoleLineBuffer::int_type ConsoleLineBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  const LineEditor::Outcome outcome = session.readLine();
  if (outcome == LineEditor::Outcome::endOfInput) {
    return traits_type::eof();
  }
  const std::string_view text = session.editor.line();
  char* const end = std::copy(text.begin(), text.end(), line.begin());
  std::size_t length = text.size();
  if (outcome == LineEditor::Outcome::line) {
    *end = '\n';
    ++length;
  }
  setg(line.data(), line.data(), line.data() + length);
  return traits_type::to_int_type(line.front());
}
