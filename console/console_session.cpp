// SPDX-License-Identifier: MIT
// What the menu and the line reads call of the session, the same on every platform: each reaches
// the session of the run, if there is one.
#include "console/console_session.h"

#include "console/output/output.h"

namespace {

std::optional<int> readKeyFromSession(bool withEcho) {
  ConsoleSession* const session = ConsoleSession::current();
  if (session == nullptr) {
    flushOutput();
    return std::nullopt;
  }
  return session->readKey(withEcho);
}

}  // namespace

std::optional<int> readKeyWithEcho() { return readKeyFromSession(true); }

std::optional<int> readKeyWithoutEcho() { return readKeyFromSession(false); }

ConsoleLineRead::ConsoleLineRead(const char* prompt) noexcept {
  if (ConsoleSession* const session = ConsoleSession::current()) {
    session->beginLineRead(prompt);
  }
}

ConsoleLineRead::~ConsoleLineRead() {
  if (ConsoleSession* const session = ConsoleSession::current()) {
    session->endLineRead();
  }
}
