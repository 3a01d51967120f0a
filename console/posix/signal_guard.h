// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>

#include "console/posix/terminal_mode.h"

// The guard of the signals that would end or stop the process with the terminal in key mode:
// each first gives the terminal its own settings back, then takes the action it had before the
// session; after a stop, the guard and key mode (in the foreground) come back and the reader is
// told that the process was continued. A resize is only noted. Only one guard is installed at a
// time; its handlers reach it through a lock-free pointer.
class SignalGuard {
 public:
  explicit SignalGuard(TerminalMode& terminal) noexcept : mode(terminal) {}

  // Guards every signal that ends or stops the process, and follows resizes.
  void install() noexcept;
  // Gives every signal the action it had before.
  void remove() noexcept;

  // The guarded signals: what a change of mode, and a wait for a key, hold back.
  [[nodiscard]] const sigset_t& guarded() const noexcept { return guardedSet; }
  // Whether the process was continued after a stop, or the window resized, since the last ask;
  // with the guarded signals held back, so that none is missed.
  bool takeContinued() noexcept { return take(continued); }
  bool takeResized() noexcept { return take(resized); }

 private:
  static bool take(volatile std::sig_atomic_t& flag) noexcept {
    const bool was = flag != 0;
    flag = 0;
    return was;
  }
  void guard(int signal) noexcept;
  void installHandler(int signal) const noexcept;
  static void onSignal(int signal);
  static void onResize(int signal);

  static std::atomic<SignalGuard*> active;

  TerminalMode& mode;
  // The guarded signals, each with the action it had before the session.
  struct Guard {
    int signal = 0;
    struct sigaction previous {};
  };
  static constexpr std::size_t mostGuarded = 128;  // the named ones and every real-time one
  std::array<Guard, mostGuarded> guards{};
  std::size_t guardCount = 0;
  sigset_t guardedSet{};
  struct sigaction previousResize {};
  bool followingResizes = false;
  // Set by the handlers: the process goes on after a stop; the window was resized.
  volatile std::sig_atomic_t continued = 0;
  volatile std::sig_atomic_t resized = 0;
};
