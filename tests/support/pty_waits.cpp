// SPDX-License-Identifier: MIT
// PtySession's waits: for output, for the end, for the terminal's settings, for a stop.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "pty_session.h"

// Waits for the program by polling: a loop sets a deadline, checks its condition, and calls
// collect to take in output until the condition holds or time runs out. Loops that must notice the
// program's end also call reap, which may set ending. Deadlines for something expected to happen
// are stretched by the machine's load; staysRunningFor keeps its time as given, since it also
// serves the other waits as a short pause.
std::chrono::milliseconds PtySession::scaledForLoad(std::chrono::milliseconds timeout) {
  std::array<double, 1> load{};
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // Without a load figure or a processor count there is nothing to scale by, so the timeout stays
  // as it is.
  if (getloadavg(load.data(), 1) != 1 || processors < 1) {
    return timeout;
  }
  const double perProcessor = load[0] / static_cast<double>(processors);
  if (perProcessor <= 1) {
    return timeout;
  }
  // A load of 12 on 8 processors is 1.5 for each, so 2000 ms become 3000 ms.
  return std::chrono::milliseconds(
      static_cast<std::chrono::milliseconds::rep>(static_cast<double>(timeout.count()) * perProcessor));
}

// The file holds pairs of a name and a number; rchar is the total the process has got from its
// read calls. Nothing is returned when the file cannot be read, which callers take as the program
// being gone.
std::optional<std::uint64_t> PtySession::bytesRead() const {
  std::ifstream io("/proc/" + std::to_string(job) + "/io");
  for (std::string field; io >> field;) {
    std::uint64_t count = 0;
    if (!(io >> count)) {
      break;
    }
    if (field == "rchar:") {
      return count;
    }
  }
  return std::nullopt;
}

testing::AssertionResult PtySession::sendKeysAndWaitUntilRead(std::string_view bytes,
                                                              std::chrono::milliseconds timeout) {
  // Taken before the keys are sent: a count taken after could already include them, and the wait
  // would never be met.
  const std::optional<std::uint64_t> before = bytesRead();
  if (!before) {
    return testing::AssertionFailure() << "cannot tell what the program has read";
  }
  sendKeys(bytes);
  const auto deadline = Clock::now() + scaledForLoad(timeout);
  for (;;) {
    const std::optional<std::uint64_t> now = bytesRead();
    if (!now) {
      return testing::AssertionFailure() << "the program went before reading \"" << visible(bytes) << "\"";
    }
    // With 100 bytes read before and 3 sent, this holds from 103 on. The count covers reads from
    // any descriptor, so the program should be reading only these keys meanwhile.
    if (*now >= *before + bytes.size()) {
      return testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline) {
      return testing::AssertionFailure() << "the program read " << *now - *before << " of the "
                                         << bytes.size() << " bytes of \"" << visible(bytes) << "\"";
    }
    // Nothing announces a change of the count, so it is looked at again every 2 ms, or sooner if
    // the deadline is nearer.
    collect(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
  }
}

testing::AssertionResult PtySession::waitForOutput(std::string_view expected,
                                                   std::chrono::milliseconds timeout) {
  return waitForText(stdoutText, expected, "standard output", timeout);
}

testing::AssertionResult PtySession::waitForTerminalOutput(std::string_view expected,
                                                           std::chrono::milliseconds timeout) {
  return waitForText(terminalText, expected, "the terminal's output", timeout);
}

// Waits by length and compares only afterwards, so wrong text of the expected length fails at once
// instead of using up the timeout. The text must be the session's own buffer, not a copy: collect
// makes it grow during the loop, and its address tells which stream it is.
testing::AssertionResult PtySession::waitForText(const std::string& text, std::string_view expected,
                                                 const char* what, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + scaledForLoad(timeout);
  while (text.size() < expected.size() && Clock::now() < deadline) {
    collect(deadline);
    // The end alone does not stop the wait, as output may still be on its way. Only a closed pipe
    // proves there is no more; standard output sent to the terminal has no such sign, so that wait
    // runs to the deadline.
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

// Compares the whole of standard output, and returns the index of the first candidate equal to it.
// A candidate that begins a longer one wins if the output is seen while it is that short.
std::optional<std::size_t> PtySession::waitForOneOf(const std::vector<std::string>& candidates,
                                                    std::chrono::milliseconds timeout) {
  std::size_t longest = 0;
  for (const std::string& candidate : candidates) {
    longest = std::max(longest, candidate.size());
  }
  const auto deadline = Clock::now() + scaledForLoad(timeout);
  for (;;) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (stdoutText == candidates[i]) {
        return i;
      }
    }
    // Output only grows here, so once it is longer than every candidate none can match. With "ab"
    // and "abcd", "abc" waits on and "abcde" gives up.
    if (stdoutText.size() > longest || Clock::now() >= deadline) {
      return std::nullopt;
    }
    collect(deadline);
  }
}

// Searches all the output gathered so far, so text that came before the call satisfies it at once.
testing::AssertionResult PtySession::waitForOutputContaining(std::string_view text,
                                                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + scaledForLoad(timeout);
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

// When the deadline passes first, the result is a default Ending and the output is not drained.
PtySession::Ending PtySession::waitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + scaledForLoad(timeout);
  while (!ending && Clock::now() < deadline) {
    collect(deadline);
    reap(false);
  }
  if (ending) {
    drainAfterEnd();
  }
  return ending.value_or(Ending{});
}

// Whatever was written before the end may still be in the pipes and on its way through the
// terminal. The pipes end once the program and its shell have gone; the terminal does not (the
// test holds it open), so a mark written to it now shows where the program's output ends.
void PtySession::drainAfterEnd() {
  // One deadline covers both the pipes and the mark, so a slow first part leaves less time for the
  // second.
  const auto deadline = Clock::now() + scaledForLoad(std::chrono::milliseconds(2'000));
  while ((stdoutReader >= 0 || stderrReader >= 0) && Clock::now() < deadline) {
    collect(deadline);
  }
  if (master < 0) {
    return;
  }
  static constexpr std::string_view mark = "\x1F\x1E\x1F\x1E";
  std::string& shown = options.stdoutToTerminal ? stdoutText : terminalText;
  // The search starts where the text ended before the mark was written, so the same bytes shown
  // earlier are not taken for it. Output still in flight arrives ahead of the mark and is kept.
  const std::size_t from = shown.size();
  // The terminal's output may be stopped (Ctrl-S): then there is no telling, and no mark.
  if (::write(slave, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) {
    // With no mark to look for, a fixed 100 ms is given to whatever still comes.
    collect(Clock::now() + std::chrono::milliseconds(100));
    return;
  }
  while (Clock::now() < deadline) {
    if (const std::size_t at = shown.find(mark, from); at != std::string::npos) {
      shown.erase(at, mark.size());
      return;
    }
    collect(deadline);
  }
}

// Returns early, with false, as soon as the end is noted. Several waits ignore the result and use
// it to pass a few milliseconds while output and the end are still taken in.
bool PtySession::staysRunningFor(std::chrono::milliseconds time) {
  const auto deadline = Clock::now() + time;
  while (!ending && Clock::now() < deadline) {
    collect(deadline);
    reap(false);
  }
  return !ending;
}

// With asBefore true it waits for the settings to equal initial, with false for any difference
// from them.
bool PtySession::waitForSettings(bool asBefore, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + scaledForLoad(timeout);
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

// The job is a child of the process that plays the shell, not of the test, so waitpid cannot tell
// the test of its stop; the state is read from /proc instead.
bool PtySession::waitForStop(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + scaledForLoad(timeout);
  const std::string statPath = "/proc/" + std::to_string(job) + "/stat";
  for (;;) {
    // The state is the field after the name in parentheses; a name may itself hold ")".
    std::string stat;
    // A file that cannot be opened leaves stat empty, which counts as not stopped, and the loop
    // tries again until the deadline.
    if (FILE* file = std::fopen(statPath.c_str(), "r")) {
      std::array<char, 512> text{};
      stat.assign(text.data(), std::fread(text.data(), 1, text.size() - 1, file));
      std::fclose(file);
    }
    const std::size_t close = stat.rfind(')');
    // In "42 (a) b) T 1" the last ")" is the one after b; two places on, past the space, stands
    // the state T.
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    staysRunningFor(std::chrono::milliseconds(5));
  }
}
