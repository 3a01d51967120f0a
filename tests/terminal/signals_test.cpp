// SPDX-License-Identifier: MIT
// Signals while the program waits, for a key or for a line: the program ends by the signal with
// the terminal as it found it, or, after Ctrl-Z, stops with the terminal restored and goes on
// where it was when continued.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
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
  forFinalKey,           // after Exit, the one key read before the end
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
  session.sendInput(wait == Wait::forLineOnAPipe ? "2\n" : "2\r");
  expected += "constructor is done!\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  EXPECT_TRUE(session.waitForKeyMode());
  if (wait == Wait::forLineOnTheTerminal || wait == Wait::forLineOnAPipe) {
    session.sendKeys("s");
    expected += "\noper vvoda";
    EXPECT_TRUE(session.waitForOutput(expected));
  } else if (wait == Wait::forFinalKey) {
    session.sendKeys("e");
    expected += "\n" + goodBye;
    EXPECT_TRUE(session.waitForOutput(expected));
  }
  return expected;
}

struct FatalSignal {
  std::string name;
  int number;
  const char* typed;  // the key that raises it, or empty to send it
};

// Whether the platform's default action for the signal ends a process, as a child of this one
// finds by raising it. SIGKILL is left out: no program can act on it.
bool defaultActionEnds(int signal) {
  struct sigaction current {};
  if (signal == SIGKILL || signal == SIGSTOP || sigaction(signal, nullptr, &current) != 0) {
    return false;  // the last: kept by the C library for itself
  }
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child) {
    ADD_FAILURE() << "cannot try signal " << signal;
    return false;
  }
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

std::string nameOf(int signal) {
  static const std::map<int, std::string> names = {
      {SIGHUP, "sighup"},       {SIGINT, "ctrl-c"},   {SIGQUIT, "ctrl-backslash"}, {SIGILL, "sigill"},
      {SIGTRAP, "sigtrap"},     {SIGABRT, "sigabrt"}, {SIGBUS, "sigbus"},          {SIGFPE, "sigfpe"},
      {SIGUSR1, "sigusr1"},     {SIGSEGV, "sigsegv"}, {SIGUSR2, "sigusr2"},        {SIGPIPE, "sigpipe"},
      {SIGALRM, "sigalrm"},     {SIGTERM, "sigterm"}, {SIGXCPU, "sigxcpu"},        {SIGXFSZ, "sigxfsz"},
      {SIGVTALRM, "sigvtalrm"}, {SIGPROF, "sigprof"}, {SIGPOLL, "sigpoll"},        {SIGSYS, "sigsys"},
#ifdef SIGPWR
      {SIGPWR, "sigpwr"},
#endif
#ifdef SIGSTKFLT
      {SIGSTKFLT, "sigstkflt"},
#endif
#ifdef SIGEMT
      {SIGEMT, "sigemt"},
#endif
  };
  if (const auto named = names.find(signal); named != names.end()) {
    return named->second;
  }
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
    return "sigrtmin+" + std::to_string(signal - SIGRTMIN);
  }
  return "signal " + std::to_string(signal);
}

// The platform's list, not the program's: every signal whose default action ends the process.
std::vector<FatalSignal> platformFatalSignals() {
  std::vector<FatalSignal> signals;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (defaultActionEnds(signal)) {
      const char* typed = signal == SIGINT ? "\x03" : signal == SIGQUIT ? "\x1C" : "";
      signals.push_back({nameOf(signal), signal, typed});
    }
  }
  return signals;
}

const std::vector<FatalSignal>& fatalSignals() {
  static const std::vector<FatalSignal> signals = platformFatalSignals();
  return signals;
}

struct SignalCase {
  std::string what;
  Wait wait;
  FatalSignal signal;
};

const std::vector<std::pair<Wait, std::string>> waits = {{Wait::forKey, " at a key"},
                                                         {Wait::forLineOnTheTerminal, " at a line"},
                                                         {Wait::forLineOnAPipe, " at a piped line"},
                                                         {Wait::forFinalKey, " at the final key"}};

std::vector<SignalCase> everySignalAtEveryWait() {
  std::vector<SignalCase> cases;
  for (const auto& [wait, where] : waits) {
    for (const FatalSignal& signal : fatalSignals()) {
      cases.push_back({signal.name + where, wait, signal});
    }
  }
  return cases;
}

TEST(FatalSignals, ThePlatformsListHoldsAtLeastThePortableOnes) {
  std::vector<int> found;
  for (const FatalSignal& signal : fatalSignals()) {
    found.push_back(signal.number);
  }
  for (const int signal :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGABRT, SIGSEGV, SIGSYS, SIGRTMIN, SIGRTMAX}) {
    EXPECT_NE(std::find(found.begin(), found.end(), signal), found.end()) << nameOf(signal);
  }
}

class SignalWhileWaiting : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileWaiting, EndsByTheSignalWithTheTerminalRestored) {
  const SignalCase& c = GetParam();
  PtySession session({PAIRTABLE}, optionsFor(c.wait));
  bringTo(session, c.wait);
  EXPECT_TRUE(session.diesOf(c.signal.number, c.signal.typed));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWaiting, testing::ValuesIn(everySignalAtEveryWait()),
                         CaseName());

// The program's pid, as the only child of the shell that started it.
pid_t childOf(pid_t shell) {
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

// Started by `sh -c`, as from a script: no job control, and nobody mends the terminal after the
// program has gone. The shell ends with 128 and the signal's number.
class SignalUnderShCommand : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalUnderShCommand, EndsByTheSignalWithTheTerminalRestored) {
  const SignalCase& c = GetParam();
  PtySession session({"/bin/sh", "-c", "\"$0\"; exit $?", PAIRTABLE}, optionsFor(c.wait));
  bringTo(session, c.wait);
  const pid_t program = childOf(session.pid());
  ASSERT_GT(program, 0);
  kill(program, c.signal.number);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 128 + c.signal.number);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

std::vector<SignalCase> everySignalUnderShCommand() {
  std::vector<SignalCase> cases;
  for (const auto& [wait, where] : waits) {
    if (wait == Wait::forLineOnAPipe) {
      continue;  // the terminal is in key mode there as at a key
    }
    for (const FatalSignal& signal : fatalSignals()) {
      cases.push_back({signal.name + where, wait, signal});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalUnderShCommand, testing::ValuesIn(everySignalUnderShCommand()),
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
  // Typed before key mode is back, the line would meet the terminal's own line editing.
  ASSERT_TRUE(session.waitForKeyMode());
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
  session.sendKeys("p");  // the read went on after the stop, and stored the pair
  expected += "\nk = 5\n\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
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

// What TwoSignalsTogether meets only by chance, checked at a set point: Ctrl-Z's handler holds
// the program stopped inside it, where every other guarded signal must be held back. One sent
// meanwhile acts once the handler has finished, the terminal in its own settings again.
TEST(TwoSignalsTogether, EachHandlerHoldsBackTheOthers) {
  PtySession session({PAIRTABLE}, optionsFor(Wait::forKey));
  bringTo(session, Wait::forKey);
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  const std::optional<sigset_t> blocked = session.blockedSignals();
  ASSERT_TRUE(blocked.has_value());
  for (const FatalSignal& signal : fatalSignals()) {
    EXPECT_EQ(sigismember(&*blocked, signal.number), 1) << signal.name << " not held back";
  }
  session.sendSignal(SIGTERM);
  session.sendSignal(SIGCONT);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

}  // namespace
