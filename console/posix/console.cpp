#include "console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console_device.h"
#include "output.h"

namespace {

enum Mode : std::sig_atomic_t { ownMode, keyMode };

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

// Room for the named signals and as many real-time ones as any platform has.
constexpr std::size_t mostGuarded = 128;

struct Guard {
  int signal = 0;
  struct sigaction previous {};
};

// State shared with the signal handlers. The handlers only read it; the session changes the mode
// and its flag together with every guarded signal blocked, so no handler sees one without the
// other.
int console = -1;
bool inputIsConsole = false;
termios ownSettings{};
termios keySettings{};
volatile std::sig_atomic_t activeMode = ownMode;
std::array<Guard, mostGuarded> guards{};
std::size_t guardCount = 0;
sigset_t guardedSet{};

// TCSANOW rather than TCSAFLUSH: keys typed ahead must not be thrown away.
bool applySettings(Mode mode) noexcept {
  return tcsetattr(console, TCSANOW, mode == keyMode ? &keySettings : &ownSettings) == 0;
}

void onSignal(int signal);

void installHandler(int signal) noexcept {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = guardedSet;   // while one handler runs, every other guarded signal waits
  action.sa_flags = SA_RESTART;  // a line read from standard input goes on after a stop
  sigaction(signal, &action, nullptr);
}

// Async-signal-safe throughout: tcsetattr, sigaction, raise and sigprocmask only. The terminal
// gets its own settings, then the signal takes the action it had before the session: the end of
// the process, or a stop. If the process is still here after that (continued after a stop), the
// active mode comes back and the guard with it.
void onSignal(int signal) {
  const int savedErrno = errno;
  if (activeMode == keyMode) {
    applySettings(ownMode);
  }
  std::size_t index = 0;
  while (index + 1 < guardCount && guards[index].signal != signal) {
    ++index;
  }
  sigaction(signal, &guards[index].previous, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the signal acts here, while the others still wait
  installHandler(signal);
  if (activeMode == keyMode) {
    applySettings(keyMode);
  }
  errno = savedErrno;
}

// Changes the mode and its flag with the guarded signals held back, after flushing output, so
// that no write can fail half-way through the change.
bool switchTo(Mode mode) noexcept {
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

// Whether the descriptor is the controlling terminal: only there does asking for its foreground
// process group succeed. (The device behind /dev/tty has a number of its own, so the two cannot
// be compared.)
bool isConsole(int descriptor) noexcept { return isatty(descriptor) == 1 && tcgetpgrp(descriptor) != -1; }

// Takes the signal into the guarded set, once, unless it was ignored at the start (it then stays
// ignored) or is none the process may catch here.
void guard(int signal) noexcept {
  struct sigaction previous {};
  if (guardCount == guards.size() || sigismember(&guardedSet, signal) == 1 ||
      sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
    return;
  }
  guards.at(guardCount++) = {signal, previous};
  sigaddset(&guardedSet, signal);
}

// A run that ends by exit, as when the reader of standard output has gone, leaves the terminal
// with its own settings too.
void restoreAtExit() {
  if (console >= 0 && activeMode == keyMode) {
    applySettings(ownMode);
  }
}

termios keySettingsFrom(const termios& own) noexcept {
  termios keys = own;
  // IEXTEN too: on the BSDs and macOS, Ctrl-V (LNEXT) and Ctrl-O (DISCARD) act even without
  // ICANON.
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

int consoleDescriptor() noexcept { return console; }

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
  activeMode = ownMode;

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

ConsoleSession::~ConsoleSession() {
  if (console < 0) {
    return;
  }
  switchTo(ownMode);
  for (std::size_t i = 0; i < guardCount; ++i) {
    sigaction(guards.at(i).signal, &guards.at(i).previous, nullptr);
  }
  guardCount = 0;
  close(console);
  console = -1;
}

bool holdKeyMode() noexcept { return switchTo(keyMode); }

ConsoleLineMode::ConsoleLineMode() noexcept : switched(console >= 0 && inputIsConsole) {
  if (switched) {
    switchTo(ownMode);
  }
}

ConsoleLineMode::~ConsoleLineMode() {
  if (switched) {
    switchTo(keyMode);
  }
}

bool writeAll(int descriptor, const char* text, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = write(descriptor, text, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}
