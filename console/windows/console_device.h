// SPDX-License-Identifier: MIT
#pragma once

#include "console_session.h"

// Brackets a write to the console by standard output (standard_output.cpp): the control handler,
// which gives the console its mode back and lets the process end, waits until the write is done.
class ConsoleWrite {
 public:
  ConsoleWrite() noexcept : session(ConsoleSession::current()) {
    if (session != nullptr) {
      session->beginWrite();
    }
  }
  ~ConsoleWrite() {
    if (session != nullptr) {
      session->endWrite();
    }
  }
  ConsoleWrite(const ConsoleWrite&) = delete;
  ConsoleWrite& operator=(const ConsoleWrite&) = delete;
  ConsoleWrite(ConsoleWrite&&) = delete;
  ConsoleWrite& operator=(ConsoleWrite&&) = delete;

 private:
  ConsoleSession* session;
};
