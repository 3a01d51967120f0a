// SPDX-License-Identifier: MIT
// The guard of the signals that would end or stop the process with the terminal in key mode, and
// the note of a resize.
#include "console/posix/signal_guard.h"

#include <cerrno>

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

std::atomic<SignalGuard*> SignalGuard::active{nullptr};
static_assert(std::atomic<SignalGuard*>::is_always_lock_free);

void SignalGuard::install() noexcept {
  sigemptyset(&guardedSet);
  guardCount = 0;
  for (const int signal : namedSignals) {
    guard(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    guard(signal);
  }
  active.store(this);
  // Installed only once the whole set is known: it is every handler's mask.
  for (std::size_t i = 0; i < guardCount; ++i) {
    installHandler(guards.at(i).signal);
  }
  // A resize only sets a flag: the next wait for a key asks the terminal for its width.
  struct sigaction action {};
  action.sa_handler = onResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  followingResizes = sigaction(SIGWINCH, &action, &previousResize) == 0;
}

// Takes the signal into the guarded set, once, unless it was ignored at the start (it then stays
// ignored) or is none the process may catch here.
void SignalGuard::guard(int signal) noexcept {
  struct sigaction previous {};
  if (guardCount == guards.size() || sigismember(&guardedSet, signal) == 1 ||
      sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
    return;
  }
  guards.at(guardCount++) = {signal, previous};
  sigaddset(&guardedSet, signal);
}

void SignalGuard::installHandler(int signal) const noexcept {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = guardedSet;   // while one handler runs, every other guarded signal waits
  action.sa_flags = SA_RESTART;  // reads and writes go on after a stop; the waits for keys see it
  sigaction(signal, &action, nullptr);
}

void SignalGuard::remove() noexcept {
  for (std::size_t i = 0; i < guardCount; ++i) {
    sigaction(guards.at(i).signal, &guards.at(i).previous, nullptr);
  }
  guardCount = 0;
  if (followingResizes) {
    sigaction(SIGWINCH, &previousResize, nullptr);
    followingResizes = false;
  }
  active.store(nullptr);
}

void SignalGuard::onResize(int /*signal*/) {
  if (SignalGuard* const guard = active.load()) {
    guard->resized = 1;
  }
}

// Async-signal-safe throughout: tcsetattr, tcgetpgrp, getpgrp, sigaction, raise and sigprocmask
// only. The terminal gets its own settings, then the signal takes the action it had before the
// session: the end of the process, or a stop. If the process is still here after that (continued
// after a stop), the guard comes back, with the signal blocked again so that a second one waits
// for this handler to end; key mode comes back only in the foreground; the wait for keys shows
// the prompt and the line again.
void SignalGuard::onSignal(int signal) {
  const int savedErrno = errno;
  SignalGuard* const guard = active.load();
  if (guard == nullptr) {
    errno = savedErrno;
    return;
  }
  guard->mode.restoreForSignal();
  std::size_t index = 0;
  while (index + 1 < guard->guardCount && guard->guards[index].signal != signal) {
    ++index;
  }
  sigaction(signal, &guard->guards[index].previous, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the signal acts here, while the others still wait
  sigprocmask(SIG_BLOCK, &only, nullptr);
  guard->installHandler(signal);
  guard->mode.resumeAfterSignal();
  guard->continued = 1;
  errno = savedErrno;
}
