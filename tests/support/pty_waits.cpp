// SPDX-License-Identifier: MIT
// PtySession's waits: for output, for the end, for the terminal's settings, for a stop.
#include <array>
#include <cstdio>
#include <string>

#include "pty_session.h"

testing::AssertionResult PtySession::waitForOutput(std::string_view expected,
                                                   std::chrono::milliseconds timeout) {
  return waitForText(stdoutText, expected, "standard output", timeout);
}

testing::AssertionResult PtySession::waitForTerminalOutput(std::string_view expected,
                                                           std::chrono::milliseconds timeout) {
  return waitForText(terminalText, expected, "the terminal's output", timeout);
}

testing::AssertionResult PtySession::waitForText(const std::string& text, std::string_view expected,
                                                 const char* what, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (text.size() < expected.size() && Clock::now() < deadline) {
    collect(deadline);
    if (!ending) {
      reap(false);
    } else if (&text == &stdoutText && stdoutReader < 0 && !options.stdoutToTerminal) {
      break;  // ended and fully read: nothing more can come
    }
  }
  if (text == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "waited for " << what << "\n  \"" << visible(expected)
                                     << "\"\nbut it was\n  \"" << visible(text) << "\"\nstandard error: \""
                                     << visible(stderrText) << "\"";
}

std::optional<std::size_t> PtySession::waitForOneOf(const std::vector<std::string>& candidates,
                                                    std::chrono::milliseconds timeout) {
  std::size_t longest = 0;
  for (const std::string& candidate : candidates) {
    longest = std::max(longest, candidate.size());
  }
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (stdoutText == candidates[i]) {
        return i;
      }
    }
    if (stdoutText.size() > longest || Clock::now() >= deadline) {
      return std::nullopt;
    }
    collect(deadline);
  }
}

testing::AssertionResult PtySession::waitForOutputContaining(std::string_view text,
                                                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (stdoutText.find(text) == std::string::npos && Clock::now() < deadline) {
    collect(deadline);
  }
  if (stdoutText.find(text) != std::string::npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "waited for \"" << visible(text)
                                     << "\" in standard output, which was\n  \"" << visible(stdoutText)
                                     << "\"";
}

PtySession::Ending PtySession::waitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ending && Clock::now() < deadline) {
    collect(deadline);
    reap(false);
  }
  // Whatever was written before the end is still in the pipes and the terminal.
  for (int round = 0; round < 5; ++round) {
    collect(Clock::now() + std::chrono::milliseconds(20));
  }
  return ending.value_or(Ending{});
}

bool PtySession::staysRunningFor(std::chrono::milliseconds time) {
  const auto deadline = Clock::now() + time;
  while (!ending && Clock::now() < deadline) {
    collect(deadline);
    reap(false);
  }
  return !ending;
}

bool PtySession::waitForSettings(bool asBefore, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (sameSettings(terminalSettings(), initial) != asBefore) {
    if (Clock::now() >= deadline) {
      return false;
    }
    staysRunningFor(std::chrono::milliseconds(10));
  }
  return true;
}

testing::AssertionResult PtySession::waitForKeyMode(std::chrono::milliseconds timeout) {
  if (waitForSettings(false, timeout)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the terminal never left its own settings; standard output was\n  \""
                                     << visible(stdoutText) << "\"";
}

bool PtySession::waitForStop(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string statPath = "/proc/" + std::to_string(job) + "/stat";
  for (;;) {
    // The state is the field after the name in parentheses; a name may itself hold ")".
    std::string stat;
    if (FILE* file = std::fopen(statPath.c_str(), "r")) {
      std::array<char, 512> text{};
      stat.assign(text.data(), std::fread(text.data(), 1, text.size() - 1, file));
      std::fclose(file);
    }
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    staysRunningFor(std::chrono::milliseconds(5));
  }
}
