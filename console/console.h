#pragma once

// The console the keys come from, and the one owner of its mode for the whole run.
//
// Key mode (no line editing, no echo, no flow control, every key passed on as it is typed) is
// entered at the first key read and then held, so that keys typed ahead are read in turn and
// never echoed or edited by the console itself. While standard input is the console, a line read
// from it has the console's own line mode for exactly the length of the read. Whichever way the
// process ends or stops, the console gets its own settings back first; on continuing after a
// stop, the mode that was active comes back.
//
// Output is flushed before every change of mode.

class ConsoleSession {
 public:
  // Opens the console and guards the ways the process can end. Without a console, key reads
  // report key::closed.
  ConsoleSession() noexcept;
  // Flushes standard output, then gives the console its own settings back.
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ConsoleSession(ConsoleSession&&) = delete;
  ConsoleSession& operator=(ConsoleSession&&) = delete;
};

// Puts the console in key mode, if it is not in it yet. False when there is no console in this
// session, or its mode cannot be set.
bool holdKeyMode() noexcept;

// Holds the console's own line mode while a line is read from standard input, when standard
// input is the console; key mode comes back at the end of the read.
class ConsoleLineMode {
 public:
  ConsoleLineMode() noexcept;
  ~ConsoleLineMode();
  ConsoleLineMode(const ConsoleLineMode&) = delete;
  ConsoleLineMode& operator=(const ConsoleLineMode&) = delete;
  ConsoleLineMode(ConsoleLineMode&&) = delete;
  ConsoleLineMode& operator=(ConsoleLineMode&&) = delete;

 private:
  bool switched = false;
};
