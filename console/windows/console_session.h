// SPDX-License-Identifier: MIT
#pragma once

// The console session of the run, on the Windows console (console.cpp).
class ConsoleSession {
 public:
  // Opens the console and guards the ways the process can end. Without a console, key reads
  // report key::closed.
  ConsoleSession() noexcept;
  // Flushes standard output, then gives the console its own mode back.
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ConsoleSession(ConsoleSession&&) = delete;
  ConsoleSession& operator=(ConsoleSession&&) = delete;
};

// Holds the console's own line mode while a line is read from standard input, when standard
// input is the console (whose key records a paste queues as typing does); key mode comes back at
// the end of the read.
class ConsoleLineRead {
 public:
  explicit ConsoleLineRead(const char* prompt) noexcept;
  ~ConsoleLineRead();
  ConsoleLineRead(const ConsoleLineRead&) = delete;
  ConsoleLineRead& operator=(const ConsoleLineRead&) = delete;
  ConsoleLineRead(ConsoleLineRead&&) = delete;
  ConsoleLineRead& operator=(ConsoleLineRead&&) = delete;

 private:
  bool switched = false;
};
