// SPDX-License-Identifier: MIT
// Job control under a shell: a stop in the foreground or the background, a continue either way,
// and the end of a stopped or backgrounded job, always with the terminal as the shell had it; and
// what the terminal shows again when the program goes on.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace texts;

// The program's pid, as the only child of the shell that started it; -1 until there is one.
pid_t childOf(pid_t shell) {
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

// The state letter of a process ('T' when stopped), or 0 once it has gone.
char stateOf(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '\0';
}

// Waits, collecting what the terminal shows meanwhile, until the test holds.
template <typename Test>
bool waitUntil(PtySession& session, Test test,
               std::chrono::milliseconds timeout = PtySession::defaultTimeout) {
  const auto deadline = PtySession::Clock::now() + timeout;
  while (!test()) {
    if (PtySession::Clock::now() >= deadline) {
      return false;
    }
    session.staysRunningFor(5ms);
  }
  return true;
}

bool waitForProgram(PtySession& session, pid_t& program) {
  return waitUntil(session, [&] { return (program = childOf(session.pid())) > 0; });
}

// Ended, whether or not the shell has collected it yet.
bool ended(pid_t process) {
  const char state = stateOf(process);
  return state == '\0' || state == 'Z';
}

// Waits until the program has stopped, then asks bash for its jobs until it says the job is
// stopped: only a job it knows to be stopped does kill %1 continue, and bash learns of a stop in
// its own time, which under load can be long after the stop. So the asks are bounded by time, a
// pause apart, not by their number, which a fast shell used up before it had looked.
bool bashSeesTheJobStopped(PtySession& session, pid_t program) {
  if (!waitUntil(session, [&] { return stateOf(program) == 'T'; })) {
    return false;
  }
  const auto deadline = PtySession::Clock::now() + 3 * PtySession::defaultTimeout;
  while (PtySession::Clock::now() < deadline) {
    const std::size_t from = session.output().size();
    session.sendKeys("jobs\r");
    if (!waitUntil(session, [&] {
          return session.output().size() > from + 6 && session.output().ends_with("shell> ");
        })) {
      return false;
    }
    if (session.output().find("Stopped", from) != std::string::npos) {
      return true;
    }
    session.staysRunningFor(20ms);
  }
  return false;
}

// How many times text appears in what the terminal showed.
std::size_t countOf(const std::string& all, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

// bash with its prompt on the terminal too (bash writes it to standard error).
std::vector<std::string> bash() {
  return {"/bin/sh", "-c", "exec /bin/bash --norc --noprofile --noediting -i 2>&1"};
}

// bash with job control and without its own line editing, so that the terminal's settings are
// the kernel's own whenever bash waits for a command.
PtySession::Options underBash() {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  options.environment = {"PS1=shell> ", "HISTFILE=/dev/null"};
  return options;
}

// As cat ends: the shell continues the stopped job it signals, and the program, continued in the
// background, must neither take the terminal back nor hang in a stop that holds the signal back.
TEST(UnderBash, CtrlZThenBgThenKillEndsTheProgramWithTheTerminalAsItWas) {
  PtySession session(bash(), underBash());
  ASSERT_TRUE(session.waitForOutputContaining("shell> "));
  const termios shells = session.terminalSettings();
  session.sendKeys(std::string(PAIRTABLE) + "\r");
  ASSERT_TRUE(session.waitForOutputContaining(capacityPrompt.substr(0, 10)));
  session.sendKeys("2\r");
  ASSERT_TRUE(session.waitForOutputContaining(prompt));
  pid_t program = -1;
  ASSERT_TRUE(waitForProgram(session, program));
  ASSERT_TRUE(session.waitForKeyMode());

  session.sendKeys("\x1A");
  ASSERT_TRUE(waitUntil(session, [&] { return stateOf(program) == 'T'; })) << "stopped by Ctrl-Z";
  ASSERT_TRUE(waitUntil(session, [&] { return countOf(session.output(), "shell> ") == 2; }));
  EXPECT_TRUE(sameSettings(session.terminalSettings(), shells));

  session.sendKeys("bg\r");
  ASSERT_TRUE(waitUntil(session, [&] { return countOf(session.output(), "shell> ") == 3; }));
  // In the background the program may not take the terminal: it stops again, as a read there does.
  EXPECT_TRUE(bashSeesTheJobStopped(session, program)) << "not stopped in the background";
  EXPECT_TRUE(sameSettings(session.terminalSettings(), shells))
      << "the shell's settings changed from the background";

  session.sendKeys("kill %1\r");
  EXPECT_TRUE(waitUntil(session, [&] { return ended(program); }))
      << "still there after kill %1, state " << stateOf(program) << ", the terminal showed\n"
      << visible(session.output());
  EXPECT_TRUE(sameSettings(session.terminalSettings(), shells));
}

// The command line that starts the program with the probe of its mode changes, which notes each
// on standard error, here the terminal.
std::string probedProgram() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("LD_PRELOAD=") + TCSETATTR_PROBE + " ASAN_OPTIONS=" + (asan != nullptr ? asan : "") +
         ":verify_asan_link_order=0 " + PAIRTABLE;
}

const std::string modeChange = "mode change";

// From the background to the foreground again (fg): key mode, and the prompt, come back. In the
// background meanwhile the program neither draws its line on the shell's terminal nor changes
// the terminal's settings, not even for a moment.
TEST(UnderBash, BackInTheForegroundTheProgramGoesOnWhereItWas) {
  PtySession session(bash(), underBash());
  ASSERT_TRUE(session.waitForOutputContaining("shell> "));
  const termios shells = session.terminalSettings();
  session.sendKeys(probedProgram() + "\r");
  ASSERT_TRUE(session.waitForOutputContaining(capacityPrompt.substr(0, 10)));
  session.sendKeys("2\rsk 5");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvodak 5"));
  pid_t program = -1;
  ASSERT_TRUE(waitForProgram(session, program));
  session.sendKeys("\x1A");
  ASSERT_TRUE(waitUntil(session, [&] { return countOf(session.output(), "shell> ") == 2; }));
  session.sendKeys("bg\r");
  const std::size_t sinceBg = session.output().size();
  ASSERT_TRUE(waitUntil(session, [&] { return countOf(session.output(), "shell> ") == 3; }));
  ASSERT_TRUE(bashSeesTheJobStopped(session, program));
  EXPECT_EQ(session.output().find("oper vvoda", sinceBg), std::string::npos)
      << "the line drawn on the shell's terminal from the background";
  EXPECT_EQ(session.output().find(modeChange, sinceBg), std::string::npos)
      << "the terminal's settings changed from the background";
  EXPECT_TRUE(sameSettings(session.terminalSettings(), shells));
  session.sendKeys("fg\r");
  ASSERT_TRUE(session.waitForOutputContaining("\roper vvodak 5")) << "the line shown again";
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("0\rp");
  EXPECT_TRUE(session.waitForOutputContaining("k = 50"));
  session.sendKeys("eq");
  ASSERT_TRUE(session.waitForOutputContaining("Destructor is done"));
}

// Started in the background, the program stops at once, before it changes the terminal at all.
TEST(UnderBash, StartedInTheBackgroundItLeavesTheTerminalAlone) {
  PtySession session(bash(), underBash());
  ASSERT_TRUE(session.waitForOutputContaining("shell> "));
  const termios shells = session.terminalSettings();
  session.sendKeys(probedProgram() + " &\r");
  ASSERT_TRUE(waitUntil(session, [&] { return countOf(session.output(), "shell> ") == 2; }));
  pid_t program = -1;
  ASSERT_TRUE(waitForProgram(session, program));
  ASSERT_TRUE(bashSeesTheJobStopped(session, program));
  EXPECT_EQ(session.output().find(modeChange), std::string::npos) << visible(session.output());
  EXPECT_TRUE(sameSettings(session.terminalSettings(), shells));
  session.sendKeys("kill %1\r");
  EXPECT_TRUE(waitUntil(session, [&] { return ended(program); }));
  EXPECT_TRUE(sameSettings(session.terminalSettings(), shells));
}

struct OutsideStop {
  std::string what;
  int signal;
};

// Started by `sh -c`, as from a script: nobody mends the terminal if the program stops in key
// mode. A stop sent from outside mid-line gives the terminal its own settings first; the end by
// SIGKILL, which the program cannot see, then leaves them so.
class StopFromOutside : public testing::TestWithParam<OutsideStop> {};

TEST_P(StopFromOutside, MidLineLeavesTheTerminalAsItWas) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({"/bin/sh", "-c", "\"$0\"; exit $?", PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rsk");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvoda"));
  ASSERT_TRUE(waitUntil(session, [&] { return session.terminalOutput().ends_with("sk"); }));
  pid_t program = -1;
  ASSERT_TRUE(waitForProgram(session, program));
  kill(program, GetParam().signal);
  ASSERT_TRUE(waitUntil(session, [&] { return stateOf(program) == 'T'; }));
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings())) << "stopped in key mode";
  kill(program, SIGKILL);
  session.waitForEnd();
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopFromOutside,
                         testing::Values(OutsideStop{"sigttin", SIGTTIN}, OutsideStop{"sigttou", SIGTTOU}),
                         CaseName());

struct KeyStop {
  std::string what;
  bool stdoutToTerminal;
  std::string keys;        // typed before the stop
  std::string shownAgain;  // after the continue, before the next key's echo
};

// What the terminal shows from the stop on: the prompt of the key wait again, from the start of
// its row, where standard output is the terminal; nothing but the next key's echo elsewhere.
class KeyAfterAStop : public testing::TestWithParam<KeyStop> {};

TEST_P(KeyAfterAStop, ShowsThePromptAgainOnce) {
  const KeyStop& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = c.stdoutToTerminal;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\r" + c.keys);
  const std::string& shown = c.stdoutToTerminal ? session.output() : session.terminalOutput();
  const std::string lastPrompt = c.keys.empty() ? prompt : getPrompt;
  ASSERT_TRUE(waitUntil(session, [&] {
    return c.stdoutToTerminal ? shown.ends_with(lastPrompt) : shown.ends_with("2\r\n" + c.keys);
  }));
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  const std::size_t stopped = shown.size();
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("x");
  const std::string expected = c.shownAgain + "x";
  ASSERT_TRUE(waitUntil(session, [&] { return shown.size() >= stopped + expected.size(); }));
  EXPECT_EQ(visible(shown.substr(stopped, expected.size())), visible(expected));
}

INSTANTIATE_TEST_SUITE_P(Waits, KeyAfterAStop,
                         testing::Values(KeyStop{"menu on the terminal", true, "", "\r" + prompt},
                                         KeyStop{"get on the terminal", true, "g", "\r" + getPrompt},
                                         KeyStop{"menu with output on a pipe", false, "", ""}),
                         CaseName());

// A read's second line has no prompt in front of it: only what is typed is shown again, and
// only once, the key after the continue being echoed as any other.
TEST(LineAfterAStop, TheSecondLineOfAReadIsShownWithoutThePrompt) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rsk\r5");
  ASSERT_TRUE(waitUntil(session, [&] { return session.output().ends_with("oper vvodak\r\n5"); }));
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  const std::size_t stopped = session.output().size();
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("0");  // alone, so that the program waits again after it
  ASSERT_TRUE(waitUntil(session, [&] { return session.output().size() >= stopped + 3; }));
  session.sendKeys("\r");
  const std::string expected = std::string("\r5") + "0\r\n" + prompt;
  ASSERT_TRUE(waitUntil(session, [&] { return session.output().size() >= stopped + expected.size(); }));
  EXPECT_EQ(visible(session.output().substr(stopped, expected.size())), visible(expected));
  session.sendKeys("p");
  EXPECT_TRUE(session.waitForOutputContaining("k = 50"));
}

}  // namespace
