// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// What the Windows console's pieces need of one another. The ConsoleSession (console.cpp) opens
// the console's own input and output once, whatever standard input and output are; both are
// INVALID_HANDLE_VALUE when the process has no console, or no session.
HANDLE consoleInput() noexcept;
HANDLE consoleOutput() noexcept;

// Puts the console in key mode, if it is not in it yet. False when there is no console in this
// session, or its mode cannot be set.
bool holdKeyMode() noexcept;

// Brackets every write of the main thread to the console: the control handler, which gives the
// console its mode back and lets the process end, waits until the write is done; once it has
// begun, the main thread writes nothing more and waits for the end.
class ConsoleWrite {
 public:
  ConsoleWrite() noexcept;
  ~ConsoleWrite();
  ConsoleWrite(const ConsoleWrite&) = delete;
  ConsoleWrite& operator=(const ConsoleWrite&) = delete;
  ConsoleWrite(ConsoleWrite&&) = delete;
  ConsoleWrite& operator=(ConsoleWrite&&) = delete;
};

// After a line read that the console cut short (Ctrl-C or Ctrl-Break cancel it): when the control
// handler is ending the process, waits for that; otherwise returns, and the read is tried again.
void awaitControlEvent() noexcept;

// Standard input by way of the console's wide calls (console_lines.cpp), set up and ended by the
// ConsoleSession.
void readConsoleLines() noexcept;
void stopReadingConsoleLines() noexcept;
