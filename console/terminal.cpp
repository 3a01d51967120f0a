#include "terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

// State shared with the signal handlers, set before they are installed.
int console = -1;
termios userMode{};
termios keyMode{};
volatile std::sig_atomic_t inKeyMode = 0;

// The signals that end or stop the process while it waits for a key.
constexpr std::array<int, 5> guardedSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
std::array<struct sigaction, guardedSignals.size()> previousActions{};
std::array<bool, guardedSignals.size()> guarded{};

void restoreUserMode() noexcept {
  if (inKeyMode != 0) {
    tcsetattr(console, TCSANOW, &userMode);
  }
}

void leaveAtExit() {
  restoreUserMode();
  inKeyMode = 0;
}

void onSignal(int signal);

void installHandler(std::size_t index) noexcept {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // interrupt the read, which then looks again
  sigaction(guardedSignals.at(index), &action, nullptr);
}

std::size_t indexOf(int signal) noexcept {
  std::size_t index = 0;
  while (index < guardedSignals.size() && guardedSignals.at(index) != signal) {
    ++index;
  }
  return index;
}

// Async-signal-safe throughout: tcsetattr, sigaction, sigprocmask and raise only.
void onSignal(int signal) {
  const int savedErrno = errno;
  restoreUserMode();
  const std::size_t index = indexOf(signal);
  sigaction(signal, &previousActions.at(index), nullptr);
  raise(signal);  // blocked while this handler runs
  if (signal == SIGTSTP) {
    // Let the stop happen now; on continuing, resume waiting for the key in key mode.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    installHandler(index);
    if (inKeyMode != 0) {
      tcsetattr(console, TCSANOW, &keyMode);
    }
  }
  // Any other signal takes its own default action as soon as this handler returns.
  errno = savedErrno;
}

}  // namespace

int consoleDescriptor() noexcept {
  static const int descriptor = [] {
    const int opened = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);  // NOLINT(*-vararg)
    if (opened >= 0) {
      std::atexit(leaveAtExit);
    }
    return opened;
  }();
  return descriptor;
}

KeyMode::KeyMode(int descriptor) noexcept {
  if (descriptor < 0 || tcgetattr(descriptor, &userMode) != 0) {
    return;
  }
  console = descriptor;
  keyMode = userMode;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;

  // Handlers go in only where the signal is not ignored: an ignored Ctrl-C stays ignored.
  for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
    sigaction(guardedSignals.at(i), nullptr, &previousActions.at(i));
    guarded.at(i) = previousActions.at(i).sa_handler != SIG_IGN;
  }
  inKeyMode = 1;
  for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
    if (guarded.at(i)) {
      installHandler(i);
    }
  }
  // TCSANOW rather than TCSAFLUSH: keys typed ahead must not be thrown away.
  entered = tcsetattr(descriptor, TCSANOW, &keyMode) == 0;
}

KeyMode::~KeyMode() {
  if (inKeyMode == 0) {
    return;
  }
  restoreUserMode();
  inKeyMode = 0;
  for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
    if (guarded.at(i)) {
      sigaction(guardedSignals.at(i), &previousActions.at(i), nullptr);
    }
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
