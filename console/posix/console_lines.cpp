// SPDX-License-Identifier: MIT
// Lines typed on the console while it is standard input, read and edited by the program.
#include <algorithm>
#include <iostream>
#include <string_view>

#include "console/input/key_codes.h"
#include "console/output/output.h"
#include "console/posix/posix_session.h"

namespace {

// The columns of a prompt: one for each character.
int columnsOf(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
  }));
}

}  // namespace

void ConsoleSession::Platform::beginLineRead(const char* prompt) noexcept {
  linePrompt = prompt;
  lineGoesOn = false;
}

void ConsoleSession::Platform::endLineRead() noexcept { linePrompt = nullptr; }

// Where the line starts: after the prompt when standard output shows here, else after what the
// console itself shows of our echo on its row.
void ConsoleSession::Platform::startLine() {
  if (resized != 0) {
    resized = 0;
    measureWidth();
  }
  if (lineGoesOn) {
    lineGoesOn = false;
    return;  // where the text ends, which the editor has followed
  }
  if (outputIsConsole) {
    const std::string_view prompt = linePrompt != nullptr ? linePrompt : "";
    editor.startLine(columnsOf(prompt), prompt);
  } else {
    editor.startLine(echoColumn, "");
  }
}

// Keys until the line ends, each echoed as the editor says.
LineEditor::Outcome ConsoleSession::Platform::readLine() {
  flushOutput();  // the prompt is on the screen before the wait
  if (!enterKeyMode()) {
    return LineEditor::Outcome::endOfInput;
  }
  decoder.useEscapeDelay(KeyDecoder::lineEscapeDelayMs);
  startLine();
  for (;;) {
    const Next next = nextKey();
    if (next.kind == Next::Kind::continued) {
      showTypedLineAgain();
      continue;
    }
    if (next.kind == Next::Kind::closed) {
      flushEcho();
      return LineEditor::Outcome::endOfInput;
    }
    const LineEditor::Outcome outcome = editor.take(next.code);
    if (echoing) {
      echo(editor.echo());
    }
    if (outcome != LineEditor::Outcome::editing) {
      flushEcho();
      if (outcome == LineEditor::Outcome::line) {
        echoColumn = 0;
      }
      lineGoesOn = outcome == LineEditor::Outcome::text;
      linePrompt = nullptr;  // a further line of the same read starts on a row of its own
      return outcome;
    }
  }
}

// After a continue, from the start of the row: the prompt and the line as the editor redraws
// them, or, when what is typed is not shown, the prompt alone where standard output shows here
// too. Nothing goes to standard output.
void ConsoleSession::Platform::showTypedLineAgain() {
  write("\r", 1);
  if (echoing) {
    const std::string_view shown = editor.redraw();
    write(shown.data(), shown.size());
  } else if (outputIsConsole && linePrompt != nullptr) {
    const std::string_view prompt(linePrompt);
    write(prompt.data(), prompt.size());
  }
}

ConsoleSession::TypedLine ConsoleSession::Platform::readTypedLine() {
  const LineEditor::Outcome outcome = readLine();
  if (outcome == LineEditor::Outcome::endOfInput) {
    return {{}, false, true};
  }
  return {editor.line(), outcome == LineEditor::Outcome::line, false};
}

bool ConsoleSession::Platform::dropRestOfTypedLine() noexcept {
  if (std::cin.rdbuf() != &lines) {
    return false;
  }
  lines.dropRestOfLine();
  return true;
}
