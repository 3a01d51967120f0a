// SPDX-License-Identifier: MIT
// Loaded into the program (LD_PRELOAD) by the test of the terminal's mode changes: before each
// change of the terminal's settings it notes on standard error whether the signals that restore
// the terminal (those not ignored) were all blocked, as they must be so that no handler sees the
// settings and the program's note of them disagree.
//
// It can also make the terminal fail as a hung-up or troubled one does: PROBE_FAIL_TCSETATTR=n
// fails the nth change (from 1) with EIO, and PROBE_NO_FOREGROUND=1 fails every tcgetpgrp with
// ENOTTY, as once the terminal has hung up.
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

namespace {

using SetAttributes = int (*)(int, int, const termios*);
using ForegroundOf = pid_t (*)(int);

long numberFrom(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once a call, no threads
  return value != nullptr ? std::strtol(value, nullptr, 10) : 0;
}

void note(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" int tcsetattr(int descriptor, int when, const termios* settings) {
  static const auto real =
      reinterpret_cast<SetAttributes>(dlsym(RTLD_NEXT, "tcsetattr"));  // NOLINT(*-reinterpret-cast)
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  bool all = true;
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGSEGV, SIGABRT}) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    const bool ignored = action.sa_handler == SIG_IGN;  // then it needs no guard
    all = all && (ignored || sigismember(&blocked, signal) == 1);
  }
  note(all ? "mode change: signals blocked\n" : "mode change: a signal not blocked\n");
  static long changes = 0;
  if (++changes == numberFrom("PROBE_FAIL_TCSETATTR")) {
    errno = EIO;
    return -1;
  }
  return real(descriptor, when, settings);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library names them its own way
extern "C" pid_t tcgetpgrp(int descriptor) {
  static const auto real =
      reinterpret_cast<ForegroundOf>(dlsym(RTLD_NEXT, "tcgetpgrp"));  // NOLINT(*-reinterpret-cast)
  if (numberFrom("PROBE_NO_FOREGROUND") == 1) {
    errno = ENOTTY;
    return -1;
  }
  return real(descriptor);
}
