#pragma once

#include <cstddef>

// The controlling terminal, opened on first use and kept for the whole run. -1 when the process
// has none.
int consoleDescriptor() noexcept;

// Holds the console in key mode for its lifetime: no line editing, no echo, carriage return
// passed through as it is (Enter reads as 13), one byte at a time. Signals still work: Ctrl-C,
// Ctrl-\ and Ctrl-Z act as usual, and whichever way the process ends or stops while in key mode,
// the terminal gets its own settings back first.
//
// Only one KeyMode may exist at a time; the signal handlers it installs share its state.
class KeyMode {
 public:
  explicit KeyMode(int descriptor) noexcept;
  ~KeyMode();
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;
  KeyMode(KeyMode&&) = delete;
  KeyMode& operator=(KeyMode&&) = delete;

  // False when the descriptor is no terminal, or its settings cannot be changed.
  [[nodiscard]] bool active() const noexcept { return entered; }

 private:
  bool entered = false;
};

// Writes all of text to the descriptor, retrying after interruptions. False if it cannot.
bool writeAll(int descriptor, const char* text, std::size_t length) noexcept;
