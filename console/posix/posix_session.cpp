// SPDX-License-Identifier: MIT
// The session of the run on a POSIX terminal: its part of the platform, kept in static storage.
#include "console/posix/posix_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "console/input/key_codes.h"
#include "console/never_destroyed.h"
#include "console/output/output.h"
#include "console/posix/key_mode_settings.h"
#include "text/character_width.h"
#include "text/utf8.h"

namespace {

NeverDestroyed<ConsoleSession::Platform> storage;
std::atomic<ConsoleSession*> running{nullptr};

// Whether the descriptor is the controlling terminal: only there does asking for its foreground
// process group succeed. (The device behind /dev/tty has a number of its own, so the two cannot
// be compared.) Any other terminal is a file like any other here.
bool isConsole(int descriptor) noexcept { return isatty(descriptor) == 1 && tcgetpgrp(descriptor) != -1; }

bool isDumb(const char* terminal) noexcept {
  return terminal != nullptr && std::strcmp(terminal, "dumb") == 0;
}

}  // namespace

ConsoleSession::ConsoleSession() noexcept : platform(storage.bringToLife(*this)) { running.store(this); }

ConsoleSession::~ConsoleSession() {
  running.store(nullptr);
  storage.end();
}

ConsoleSession* ConsoleSession::current() noexcept { return running.load(); }

bool ConsoleSession::hasConsole() const noexcept { return platform->hasConsole(); }

std::optional<int> ConsoleSession::readKey(bool withEcho) { return platform->readKey(withEcho); }

void ConsoleSession::beginLineRead(const char* prompt) noexcept { platform->beginLineRead(prompt); }

void ConsoleSession::endLineRead() noexcept { platform->endLineRead(); }

ConsoleSession::TypedLine ConsoleSession::readTypedLine() { return platform->readTypedLine(); }

bool ConsoleSession::dropRestOfTypedLine() noexcept { return platform->dropRestOfTypedLine(); }

ConsoleSession::Platform::Platform(ConsoleSession& owner) noexcept : typedInput(owner) {
  if (!mode.open()) {
    return;
  }
  const termios& own = mode.ownSettings();
  echoing = keyMode::echoesTyping(own);
  utf8Terminal = keyMode::takesUtf8(own);
  outputIsConsole = isConsole(STDOUT_FILENO);
  // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread
  lines.use({echoing, outputIsConsole, isDumb(std::getenv("TERM"))}, own);
  keys.readWithoutBlocking();
  guard.install();
  mode.holdBackDuringChanges(guard.guarded());
  if (isConsole(STDIN_FILENO)) {
    cinOwnBuffer = std::cin.rdbuf(&typedInput);
    mode.enterKeyMode();
  }
}

ConsoleSession::Platform::~Platform() {
  if (!mode.isOpen()) {
    return;
  }
  keys.flushEcho();
  if (cinOwnBuffer != nullptr) {
    std::cin.rdbuf(cinOwnBuffer);
  }
  mode.close();
  guard.remove();
}

std::optional<int> ConsoleSession::Platform::readKey(bool withEcho) {
  flushOutput();  // the prompt is on the screen before the wait
  if (!mode.enterKeyMode()) {
    return std::nullopt;
  }
  keys.decoder().useEscapeDelay(KeyDecoder::escapeDelayMs);
  KeyReader::Next next = keys.next();
  for (; next.kind != KeyReader::Next::Kind::key; next = keys.next()) {
    if (next.kind == KeyReader::Next::Kind::closed) {
      lines.afterKey(0);
      keys.flushEcho();
      return std::nullopt;
    }
    if (next.kind == KeyReader::Next::Kind::continued) {
      showPromptAgain();
    } else {
      lines.followWidth();
    }
  }
  const int code = next.code;
  int columns = 0;
  if (withEcho && echoing && key::isPrintable(code)) {
    const Utf8Bytes shown = encodeUtf8(static_cast<char32_t>(code));
    keys.echo({shown.bytes.data(), shown.length});
    columns = characterWidth(static_cast<char32_t>(code));  // a wide character takes two
  } else if (withEcho && echoing && key::isRawByte(code)) {
    const char shown = key::shownRawByte(key::rawByteOf(code), utf8Terminal);
    keys.echo({&shown, 1});
    columns = 1;
  }
  lines.afterKey(columns);
  keys.flushEcho();
  return code;
}

// After a continue, from the start of the row, the prompt again when standard output shows it
// here too. Nothing goes to standard output.
void ConsoleSession::Platform::showPromptAgain() {
  if (outputIsConsole) {
    keys.write("\r");
    keys.write(lastRowShown());
  }
}

ConsoleSession::TypedLine ConsoleSession::Platform::readTypedLine() {
  const LineEditor::Outcome outcome = lines.readLine();
  if (outcome == LineEditor::Outcome::endOfInput) {
    return {{}, false, true};
  }
  return {lines.line(), outcome == LineEditor::Outcome::line, false};
}

bool ConsoleSession::Platform::dropRestOfTypedLine() noexcept {
  if (std::cin.rdbuf() != &typedInput) {
    return false;
  }
  typedInput.dropRestOfLine();
  return true;
}
