// SPDX-License-Identifier: MIT
// PtySession's checks of how the program meets a signal.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>

#include "pty_session.h"

// Checks how a signal or a key changes the program, judged by how it ended, by the terminal's
// settings against those in initial, and by the kernel's status file for the job. The death and
// suspend checks both take settings equal to initial as a terminal put back in order. The suspend
// check needs the program in key mode first, and fails at the first state that does not come.
testing::AssertionResult PtySession::diesOf(int signal, std::string_view typed) {
  if (typed.empty()) {
    sendSignal(signal);
  } else {
    sendKeys(typed);
  }
  const Ending end = waitForEnd();
  if (end.exited || end.signal != signal) {
    return testing::AssertionFailure() << "expected death by signal " << signal << ", but it "
                                       << (end.exited ? "exited with " + std::to_string(end.code)
                                                      : "ended by signal " + std::to_string(end.signal));
  }
  // The kernel does not undo a process's mode changes when it dies, so key mode left on still
  // shows here.
  if (!sameSettings(terminalSettings(), initial)) {
    return testing::AssertionFailure()
           << "died of signal " << signal << " with the terminal's settings changed";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::suspendAndContinueAtAKey() {
  if (!waitForSettings(false)) {
    return testing::AssertionFailure() << "the program is not waiting in key mode";
  }
  sendKeys("\x1A");
  if (!waitForStop()) {
    // With a time of 0 this does not wait: it only reports whether an end has been noted.
    return testing::AssertionFailure()
           << (staysRunningFor(std::chrono::milliseconds(0)) ? "did not stop at Ctrl-Z" : "ended at Ctrl-Z");
  }
  // A stopped program cannot change the terminal, so it must have put the settings back before
  // stopping.
  if (!waitForSettings(true)) {
    return testing::AssertionFailure() << "stopped in key mode";
  }
  sendSignal(SIGCONT);
  if (!waitForSettings(false)) {
    return testing::AssertionFailure() << "continued without key mode";
  }
  return testing::AssertionSuccess();
}

// Gives nothing when the status file cannot be read or has no such field.
std::optional<sigset_t> PtySession::blockedSignals() const {
  std::ifstream status("/proc/" + std::to_string(job) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) {
      // A hexadecimal mask: bit n-1 for signal n.
      const std::uint64_t mask = std::stoull(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16);
      sigset_t blocked;
      sigemptyset(&blocked);
      for (int signal = 1; signal <= 64; ++signal) {
        // A mask of 4002 has bits 1 and 14 set, so it gives signals 2 and 15.
        if ((mask >> static_cast<unsigned>(signal - 1) & 1U) != 0 && signal < NSIG) {
          sigaddset(&blocked, signal);
        }
      }
      return blocked;
    }
  }
  return std::nullopt;
}
