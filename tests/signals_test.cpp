// Signals while the program waits, for a key or for a line: the program ends by the signal with
// the terminal as it found it, or, after Ctrl-Z, stops with the terminal restored and goes on
// where it was when continued.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace texts;

enum class Wait : std::uint8_t { forKey, forLine };

// Starts the program with standard input on the terminal and brings it to the wait.
std::string bringTo(PtySession& session, Wait wait) {
  std::string expected = "Defualt constructor is done!\n" + capacityPrompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  session.sendInput("2\r");
  expected += "constructor is done!\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  if (wait == Wait::forLine) {
    session.sendKeys("s");
    expected += "\noper vvoda";
    EXPECT_TRUE(session.waitForOutput(expected));
  }
  return expected;
}

PtySession::Options onTheTerminal() {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  return options;
}

struct SignalCase {
  const char* what;
  Wait wait;
  std::string typed;  // the key that raises the signal, or empty to send it
  int signal;
};

class SignalWhileWaiting : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileWaiting, EndsByTheSignalWithTheTerminalRestored) {
  const SignalCase& c = GetParam();
  PtySession session({PAIRTABLE}, onTheTerminal());
  bringTo(session, c.wait);
  EXPECT_TRUE(session.diesOf(c.signal, c.typed)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWaiting,
                         testing::Values(SignalCase{"ctrl-c at a key", Wait::forKey, "\x03", SIGINT},
                                         SignalCase{"sigterm at a key", Wait::forKey, "", SIGTERM},
                                         SignalCase{"sighup at a key", Wait::forKey, "", SIGHUP},
                                         SignalCase{"ctrl-c at a line", Wait::forLine, "\x03", SIGINT},
                                         SignalCase{"sigterm at a line", Wait::forLine, "", SIGTERM},
                                         SignalCase{"sighup at a line", Wait::forLine, "", SIGHUP}));

TEST(SuspendWhileWaiting, AtAKeyTheProgramStopsAndThenTakesTheKey) {
  PtySession session({PAIRTABLE}, onTheTerminal());
  std::string expected = bringTo(session, Wait::forKey);
  ASSERT_TRUE(session.suspendAndContinueAtAKey());
  session.sendKeys("x");
  expected += "\n" + inputError + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
}

TEST(SuspendWhileWaiting, AtALineTheProgramStopsAndThenReadsTheLine) {
  PtySession session({PAIRTABLE}, onTheTerminal());
  std::string expected = bringTo(session, Wait::forLine);
  session.sendKeys("\x1A");
  EXPECT_TRUE(session.staysRunningFor(200ms));
  session.sendSignal(SIGCONT);
  session.sendInput("k 5\r");
  expected += prompt;
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("p");
  expected += "\nk = 5\n\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  session.sendKeys("e");
  ASSERT_TRUE(session.waitForOutput(expected + "\n" + goodBye));
  session.sendKeys("q");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

}  // namespace
