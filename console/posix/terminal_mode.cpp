// SPDX-License-Identifier: MIT
// The console, its own settings and key mode, and the width of its rows.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "console/output/output.h"
#include "console/posix/key_mode_settings.h"
#include "console/posix/posix_session.h"

namespace {

// Whether the descriptor is the controlling terminal: only there does asking for its foreground
// process group succeed. (The device behind /dev/tty has a number of its own, so the two cannot
// be compared.) Any other terminal is a file like any other here.
bool isConsole(int descriptor) noexcept { return isatty(descriptor) == 1 && tcgetpgrp(descriptor) != -1; }

// Opens the controlling terminal above the standard descriptors: opened on the lowest free one,
// it would stand in for a standard stream that was closed, and take its reads or writes.
int openConsole() noexcept {
  const int opened = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);  // NOLINT(*-vararg)
  if (opened < 0 || opened > STDERR_FILENO) {
    return opened;
  }
  const int moved = fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);  // NOLINT(*-vararg)
  close(opened);
  return moved;
}

// Reads that return at once when no byte waits, so that bytes already typed are taken without a
// wait before each. Only where select can watch the console for the bytes to come: this open of
// the device is the session's own, so nobody else's reads change.
bool readWithoutBlocking(int descriptor) noexcept {
  if (descriptor >= FD_SETSIZE) {
    return false;
  }
  const int flags = fcntl(descriptor, F_GETFL);                                // NOLINT(*-vararg)
  return flags != -1 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != -1;  // NOLINT(*-vararg)
}

bool isDumb(const char* terminal) noexcept {
  return terminal != nullptr && std::strcmp(terminal, "dumb") == 0;
}

}  // namespace

ConsoleSession::Platform::Platform(ConsoleSession& owner) noexcept : lines(owner) {
  const int opened = openConsole();
  if (opened < 0) {
    return;
  }
  if (tcgetattr(opened, &ownSettings) != 0) {
    close(opened);
    return;
  }
  console = opened;
  static const bool restoredAtExit = std::atexit(restoreAtExit) == 0;
  static_cast<void>(restoredAtExit);
  keySettings = keyMode::settingsFrom(ownSettings);
  echoing = keyMode::echoesTyping(ownSettings);
  utf8Terminal = keyMode::takesUtf8(ownSettings);
  editor.useUtf8(keyMode::takesUtf8(ownSettings));
  editor.useKeys(keyMode::editingKeysFrom(ownSettings));
  dumbTerminal = isDumb(std::getenv("TERM"));  // NOLINT(concurrency-mt-unsafe): read before any thread
  measureWidth();
  readsWithoutBlocking = readWithoutBlocking(console);
  inputIsConsole = isConsole(STDIN_FILENO);
  outputIsConsole = isConsole(STDOUT_FILENO);
  active.store(this);
  guardSignals();
  followResizes();
  if (inputIsConsole) {
    cinOwnBuffer = std::cin.rdbuf(&lines);
    enterKeyMode();
  }
}

ConsoleSession::Platform::~Platform() {
  if (console < 0) {
    return;
  }
  flushEcho();
  if (cinOwnBuffer != nullptr) {
    std::cin.rdbuf(cinOwnBuffer);
  }
  switchTo(ownMode);
  restoreSignals();
  active.store(nullptr);
  close(console);
  console = -1;
}

// A run that ends by exit, as when the reader of standard output has gone, leaves the terminal
// with its own settings too: changed as switchTo does, but with nothing more written.
void ConsoleSession::Platform::restoreAtExit() {
  Platform* const session = active.load();
  if (session == nullptr || session->appliedMode != keyMode) {
    return;
  }
  sigset_t before;
  sigprocmask(SIG_BLOCK, &session->guardedSet, &before);
  if (session->applySettings(ownMode)) {
    session->activeMode = ownMode;
    session->appliedMode = ownMode;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// TCSANOW rather than TCSAFLUSH: keys typed ahead must not be thrown away.
bool ConsoleSession::Platform::applySettings(Mode mode) const noexcept {
  return tcsetattr(console, TCSANOW, mode == keyMode ? &keySettings : &ownSettings) == 0;
}

bool ConsoleSession::Platform::inForeground() const noexcept { return tcgetpgrp(console) == getpgrp(); }

bool ConsoleSession::Platform::enterKeyMode() noexcept { return switchTo(keyMode); }

// Whether another process group has the terminal: the shell, or a job in the foreground.
bool ConsoleSession::Platform::inBackground() const noexcept {
  const pid_t foreground = tcgetpgrp(console);
  return foreground != -1 && foreground != getpgrp();
}

// Changes the mode and its flags with the guarded signals held back, after flushing output, so
// that no write can fail half-way through the change and no handler sees one without the other;
// the flag says key mode first, so that a handler meanwhile gives the terminal its own settings
// back whichever the change left. From the background, key mode first waits, stopped as the
// shell expects, for the foreground, whose continue applies it; the stop comes with nothing held
// back, so that a signal meanwhile (kill %1) ends the process.
bool ConsoleSession::Platform::switchTo(Mode mode) noexcept {
  if (console < 0) {
    return false;
  }
  if (activeMode == mode && appliedMode == mode) {
    return true;
  }
  flushOutput();
  while (mode == keyMode && inBackground() && sigismember(&guardedSet, SIGTTOU) == 1) {
    raise(SIGTTOU);
    if (activeMode == keyMode && appliedMode == keyMode) {
      return true;
    }
  }
  sigset_t before;
  sigprocmask(SIG_BLOCK, &guardedSet, &before);
  const std::sig_atomic_t wanted = activeMode;
  const std::sig_atomic_t had = appliedMode;
  activeMode = mode;
  if (mode == keyMode) {
    appliedMode = keyMode;
  }
  const bool changed = applySettings(mode);
  if (changed) {
    appliedMode = mode;
  } else {
    activeMode = wanted;
    appliedMode = had;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return changed;
}

// The columns of a row, or 0 when unknown or when the terminal moves no cursor (TERM=dumb).
void ConsoleSession::Platform::measureWidth() noexcept {
  winsize size{};
  int columns = 0;
  if (!dumbTerminal && ioctl(console, TIOCGWINSZ, &size) == 0) {  // NOLINT(*-vararg)
    columns = size.ws_col;
  }
  editor.useWidth(columns);
}
