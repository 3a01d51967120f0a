// SPDX-License-Identifier: MIT
// A test program for the terminal tests' own view of the terminal. With echo off, it stops at
// Ctrl-Z as the program does; but first it writes "^Z", as the terminal itself does when a quick
// stop handler has given it back its echo before it looked (see PtySession::dropSignalKeyEcho).
// Once continued it writes "back^Z", its own text, which the tests must see as it is.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

namespace {

void say(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void onStop(int /*signal*/) {
  say("^Z");
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the stop acts here
  sigprocmask(SIG_BLOCK, &only, nullptr);
  std::signal(SIGTSTP, onStop);
  say("back^Z");
}

}  // namespace

int main() {
  termios settings{};
  tcgetattr(STDIN_FILENO, &settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  std::signal(SIGTSTP, onStop);
  say("ready");
  for (;;) {
    pause();
  }
}
