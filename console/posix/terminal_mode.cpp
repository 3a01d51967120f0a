// SPDX-License-Identifier: MIT
// The controlling terminal, its own settings and key mode, and the width of its rows.
#include "console/posix/terminal_mode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "console/output/output.h"
#include "console/posix/key_mode_settings.h"

namespace {

// The terminal the exit restores: an exit from anywhere (the reader of standard output gone)
// leaves it with its own settings too. Lock-free, so that it is safe to read anywhere.
std::atomic<TerminalMode*> restoredAtExit{nullptr};

// Opens the controlling terminal above the standard descriptors: opened on the lowest free one,
// it would stand in for a standard stream that was closed, and take its reads or writes.
int openConsole() noexcept {
  const int opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);  // NOLINT(*-vararg)
  if (opened < 0 || opened > STDERR_FILENO) {
    return opened;
  }
  const int moved = fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);  // NOLINT(*-vararg)
  ::close(opened);
  return moved;
}

// Holds the given signals back for as long as it lives.
class HeldBack {
 public:
  explicit HeldBack(const sigset_t* signals) noexcept {
    sigemptyset(&before);
    if (signals != nullptr) {
      sigprocmask(SIG_BLOCK, signals, &before);
      holding = true;
    }
  }
  ~HeldBack() {
    if (holding) {
      sigprocmask(SIG_SETMASK, &before, nullptr);
    }
  }
  HeldBack(const HeldBack&) = delete;
  HeldBack& operator=(const HeldBack&) = delete;
  HeldBack(HeldBack&&) = delete;
  HeldBack& operator=(HeldBack&&) = delete;

 private:
  sigset_t before{};
  bool holding = false;
};

}  // namespace

bool TerminalMode::open() noexcept {
  const int opened = openConsole();
  if (opened < 0) {
    return false;
  }
  if (tcgetattr(opened, &own) != 0) {
    ::close(opened);
    return false;
  }
  console = opened;
  keys = keyMode::settingsFrom(own);
  static const bool restoring = std::atexit(restoreAtExit) == 0;
  static_cast<void>(restoring);
  restoredAtExit.store(this);
  return true;
}

void TerminalMode::close() noexcept {
  if (console < 0) {
    return;
  }
  switchTo(ownMode);
  restoredAtExit.store(nullptr);
  ::close(console);
  console = -1;
  held = nullptr;
}

// Changed as switchTo does, but with nothing more written.
void TerminalMode::restoreAtExit() {
  TerminalMode* const mode = restoredAtExit.load();
  if (mode == nullptr || mode->appliedMode != keyMode) {
    return;
  }
  const HeldBack heldBack(mode->held);
  if (mode->apply(ownMode)) {
    mode->activeMode = ownMode;
    mode->appliedMode = ownMode;
  }
}

// TCSANOW rather than TCSAFLUSH: keys typed ahead must not be thrown away.
bool TerminalMode::apply(Mode mode) const noexcept {
  return tcsetattr(console, TCSANOW, mode == keyMode ? &keys : &own) == 0;
}

bool TerminalMode::inForeground() const noexcept { return tcgetpgrp(console) == getpgrp(); }

// Whether another process group has the terminal: the shell, or a job in the foreground.
bool TerminalMode::inBackground() const noexcept {
  const pid_t foreground = tcgetpgrp(console);
  return foreground != -1 && foreground != getpgrp();
}

// Changes the mode and its flags with the guarded signals held back, after flushing output, so
// that no write can fail half-way through the change and no handler sees one without the other;
// the flag says key mode first, so that a handler meanwhile gives the terminal its own settings
// back whichever the change left. From the background, key mode first waits, stopped as the
// shell expects, for the foreground, whose continue applies it; the stop comes with nothing held
// back, so that a signal meanwhile (kill %1) ends the process.
bool TerminalMode::switchTo(Mode mode) noexcept {
  if (console < 0) {
    return false;
  }
  if (activeMode == mode && appliedMode == mode) {
    return true;
  }
  flushOutput();
  while (mode == keyMode && inBackground() && held != nullptr && sigismember(held, SIGTTOU) == 1) {
    raise(SIGTTOU);
    if (activeMode == keyMode && appliedMode == keyMode) {
      return true;
    }
  }
  const HeldBack heldBack(held);
  const std::sig_atomic_t wanted = activeMode;
  const std::sig_atomic_t had = appliedMode;
  activeMode = mode;
  if (mode == keyMode) {
    appliedMode = keyMode;
  }
  const bool changed = apply(mode);
  if (changed) {
    appliedMode = mode;
  } else {
    activeMode = wanted;
    appliedMode = had;
  }
  return changed;
}

int TerminalMode::columns() const noexcept {
  winsize size{};
  if (console < 0 || ioctl(console, TIOCGWINSZ, &size) != 0) {  // NOLINT(*-vararg)
    return 0;
  }
  return size.ws_col;
}

int TerminalMode::rows() const noexcept {
  winsize size{};
  if (console < 0 || ioctl(console, TIOCGWINSZ, &size) != 0) {  // NOLINT(*-vararg)
    return 0;
  }
  return size.ws_row;
}

void TerminalMode::restoreForSignal() noexcept {
  if (appliedMode == keyMode && apply(ownMode)) {
    appliedMode = ownMode;
  }
}

// Only in the foreground: in the background the terminal is the shell's, and the next read or
// mode change stops the process again, as the shell expects.
void TerminalMode::resumeAfterSignal() noexcept {
  if (activeMode == keyMode && appliedMode != keyMode && inForeground() && apply(keyMode)) {
    appliedMode = keyMode;
  }
}
