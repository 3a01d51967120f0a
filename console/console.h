// SPDX-License-Identifier: MIT
#pragma once

// The console the keys come from, and the one owner of its mode for the whole run.
//
// Key mode (no line editing, no echo, no flow control, every key passed on as it is typed) is
// held for the whole run: from the start while standard input is the console, else from the
// first key read. Keys typed ahead are then read in turn and never echoed or edited by the
// console itself. While standard input is the console, its lines are read and edited by the
// program (console/input/line_editor.h) through a stream buffer of its own set on std::cin, so
// that keys and lines are taken in exactly the order they were typed, a paste as typing. Whichever
// way the process ends or stops, the console gets its own settings back first; on continuing
// after a stop in the foreground, key mode comes back, and the prompt, or the line being typed,
// is shown again (from the background, the next read stops the process again, as the shell
// expects). The user's own settings stand: no echo with echo off, bytes as characters of their
// own on a terminal that is not UTF-8, their own editing characters.
//
// The platform's header declares ConsoleSession, opened in main for the whole run; the key reads
// (keys.h) and the bracket of a line read below reach it the same way on every platform
// (console_session_calls.cpp).
#include "console_session.h"

// Brackets one read of standard input (line_input.cpp): its first line follows prompt on the
// screen.
class ConsoleLineRead {
 public:
  explicit ConsoleLineRead(const char* prompt) noexcept;
  ~ConsoleLineRead();
  ConsoleLineRead(const ConsoleLineRead&) = delete;
  ConsoleLineRead& operator=(const ConsoleLineRead&) = delete;
  ConsoleLineRead(ConsoleLineRead&&) = delete;
  ConsoleLineRead& operator=(ConsoleLineRead&&) = delete;
};
