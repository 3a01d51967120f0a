// SPDX-License-Identifier: MIT
// Lines typed on the terminal while it is standard input, read and edited by the program.
#include "console/posix/line_reader.h"

#include "console/input/line_units.h"
#include "console/output/output.h"
#include "console/posix/key_mode_settings.h"

void LineReader::use(const Settings& settings, const termios& own) noexcept {
  given = settings;
  editor.useUtf8(keyMode::takesUtf8(own));
  editor.useKeys(keyMode::editingKeysFrom(own));
  followWidth();
}

// 0 where it is unknown, or where the terminal moves no cursor (TERM=dumb).
void LineReader::followWidth() noexcept {
  editor.useWidth(given.dumbTerminal ? 0 : mode.columns(), given.dumbTerminal ? 0 : mode.rows());
}

void LineReader::beginRead(const char* prompt) noexcept {
  linePrompt = prompt;
  lineGoesOn = false;
}

void LineReader::afterKey(int echoedColumns) noexcept {
  lineGoesOn = false;
  echoColumn += echoedColumns;
}

// Where the line starts: after the prompt when standard output shows here, else after what the
// terminal itself shows of our echo on its row.
void LineReader::startLine() {
  if (keys.takeResized()) {
    followWidth();
  }
  if (lineGoesOn) {
    lineGoesOn = false;
    return;  // where the text ends, which the editor has followed
  }
  if (given.outputIsConsole) {
    const std::string_view prompt = linePrompt != nullptr ? linePrompt : "";
    editor.startLine(static_cast<int>(lineUnits::columnsOf(prompt, 0, prompt.size())), prompt);
  } else {
    editor.startLine(echoColumn, "");
  }
}

// Keys until the line ends, each echoed as the editor says.
LineEditor::Outcome LineReader::readLine() {
  flushOutput();  // the prompt is on the screen before the wait
  if (!mode.enterKeyMode()) {
    return LineEditor::Outcome::endOfInput;
  }
  keys.decoder().useEscapeDelay(KeyDecoder::lineEscapeDelayMs);
  startLine();
  for (;;) {
    const KeyReader::Next next = keys.next();
    switch (next.kind) {
      case KeyReader::Next::Kind::continued:
        showTypedLineAgain();
        continue;
      case KeyReader::Next::Kind::resized:
        showResizedLine();
        continue;
      case KeyReader::Next::Kind::closed:
        keys.flushEcho();
        return LineEditor::Outcome::endOfInput;
      case KeyReader::Next::Kind::key:
        break;
    }
    const LineEditor::Outcome outcome = editor.take(next.code);
    if (given.echoing) {
      keys.echo(editor.echo());
    }
    if (outcome != LineEditor::Outcome::editing) {
      keys.flushEcho();
      if (outcome == LineEditor::Outcome::line) {
        echoColumn = 0;
      }
      lineGoesOn = outcome == LineEditor::Outcome::text;
      linePrompt = nullptr;  // a further line of the same read starts on a row of its own
      return outcome;
    }
  }
}

// The terminal has reflowed the rows the line took: the prompt and the line again from its first
// row, at the new width.
void LineReader::showResizedLine() {
  const int columns = given.dumbTerminal ? 0 : mode.columns();
  const int rows = given.dumbTerminal ? 0 : mode.rows();
  const std::string_view shown = editor.resize(columns, rows);
  if (given.echoing) {
    keys.echo(shown);
  }
}

// After a continue, from the start of the row: the prompt and the line as the editor redraws
// them, or, when what is typed is not shown, the prompt alone where standard output shows here
// too. Nothing goes to standard output.
void LineReader::showTypedLineAgain() {
  keys.write("\r");
  if (given.echoing) {
    keys.write(editor.redraw());
  } else if (given.outputIsConsole && linePrompt != nullptr) {
    keys.write(linePrompt);
  }
}
