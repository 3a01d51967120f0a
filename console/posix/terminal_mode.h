// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <csignal>

// The controlling terminal, opened for the session, and its mode: the terminal's own settings
// (canonical mode, as the session found them) or key mode (raw: key_mode_settings.h). The mode
// the program wants and the settings the terminal has are kept apart: after a continue in the
// background the two differ until the process is in the foreground again. Both are read by the
// signal handlers, and changed only with the guarded signals blocked.
class TerminalMode {
 public:
  enum Mode : std::sig_atomic_t { ownMode, keyMode };

  // Opens the controlling terminal above the standard descriptors; false when there is none.
  bool open() noexcept;
  // Gives the terminal its own settings back, then closes it.
  void close() noexcept;
  [[nodiscard]] bool isOpen() const noexcept { return console >= 0; }
  [[nodiscard]] int descriptor() const noexcept { return console; }
  [[nodiscard]] const termios& ownSettings() const noexcept { return own; }

  // The signals that a change of mode holds back: the guarded ones, once they are known.
  void holdBackDuringChanges(const sigset_t& guarded) noexcept { held = &guarded; }

  // Key mode; false when the terminal took no change. From the background, it first waits,
  // stopped as the shell expects, for the foreground. close() gives the terminal its own settings.
  bool enterKeyMode() noexcept { return switchTo(keyMode); }
  // Continued in the background and read again: key mode is wanted, the terminal has its own.
  [[nodiscard]] bool keyModeAwaited() const noexcept { return activeMode != appliedMode; }
  [[nodiscard]] bool inKeyMode() const noexcept { return appliedMode == keyMode; }

  // The columns of a row, and the rows of the screen, or 0 when unknown.
  [[nodiscard]] int columns() const noexcept;
  [[nodiscard]] int rows() const noexcept;

  // For the signal handlers, async-signal-safe: the terminal's own settings before the signal
  // acts, and key mode again once the process goes on in the foreground.
  void restoreForSignal() noexcept;
  void resumeAfterSignal() noexcept;

 private:
  bool switchTo(Mode mode) noexcept;
  bool apply(Mode mode) const noexcept;
  [[nodiscard]] bool inForeground() const noexcept;
  [[nodiscard]] bool inBackground() const noexcept;
  static void restoreAtExit();

  int console = -1;
  termios own{};
  termios keys{};
  const sigset_t* held = nullptr;
  volatile std::sig_atomic_t activeMode = ownMode;
  volatile std::sig_atomic_t appliedMode = ownMode;
};
