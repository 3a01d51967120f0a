// SPDX-License-Identifier: MIT
// The console session as a whole run sees it: key mode held from the first key to the end, a
// reader of standard output that goes away, writes that fail, standard streams closed, Ctrl-D on a terminal,
// and keys typed while the program waits for a line.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/first_prompt.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace texts;

TEST(ReaderOfOutputGone, EndsTheProgramBySigpipeWithTheTerminalRestored) {
  PtySession session({PAIRTABLE});
  ASSERT_TRUE(reachFirstPrompt(session));
  session.closeOutput();
  EXPECT_TRUE(session.diesOf(SIGPIPE, "p"));
}

// With SIGPIPE ignored, the first write that fails ends the run: no key after it is read or echoed.
TEST(ReaderOfOutputGone, WithSigpipeIgnoredEndsTheProgramAtTheFirstFailedWrite) {
  PtySession::Options options;
  options.ignoredSignals = {SIGPIPE};
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(reachFirstPrompt(session));
  session.closeOutput();
  session.sendKeys("p");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot write standard output: Broken pipe\n");
  EXPECT_EQ(session.terminalOutput(), "p");
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// A line's prompt is flushed before the wait for the line, so a reader gone ends the run there
// too, rather than leaving it waiting for a line that nobody was shown a prompt for.
struct LineWaitCase {
  const char* what;
  bool stdinFromTerminal;
  std::string capacityLine;
  std::string keysBefore;  // typed, and their output shown, while the reader is still there
  std::string shownBefore;
  std::string key;  // the command key that asks for the line
};

class ReaderOfOutputGoneAtALine : public testing::TestWithParam<LineWaitCase> {};

TEST_P(ReaderOfOutputGoneAtALine, EndsTheRunBeforeWaitingForTheLine) {
  const LineWaitCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = c.stdinFromTerminal;
  options.ignoredSignals = {SIGPIPE};
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(reachFirstPrompt(session, c.capacityLine));
  session.sendKeys(c.keysBefore);
  ASSERT_TRUE(session.waitForOutput(opening() + c.shownBefore));
  session.closeOutput();
  session.sendKeys(c.key);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot write standard output: Broken pipe\n");
}

INSTANTIATE_TEST_SUITE_P(Reads, ReaderOfOutputGoneAtALine,
                         testing::Values(LineWaitCase{"set with the line typed on the console", true, "2\r",
                                                      "", "", "s"},
                                         LineWaitCase{"get by name with standard input a pipe held open",
                                                      false, "2\n", "g", "\n" + getPrompt, "n"}),
                         CaseName());

TEST(FailedWrites, AFullDeviceIsReportedOnceWithStatusOne) {
  PtySession::Options options;
  options.stdoutFile = "/dev/full";
  PtySession session({PAIRTABLE}, options);
  session.sendInput("2\na 1\n");
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("spcneq");  // typed ahead: nothing shows to wait for
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot write standard output: No space left on device\n");
  EXPECT_EQ(session.terminalOutput(), "spcne") << "every key but the final one echoed, once";
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// The first failure is the one to tell of: here a full disk, not the hang-up that follows.
TEST(FailedWrites, TheFirstErrorIsTheOneReported) {
  PtySession::Options options;
  options.stdoutFile = "/dev/full";
  options.ignoredSignals = {SIGHUP};  // the failed read itself ends the run
  PtySession session({PAIRTABLE}, options);
  session.sendInput("2\n");
  ASSERT_TRUE(session.waitForKeyMode());  // the prompt before it has failed to show
  session.hangUp();
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(),
            "pairtable: cannot read keys from the console\n"
            "pairtable: cannot write standard output: No space left on device\n");
}

// A read of standard input that fails is no end of input: it is told of, and the run ends there.
TEST(FailedReads, StandardInputADirectoryIsReportedWithStatusOne) {
  PtySession session({"/bin/sh", "-c", "exec \"$0\" </", PAIRTABLE});
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot read standard input: Is a directory\n");
  EXPECT_EQ(session.output(),
            "Defualt constructor is done!\nEnter lenght of pairs...\nconstructor is done!\n"
            "Destructor is done\nDestructor is done\n")
      << "no command prompt, and the tables' trace lines";
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// A terminal that takes no more output for a while: the echo waits for it, and is written whole
// when it takes output again, before the program goes on.
TEST(HeldTerminalOutput, TheEchoWaitsAndIsWrittenWhole) {
  PtySession session({PAIRTABLE});
  session.sendInput("2\n");
  ASSERT_TRUE(session.waitForOutput(opening()));
  ASSERT_TRUE(session.waitForKeyMode());
  session.holdTerminalOutput(true);
  session.sendKeys("p");
  EXPECT_TRUE(session.staysRunningFor(200ms));
  session.holdTerminalOutput(false);
  EXPECT_TRUE(session.waitForOutput(opening() + "\n" + prompt));
  session.sendKeys("eq");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(session.terminalOutput(), "pe") << "every echo, once";
}

// A standard stream closed by the caller stays closed: the console never takes its place.
TEST(ClosedStandardStreams, WithOutputClosedEveryWriteFailsAndNoneReachesTheTerminal) {
  PtySession session({"/bin/sh", "-c", "exec \"$0\" >&-", PAIRTABLE});
  session.sendInput("2\n");
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("peq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot write standard output: Bad file descriptor\n");
  EXPECT_EQ(session.terminalOutput(), "pe") << "only the echoed keys";
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// Opened with standard error closed, the console lands above it all the same: what goes to
// standard error then goes nowhere, not onto the terminal.
TEST(ClosedStandardStreams, WithErrorsClosedTheirMessagesNeverReachTheTerminal) {
  PtySession::Options options;
  options.ignoredSignals = {SIGPIPE};
  PtySession session({"/bin/sh", "-c", "exec \"$0\" 2>&-", PAIRTABLE}, options);
  ASSERT_TRUE(reachFirstPrompt(session));
  session.closeOutput();
  session.sendKeys("p");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.terminalOutput(), "p") << "only the echoed key";
  EXPECT_EQ(session.errorOutput(), "");
}

// With standard input closed too, the lowest free descriptor is 0 and the next 2: the console
// lands above both all the same.
TEST(ClosedStandardStreams, WithInputAndErrorsClosedTheirMessagesNeverReachTheTerminal) {
  PtySession::Options options;
  options.ignoredSignals = {SIGPIPE};
  PtySession session({"/bin/sh", "-c", "exec \"$0\" <&- 2>&-", PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForOutput(opening()));
  ASSERT_TRUE(session.waitForKeyMode());
  session.closeOutput();
  session.sendKeys("p");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.terminalOutput(), "p") << "only the echoed key";
  EXPECT_EQ(session.errorOutput(), "");
}

TEST(ClosedStandardStreams, WithInputClosedTheInputHasEnded) {
  PtySession session({"/bin/sh", "-c", "exec \"$0\" <&-", PAIRTABLE});
  std::string expected = opening();  // the capacity is 0, read from nowhere
  ASSERT_TRUE(session.waitForOutput(expected));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("s");
  expected += "\noper vvoda" + inputError + prompt;
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("eq");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(session.terminalOutput(), "se");
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// Keys typed while the program waits for a line on a pipe are keys, not a line the terminal
// edits and echoes: each is read in turn and echoed once, by the program.
TEST(KeysTypedAhead, DuringALineWaitOnAPipeStayKeys) {
  PtySession session({PAIRTABLE});
  ASSERT_TRUE(reachFirstPrompt(session));
  session.sendKeys("s");
  std::string expected = opening() + "\noper vvoda";
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("x\x7Fp");
  ASSERT_TRUE(session.staysRunningFor(100ms));
  session.sendInput("k 5\n");
  expected += prompt + "\n" + inputError + prompt + "\n" + inputError + prompt + "\nk = 5\n\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  EXPECT_TRUE(session.waitForTerminalOutput("sxp"));
}

TEST(KeysTypedAhead, AfterExitTheFinalKeyNeverShows) {
  PtySession::Options options;
  options.stdoutToTerminal = true;
  PtySession session({PAIRTABLE}, options);
  session.sendInput("2\n");
  session.closeInput();
  ASSERT_TRUE(session.waitForOutputContaining(prompt));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("eZ");  // Exit and the final key at once, before "Good bye!!!" shows
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_TRUE(
      session.output().ends_with(prompt + "e\r\nGood bye!!!\r\nDestructor is done\r\nDestructor is done\r\n"))
      << visible(session.output());
}

// With standard input on the terminal, Ctrl-D ends the read it is typed at; the next read waits
// for new input.
class CtrlDOnTheTerminal : public testing::TestWithParam<Dialogue> {};

TEST_P(CtrlDOnTheTerminal, EndsThatReadOnly) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  play({PAIRTABLE}, GetParam(), options);
}

const std::string startOnTheTerminal = "Defualt constructor is done!\n" + capacityPrompt;

INSTANTIATE_TEST_SUITE_P(Reads, CtrlDOnTheTerminal,
                         testing::Values(Dialogue{"at a set", "", startOnTheTerminal,
                                                  then({{"2\r", "constructor is done!\n" + prompt},
                                                        {"s", "\noper vvoda"},
                                                        {"\x04", inputError + prompt},
                                                        {"s", "\noper vvoda"},
                                                        {"gamma 3\r", prompt},
                                                        command("p", "gamma = 3\n\n")})},
                                         Dialogue{"at the capacity", "", startOnTheTerminal,
                                                  then({{"\x04", "constructor is done!\n" + prompt},
                                                        {"s", "\noper vvoda"},
                                                        {"k 1\r", tableFull + prompt},
                                                        command("a"),
                                                        {"s", "\noper vvoda"},
                                                        {"k 1\r", prompt},
                                                        command("p", "k = 1\n\n")})},
                                         // The value is read; the end after it is forgotten by the next Set.
                                         Dialogue{"after a value at a set", "", startOnTheTerminal,
                                                  then({{"2\r", "constructor is done!\n" + prompt},
                                                        {"s", "\noper vvoda"},
                                                        {"k 5\x04\x04", prompt},
                                                        {"s", "\noper vvoda"},
                                                        {"m 6\r", prompt},
                                                        command("p", "k = 5\n\nm = 6\n\n")})},
                                         // The word ends the name; the Set after it waits for its line.
                                         Dialogue{"inside a word at a get by name", "", startOnTheTerminal,
                                                  then({{"1\r", "constructor is done!\n" + prompt},
                                                        {"g", "\n" + getPrompt},
                                                        {"n", "\nEnter name = "},
                                                        {"abc\x04\x04", nameNotFound + prompt},
                                                        {"s", "\noper vvoda"},
                                                        {"k 1\r", prompt},
                                                        command("p", "k = 1\n\n")})},
                                         Dialogue{"at a get by value", "", startOnTheTerminal,
                                                  then({{"1\r", "constructor is done!\n" + prompt},
                                                        {"g", "\n" + getPrompt},
                                                        {"v", "\nEnter value = "},
                                                        {"\x04", inputError + prompt},
                                                        {"g", "\n" + getPrompt},
                                                        {"v", "\nEnter value = "},
                                                        {"7\r", valueNotFound + prompt}})}),
                         CaseName());

// A terminal other than the console, as standard input, is read through C stdio, which keeps an
// end of input of its own: Ctrl-D there ends that read only, as on the console.
TEST(CtrlDOnAnotherTerminal, EndsThatReadOnly) {
  PtySession::Options options;
  options.stdinFromOtherTerminal = true;
  PtySession session({PAIRTABLE}, options);
  session.sendInput("2\n");
  ASSERT_TRUE(session.waitForOutput(opening()));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("s");
  std::string expected = opening() + "\noper vvoda";
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendInput("\x04");
  expected += inputError + prompt;
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("s");
  expected += "\noper vvoda";
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendInput("k 5\n");
  expected += prompt;
  ASSERT_TRUE(session.waitForOutput(expected)) << "the Set after the end waits for its line";
  session.sendKeys("p");
  expected += "\nk = 5\n\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
  session.sendKeys("eq");
  EXPECT_EQ(session.waitForEnd().code, 0);
}

}  // namespace
