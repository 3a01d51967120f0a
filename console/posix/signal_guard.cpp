// SPDX-License-Identifier: MIT
// The guard of the signals that would end or stop the process with the terminal in key mode, and
// the note of a resize.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "console/posix/posix_session.h"

namespace {

// Every signal whose default action ends the process, and the stops: each first gives the
// terminal its own settings back. Beyond these, those the platform may not have, and the
// real-time signals, whose range is known only at run time.
constexpr std::array namedSignals{
    SIGINT,    SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
    SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL, SIGABRT, SIGTSTP, SIGTTIN, SIGTTOU,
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

}  // namespace

std::atomic<ConsoleSession::Platform*> ConsoleSession::Platform::active{nullptr};
static_assert(std::atomic<ConsoleSession::Platform*>::is_always_lock_free);

void ConsoleSession::Platform::guardSignals() noexcept {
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
void ConsoleSession::Platform::guard(int signal) noexcept {
  struct sigaction previous {};
  if (guardCount == guards.size() || sigismember(&guardedSet, signal) == 1 ||
      sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
    return;
  }
  guards.at(guardCount++) = {signal, previous};
  sigaddset(&guardedSet, signal);
}

void ConsoleSession::Platform::installHandler(int signal) const noexcept {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = guardedSet;   // while one handler runs, every other guarded signal waits
  action.sa_flags = SA_RESTART;  // reads and writes go on after a stop; the waits for keys see it
  sigaction(signal, &action, nullptr);
}

// A resize only sets a flag: the next key read asks the terminal for its width.
void ConsoleSession::Platform::followResizes() noexcept {
  struct sigaction action {};
  action.sa_handler = onResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  followingResizes = sigaction(SIGWINCH, &action, &previousResize) == 0;
}

void ConsoleSession::Platform::restoreSignals() noexcept {
  for (std::size_t i = 0; i < guardCount; ++i) {
    sigaction(guards.at(i).signal, &guards.at(i).previous, nullptr);
  }
  guardCount = 0;
  if (followingResizes) {
    sigaction(SIGWINCH, &previousResize, nullptr);
    followingResizes = false;
  }
}

void ConsoleSession::Platform::onResize(int /*signal*/) {
  if (Platform* const session = active.load()) {
    session->resized = 1;
  }
}

// Async-signal-safe throughout: tcsetattr, tcgetpgrp, getpgrp, sigaction, raise and sigprocmask
// only. The terminal gets its own settings, then the signal takes the action it had before the
// session: the end of the process, or a stop. If the process is still here after that (continued
// after a stop), the guard comes back, with the signal blocked again so that a second one waits
// for this handler to end; key mode comes back only in the foreground (in the background the
// terminal is the shell's, and the next read or mode change stops the process again, as the
// shell expects); the wait for keys shows the prompt and the line again.
void ConsoleSession::Platform::onSignal(int signal) {
  const int savedErrno = errno;
  Platform* const session = active.load();
  if (session == nullptr) {
    errno = savedErrno;
    return;
  }
  if (session->appliedMode == keyMode && session->applySettings(ownMode)) {
    session->appliedMode = ownMode;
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
  if (session->activeMode == keyMode && session->appliedMode != keyMode && session->inForeground() &&
      session->applySettings(keyMode)) {
    session->appliedMode = keyMode;
  }
  session->continued = 1;
  errno = savedErrno;
}
