// SPDX-License-Identifier: MIT
// The key reads against a real pseudo-terminal, through a small program that prints each code.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/input/key_codes.h"
#include "console/input/key_decoder.h"
#include "support/case_name.h"
#include "support/first_prompt.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;

std::string line(int code) { return std::to_string(code) + "\n"; }
constexpr int closedConsole = -1;  // what key_probe prints when the console cannot be read

struct KeyCase {
  const char* what;
  std::string typed;
  int code;
  std::string echo;
};

class KeyRead : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyRead, GivesOneKeyAndEchoesOnlyItsCharacter) {
  const KeyCase& c = GetParam();
  PtySession session({KEY_PROBE, "e", "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys(c.typed);
  ASSERT_TRUE(session.waitForOutput("ready\n" + line(c.code) + "ready\n")) << c.what;
  session.sendKeys("z");  // the key after it is still a key of its own
  ASSERT_TRUE(session.waitForOutput("ready\n" + line(c.code) + "ready\n" + line('z')));
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(session.terminalOutput(), c.echo + "z") << c.what;
  EXPECT_EQ(session.terminalOutput().find('\x1B'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRead,
    testing::Values(KeyCase{"letter", "a", 'a', "a"}, KeyCase{"upper case", "S", 'S', "S"},
                    KeyCase{"enter", "\r", key::enter, ""}, KeyCase{"escape alone", "\x1B", key::escape, ""},
                    KeyCase{"arrow", "\x1B[A", key::up, ""}, KeyCase{"arrow ss3", "\x1BOB", key::down, ""},
                    KeyCase{"function key", "\x1B[15~", key::function(5), ""},
                    KeyCase{"alt+x", "\x1Bx", key::alt('x'), ""}, KeyCase{"tab", "\t", key::tab, ""},
                    KeyCase{"e acute", "\xC3\xA9", 0xE9, "\xC3\xA9"},
                    KeyCase{"euro sign", "\xE2\x82\xAC", 0x20AC, "\xE2\x82\xAC"},
                    KeyCase{"first three-byte character", "\xE0\xA0\x80", 0x800, "\xE0\xA0\x80"},
                    KeyCase{"four-byte character", "\xF0\x9F\x98\x80", 0x1F600, "\xF0\x9F\x98\x80"},
                    KeyCase{"invalid utf-8", "\xFF", key::rawByte(0xFF), "?"},
                    // Flow control is off in key mode: these are keys, and the output never freezes.
                    KeyCase{"ctrl-s", "\x13", 0x13, ""}, KeyCase{"ctrl-q", "\x11", 0x11, ""},
                    // So are the terminal's own extensions (the BSDs' and macOS's line-next,
                    // discard, delayed stop and status keys).
                    KeyCase{"ctrl-v", "\x16", 0x16, ""}, KeyCase{"ctrl-o", "\x0F", 0x0F, ""},
                    KeyCase{"ctrl-y", "\x19", 0x19, ""}, KeyCase{"ctrl-t", "\x14", 0x14, ""}),
    CaseName());

// How the bytes of one key may come apart is the decoder's to tell, and its table tests it; here,
// that the reader waits out the delay, and no longer: not before 50 ms have passed, and well
// within a fifth of a second, is an Escape the Escape key.
TEST(KeyReadTiming, AnEscapeAloneIsTheEscapeKeyOnceTheDelayHasPassed) {
  PtySession session({KEY_PROBE, "e", "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  const auto sent = PtySession::Clock::now();
  session.sendKeys("\x1B");
  ASSERT_TRUE(session.waitForOutput("ready\n" + line(key::escape) + "ready\n"));
  const auto answered = PtySession::Clock::now() - sent;
  EXPECT_GE(answered, std::chrono::milliseconds(KeyDecoder::escapeDelayMs));
  EXPECT_LT(answered, 200ms);
  session.sendKeys("[A");  // after the Escape key, these are keys of their own
  EXPECT_TRUE(session.waitForOutput("ready\n" + line(key::escape) + "ready\n" + line('[')));
}

// A stop during the Escape delay is no hang-up: once continued, the Escape is one key.
TEST(KeyReadTiming, AStopDuringTheEscapeDelayKeepsTheEscape) {
  PtySession session({PAIRTABLE});
  ASSERT_TRUE(reachFirstPrompt(session));
  // Read, and so into the delay: Ctrl-Z would flush an Escape still waiting on the terminal.
  ASSERT_TRUE(session.sendKeysAndWaitUntilRead("\x1B"));
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  session.sendSignal(SIGCONT);
  std::string expected = texts::opening() + "\n" + texts::inputError + texts::prompt;
  ASSERT_TRUE(session.waitForOutput(expected));
  EXPECT_TRUE(session.staysRunningFor(100ms));
  session.sendKeys("p");
  expected += "\n" + texts::prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
}

// A byte that broke off one key begins the next, which the next read gives without waiting.
TEST(KeyReadTiming, AKeyLeftPendingIsReadNext) {
  PtySession session({KEY_PROBE, "e", "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("\xC3k");  // a lead byte, then a letter that cannot continue it
  EXPECT_TRUE(session.waitForOutput("ready\n" + line(key::rawByte(0xC3)) + "ready\n" + line('k')));
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(session.terminalOutput(), "?k");
}

TEST(KeyReadSilently, EchoesNothing) {
  PtySession session({KEY_PROBE, "s", "s"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("q");
  ASSERT_TRUE(session.waitForOutput("ready\n" + line('q') + "ready\n"));
  session.sendKeys("\xC3\xA9");
  ASSERT_TRUE(session.waitForOutput("ready\n" + line('q') + "ready\n" + line(0xE9)));
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(session.terminalOutput(), "");
}

TEST(KeyReadAndStandardInput, KeysNeverTakeWhatStandardInputHolds) {
  PtySession session({KEY_PROBE, "e", "l", "e", "l"});
  session.sendInput("first line\nsecond line\n");
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("x");
  ASSERT_TRUE(session.waitForOutput("ready\n" + line('x') + "line:first line\nready\n"));
  session.sendKeys("y");
  EXPECT_TRUE(session.waitForOutput("ready\n" + line('x') + "line:first line\nready\n" + line('y') +
                                    "line:second line\n"));
  EXPECT_EQ(session.waitForEnd().code, 0);
}

TEST(KeyReadAndStandardInput, AKeyTakesNoByteOfTheLineTypedAfterIt) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({KEY_PROBE, "e", "l"}, options);
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("kline typed at once\n");
  EXPECT_TRUE(session.waitForOutput("ready\n" + line('k') + "line:line typed at once\n"));
  EXPECT_EQ(session.waitForEnd().code, 0);
}

TEST(KeyReadAndStandardInput, WorksWithEverythingOnTheTerminal) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session({KEY_PROBE, "e", "l"}, options);
  ASSERT_TRUE(session.waitForOutput("ready\r\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("g");
  ASSERT_TRUE(session.waitForOutput("ready\r\ng103\r\n"));
  EXPECT_FALSE(session.staysRunningFor(100ms) &&
               sameSettings(session.terminalSettings(), session.initialSettings()))
      << "the line is read in key mode";
  session.sendInput("typed\r");  // the program's own line editing echoes it
  EXPECT_TRUE(session.waitForOutput("ready\r\ng103\r\ntyped\r\nline:typed\r\n"));
  EXPECT_EQ(session.waitForEnd().code, 0);
}

TEST(KeyReadWithoutConsole, ReturnsTheClosedCodeAtOnce) {
  PtySession::Options options;
  options.withControllingTerminal = false;
  PtySession session({KEY_PROBE, "e", "s"}, options);
  EXPECT_TRUE(session.waitForOutput("ready\n" + line(closedConsole) + "ready\n" + line(closedConsole), 5s));
  EXPECT_EQ(session.waitForEnd(5s).code, 0);
}

TEST(KeyReadWithoutConsole, HangUpEndsTheRead) {
  PtySession::Options options;
  options.ignoredSignals = {SIGHUP};  // as under nohup: the read itself must notice
  PtySession session({KEY_PROBE, "e"}, options);
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  session.hangUp();
  EXPECT_TRUE(session.waitForOutput("ready\n" + line(closedConsole)));
}

// With a handler that interrupts the read, a resize must not end it.
TEST(KeyReadInterrupted, SignalsThatDoNotEndTheProgramArePassedOver) {
  PtySession session({KEY_PROBE, "w", "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForSettings(false));
  for (const int signal : {SIGWINCH, SIGCONT, SIGWINCH}) {
    session.sendSignal(signal);
  }
  EXPECT_TRUE(session.staysRunningFor(100ms));
  EXPECT_EQ(session.output(), "ready\n");
  session.sendKeys("k");
  EXPECT_TRUE(session.waitForOutput("ready\n" + line('k')));
  EXPECT_EQ(session.waitForEnd().code, 0);
}

// The terminal's settings come back whole however the program leaves a key read.
TEST(KeyReadTerminalSettings, RestoredAfterANormalEnd) {
  PtySession session({KEY_PROBE, "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("a");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// Where the terminal would act on those keys itself, key mode turns that off.
TEST(KeyReadTerminalSettings, KeyModeTurnsTheTerminalsExtensionsOff) {
  PtySession session({KEY_PROBE, "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.waitForKeyMode());
  const termios keys = session.terminalSettings();
  ASSERT_NE(session.initialSettings().c_lflag & IEXTEN, 0U);
  EXPECT_EQ(keys.c_lflag & IEXTEN, 0U);
  EXPECT_NE(keys.c_lflag & ISIG, 0U) << "Ctrl-C, Ctrl-\\ and Ctrl-Z keep their signals";
#ifdef VDSUSP
  EXPECT_EQ(keys.c_cc[VDSUSP], _POSIX_VDISABLE);
#endif
#ifdef VSTATUS
  EXPECT_EQ(keys.c_cc[VSTATUS], _POSIX_VDISABLE);
#endif
  session.sendKeys("a");
  EXPECT_EQ(session.waitForEnd().code, 0);
}

struct SignalCase {
  const char* what;
  std::string typed;  // a key that raises the signal, or empty to send it
  int signal;
};

class KeyReadEndedBySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(KeyReadEndedBySignal, RestoresTheTerminalAndDiesOfTheSignal) {
  const SignalCase& c = GetParam();
  PtySession session({KEY_PROBE, "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  EXPECT_TRUE(session.diesOf(c.signal, c.typed)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Signals, KeyReadEndedBySignal,
                         testing::Values(SignalCase{"ctrl-c", "\x03", SIGINT},
                                         SignalCase{"ctrl-backslash", "\x1C", SIGQUIT},
                                         SignalCase{"sigterm", "", SIGTERM},
                                         SignalCase{"sighup", "", SIGHUP}),
                         CaseName());

TEST(KeyReadSuspended, CtrlZRestoresTheTerminalAndContinuingResumesTheRead) {
  PtySession session({KEY_PROBE, "e"});
  ASSERT_TRUE(session.waitForOutput("ready\n"));
  ASSERT_TRUE(session.suspendAndContinueAtAKey());
  session.sendKeys("w");
  EXPECT_TRUE(session.waitForOutput("ready\n" + line('w')));
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

}  // namespace
