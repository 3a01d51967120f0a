// Signals while the program waits, for a key or for a line: the program ends by the signal with
// the terminal as it found it, or, after Ctrl-Z, stops with the terminal restored and goes on
// where it was when continued.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace texts;

enum class Wait : std::uint8_t {
  forKey,
  forLineOnTheTerminal,  // standard input is the terminal: its own line mode while the line is read
  forLineOnAPipe,        // standard input is a pipe: the terminal stays in key mode meanwhile
};

PtySession::Options optionsFor(Wait wait) {
  PtySession::Options options;
  options.stdinFromTerminal = wait != Wait::forLineOnAPipe;
  // The crash signals are sent, not caused: AddressSanitizer, where it is built in, must leave
  // them to the program, which passes them on to their default action.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                                ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
  return options;
}

// Starts the program and brings it to the wait.
std::string bringTo(PtySession& session, Wait wait) {
  std::string expected = "Defualt constructor is done!\n" + capacityPrompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  session.sendInput(wait == Wait::forLineOnTheTerminal || wait == Wait::forKey ? "2\r" : "2\n");
  expected += "constructor is done!\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  EXPECT_TRUE(session.waitForKeyMode());
  if (wait != Wait::forKey) {
    session.sendKeys("s");
    expected += "\noper vvoda";
    EXPECT_TRUE(session.waitForOutput(expected));
  }
  return expected;
}

struct FatalSignal {
  const char* name;
  int number;
  const char* typed;  // the key that raises it, or empty to send it
};

// Every signal whose default action ends the process.
const std::vector<FatalSignal> fatalSignals = {
    {"ctrl-c", SIGINT, "\x03"},   {"ctrl-backslash", SIGQUIT, "\x1C"},
    {"sigterm", SIGTERM, ""},     {"sighup", SIGHUP, ""},
    {"sigpipe", SIGPIPE, ""},     {"sigusr1", SIGUSR1, ""},
    {"sigusr2", SIGUSR2, ""},     {"sigalrm", SIGALRM, ""},
    {"sigvtalrm", SIGVTALRM, ""}, {"sigprof", SIGPROF, ""},
    {"sigxcpu", SIGXCPU, ""},     {"sigxfsz", SIGXFSZ, ""},
    {"sigsegv", SIGSEGV, ""},     {"sigbus", SIGBUS, ""},
    {"sigfpe", SIGFPE, ""},       {"sigill", SIGILL, ""},
    {"sigabrt", SIGABRT, ""}};

struct SignalCase {
  std::string what;
  Wait wait;
  FatalSignal signal;
};

std::vector<SignalCase> everySignalAtEveryWait() {
  const std::vector<std::pair<Wait, std::string>> waits = {{Wait::forKey, " at a key"},
                                                           {Wait::forLineOnTheTerminal, " at a line"},
                                                           {Wait::forLineOnAPipe, " at a piped line"}};
  std::vector<SignalCase> cases;
  for (const auto& [wait, where] : waits) {
    for (const FatalSignal& signal : fatalSignals) {
      cases.push_back({signal.name + where, wait, signal});
    }
  }
  return cases;
}

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.what; }

class SignalWhileWaiting : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileWaiting, EndsByTheSignalWithTheTerminalRestored) {
  const SignalCase& c = GetParam();
  PtySession session({PAIRTABLE}, optionsFor(c.wait));
  bringTo(session, c.wait);
  EXPECT_TRUE(session.diesOf(c.signal.number, c.signal.typed));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWaiting, testing::ValuesIn(everySignalAtEveryWait()),
                         CaseName());

TEST(SuspendWhileWaiting, AtAKeyTheProgramStopsAndThenTakesTheKey) {
  PtySession session({PAIRTABLE}, optionsFor(Wait::forKey));
  std::string expected = bringTo(session, Wait::forKey);
  ASSERT_TRUE(session.suspendAndContinueAtAKey());
  session.sendKeys("x");
  expected += "\n" + inputError + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
}

TEST(SuspendWhileWaiting, AnyNumberOfTimesAtTheSamePrompt) {
  PtySession session({PAIRTABLE}, optionsFor(Wait::forKey));
  std::string expected = bringTo(session, Wait::forKey);
  for (int time = 0; time < 3; ++time) {
    ASSERT_TRUE(session.suspendAndContinueAtAKey()) << "time " << time;
  }
  session.sendKeys("x");
  expected += "\n" + inputError + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  EXPECT_EQ(session.output(), expected);
}

TEST(SuspendWhileWaiting, AtALineTheProgramStopsAndThenReadsTheLine) {
  PtySession session({PAIRTABLE}, optionsFor(Wait::forLineOnTheTerminal));
  std::string expected = bringTo(session, Wait::forLineOnTheTerminal);
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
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

TEST(SuspendWhileWaiting, AtAPipedLineTheProgramStopsAndThenKeepsKeyMode) {
  PtySession session({PAIRTABLE}, optionsFor(Wait::forLineOnAPipe));
  std::string expected = bringTo(session, Wait::forLineOnAPipe);
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendInput("k 5\n");
  expected += prompt;
  ASSERT_TRUE(session.waitForOutput(expected));
}

// A second signal that lands while the first one's handler runs must wait for it: the terminal is
// never left in key mode, whichever of the two acts first.
TEST(TwoSignalsTogether, SigtermAndCtrlZNeverLeaveKeyMode) {
  constexpr int trials = 60;
  for (int trial = 0; trial < trials; ++trial) {
    PtySession session({PAIRTABLE}, optionsFor(Wait::forKey));
    bringTo(session, Wait::forKey);
    session.sendSignal(SIGTERM);
    session.sendSignal(SIGTSTP);
    // Stopped first (SIGTERM then waits for the continue), or ended at once.
    ASSERT_TRUE(session.waitForSettings(true)) << "trial " << trial << ": left in key mode";
    session.sendSignal(SIGCONT);
    const PtySession::Ending end = session.waitForEnd();
    EXPECT_EQ(end.signal, SIGTERM) << "trial " << trial;
    EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings())) << "trial " << trial;
  }
}

}  // namespace
