// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "console.h"
#include "output.h"

namespace {

// Every signal whose default action ends the process, and Ctrl-Z's stop: each first gives the
// terminal its own settings back. Beyond these, those the platform may not have, and the
// real-time signals, whose range is known only at run time.
constexpr std::array namedSignals{
    SIGINT,    SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT, SIGTSTP,
#ifdef SIGVTALRM
    SIGVTALRM,
#endif
#ifdef SIGPROF
    SIGPROF,
#endif
#ifdef SIGXCPU
    SIGXCPU,
#endif
#ifdef SIGXFSZ
    SIGXFSZ,
#endif
#ifdef SIGSYS
    SIGSYS,
#endif
#ifdef SIGTRAP
    SIGTRAP,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGIO
    SIGIO,  // often SIGPOLL itself, and then guarded once
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// The handlers' way to the session. Lock-free, so a handler may read it.
std::atomic<ConsoleSession*> activeSession{nullptr};
static_assert(std::atomic<ConsoleSession*>::is_always_lock_free);

// Whether the descriptor is the controlling terminal: only there does asking for its foreground
// process group succeed. (The device behind /dev/tty has a number of its own, so the two cannot
// be compared.) Any other terminal is a file like any other here.
bool isConsole(int descriptor) noexcept { return isatty(descriptor) == 1 && tcgetpgrp(descriptor) != -1; }

termios keySettingsFrom(const termios& own) noexcept {
  termios keys = own;
  // IEXTEN too: on the BSDs and macOS, Ctrl-V (LNEXT) and Ctrl-O (DISCARD) act even without
  // ICANON. ISIG stays.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Enter reads as 13, and Ctrl-S and Ctrl-Q are keys like any other.
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  // One byte at a time: what follows a key may be a line typed for standard input.
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // Ctrl-Y (a stop when the key is read) and Ctrl-T (a status line), where there are such, are
  // keys too; Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals.
#ifdef _POSIX_VDISABLE
#ifdef VDSUSP
  keys.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
#ifdef VSTATUS
  keys.c_cc[VSTATUS] = _POSIX_VDISABLE;
#endif
#endif
  return keys;
}

// The user's own editing characters, as the line editor takes them.
EditingKeys editingKeysFrom(const termios& own) noexcept {
  const auto key = [&own](std::size_t which) {
    const cc_t character = own.c_cc[which];
    return character == _POSIX_VDISABLE ? EditingKeys::none : character;
  };
  return {key(VERASE), key(VKILL), key(VWERASE), key(VEOF)};
}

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

}  // namespace

ConsoleSession* ConsoleSession::current() noexcept { return activeSession.load(); }

ConsoleSession::ConsoleSession() noexcept {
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
  keySettings = keySettingsFrom(ownSettings);
  inputIsConsole = isConsole(STDIN_FILENO);
  outputIsConsole = isConsole(STDOUT_FILENO);
  editor.useKeys(editingKeysFrom(ownSettings));
  activeSession.store(this);
  guardSignals();
  if (inputIsConsole) {
    standardInput = std::cin.rdbuf(&lines);
    holdKeyMode();
  }
}

ConsoleSession::~ConsoleSession() {
  if (console < 0) {
    return;
  }
  if (standardInput != nullptr) {
    std::cin.rdbuf(standardInput);
  }
  switchTo(ownMode);
  for (std::size_t i = 0; i < guardCount; ++i) {
    sigaction(guards.at(i).signal, &guards.at(i).previous, nullptr);
  }
  guardCount = 0;
  activeSession.store(nullptr);
  close(console);
  console = -1;
}

// A run that ends by exit, as when the reader of standard output has gone, leaves the terminal
// with its own settings too: changed as switchTo does, but with nothing more written.
void ConsoleSession::restoreAtExit() {
  ConsoleSession* const session = activeSession.load();
  if (session == nullptr || session->activeMode != keyMode) {
    return;
  }
  sigset_t before;
  sigprocmask(SIG_BLOCK, &session->guardedSet, &before);
  if (session->applySettings(ownMode)) {
    session->activeMode = ownMode;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// TCSANOW rather than TCSAFLUSH: keys typed ahead must not be thrown away.
bool ConsoleSession::applySettings(Mode mode) const noexcept {
  return tcsetattr(console, TCSANOW, mode == keyMode ? &keySettings : &ownSettings) == 0;
}

bool ConsoleSession::holdKeyMode() noexcept { return switchTo(keyMode); }

// Changes the mode and its flag with the guarded signals held back, after flushing output, so
// that no write can fail half-way through the change and no handler sees one without the other.
bool ConsoleSession::switchTo(Mode mode) noexcept {
  if (console < 0) {
    return false;
  }
  if (activeMode == mode) {
    return true;
  }
  flushOutput();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &guardedSet, &before);
  const bool changed = applySettings(mode);
  if (changed) {
    activeMode = mode;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return changed;
}

void ConsoleSession::guardSignals() noexcept {
  sigemptyset(&guardedSet);
  guardCount = 0;
  for (const int signal : namedSignals) {
    guard(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    guard(signal);
  }
  // Installed only once the whole set is known: it is every handler's mask.
  for (std::size_t i = 0; i < guardCount; ++i) {
    installHandler(guards.at(i).signal);
  }
}

// Takes the signal into the guarded set, once, unless it was ignored at the start (it then stays
// ignored) or is none the process may catch here.
void ConsoleSession::guard(int signal) noexcept {
  struct sigaction previous {};
  if (guardCount == guards.size() || sigismember(&guardedSet, signal) == 1 ||
      sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
    return;
  }
  guards.at(guardCount++) = {signal, previous};
  sigaddset(&guardedSet, signal);
}

void ConsoleSession::installHandler(int signal) const noexcept {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = guardedSet;   // while one handler runs, every other guarded signal waits
  action.sa_flags = SA_RESTART;  // writes go on after a stop; the waits for keys see the signal
  sigaction(signal, &action, nullptr);
}

// Async-signal-safe throughout: tcsetattr, sigaction, raise and sigprocmask only. The terminal
// gets its own settings, then the signal takes the action it had before the session: the end of
// the process, or a stop. If the process is still here after that (continued after a stop), the
// guard comes back, then the active mode, with the signal blocked again so that a second one
// waits for this handler to end; the line being typed is shown again from the waiting loop.
void ConsoleSession::onSignal(int signal) {
  const int savedErrno = errno;
  ConsoleSession* const session = activeSession.load();
  if (session == nullptr) {
    errno = savedErrno;
    return;
  }
  if (session->activeMode == keyMode) {
    session->applySettings(ownMode);
  }
  std::size_t index = 0;
  while (index + 1 < session->guardCount && session->guards[index].signal != signal) {
    ++index;
  }
  sigaction(signal, &session->guards[index].previous, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the signal acts here, while the others still wait
  sigprocmask(SIG_BLOCK, &only, nullptr);
  session->installHandler(signal);
  if (session->activeMode == keyMode) {
    session->applySettings(keyMode);
  }
  session->continued = 1;
  errno = savedErrno;
}

ConsoleLineRead::ConsoleLineRead(const char* prompt) noexcept {
  if (ConsoleSession* const session = ConsoleSession::current()) {
    session->beginLineRead(prompt);
  }
}

ConsoleLineRead::~ConsoleLineRead() {
  if (ConsoleSession* const session = ConsoleSession::current()) {
    session->endLineRead();
  }
}
