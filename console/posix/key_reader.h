// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/input/key_decoder.h"
#include "console/posix/signal_guard.h"
#include "console/posix/terminal_mode.h"

// Keys from the controlling terminal, one byte per read, through the key decoder; and the echo
// of what is typed, written to the terminal itself once it has no more keys waiting.
class KeyReader {
 public:
  KeyReader(TerminalMode& terminal, SignalGuard& signals) noexcept : mode(terminal), guard(signals) {}

  // Reads that return at once when no byte waits, where the terminal allows it.
  void readWithoutBlocking() noexcept;
  KeyDecoder& decoder() noexcept { return keys; }

  // What the terminal gives next: a key, or in its place word that the process was continued in
  // the foreground (the reader shows its prompt, or its line, again), that the window was resized
  // (the reader asks for the width again), or that the terminal is closed.
  struct Next {
    enum class Kind : std::uint8_t { key, continued, resized, closed };
    Kind kind = Kind::closed;
    int code = 0;
  };
  Next next();
  // Whether the window was resized since the last ask, outside a wait.
  bool takeResized() noexcept { return guard.takeResized(); }

  // Kept until the terminal has no byte waiting, or the read ends.
  void echo(std::string_view bytes);
  void flushEcho();
  // At once: everything, retrying after interruptions, and waiting while the terminal's output
  // is full; a terminal that takes nothing more is left at that.
  void write(std::string_view bytes) const noexcept;

 private:
  enum class Wait : std::uint8_t { byte, quiet, interrupted, continued, resized, closed };
  Wait waitForByte(bool briefly);
  // Hands out the keys given before reading on.
  void keep(const KeyDecoder::Keys& given) noexcept;

  TerminalMode& mode;
  SignalGuard& guard;
  bool nonBlocking = false;
  KeyDecoder keys;  // survives between reads: a byte that broke off one key may begin the next
  // What the last byte or wait completed, handed out one key at a time before reading on.
  KeyDecoder::Keys completed;
  std::size_t completedTaken = 0;
  std::array<char, 4096> pendingEcho{};
  std::size_t pendingEchoLength = 0;
};
