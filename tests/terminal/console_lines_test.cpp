// SPDX-License-Identifier: MIT
// Lines typed on the console while it is standard input, read and edited by the program in the
// key mode it holds for the whole run: a paste is typing, the editing keys change what is stored,
// the terminal's settings never change, and a line survives a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/menu_texts.h"
#include "support/models/model_terminal.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace texts;

// Text as the terminal shows it, output processing turning each line end into CR LF.
std::string onTheTerminal(const std::string& text) {
  std::string shown;
  for (const char ch : text) {
    if (ch == '\n') {
      shown += '\r';
    }
    shown += ch;
  }
  return shown;
}

PtySession::Options everythingOnTheTerminal() {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  return options;
}

// All the terminal shows: with standard output on it, that is standard output too.
const std::string& shownOnTheTerminal(const PtySession& session, bool stdoutToTerminal) {
  return stdoutToTerminal ? session.output() : session.terminalOutput();
}

// Waits until the terminal has shown text since `from`.
testing::AssertionResult waitForTerminal(PtySession& session, bool stdoutToTerminal, std::size_t from,
                                         const std::string& text) {
  const auto deadline = PtySession::Clock::now() + PtySession::scaledForLoad(PtySession::defaultTimeout);
  while (shownOnTheTerminal(session, stdoutToTerminal).size() < from + text.size() &&
         PtySession::Clock::now() < deadline && session.staysRunningFor(10ms)) {
  }
  const std::string& all = shownOnTheTerminal(session, stdoutToTerminal);
  const std::string shown = all.substr(std::min(from, all.size()));
  if (shown == text) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the terminal showed \"" << visible(shown) << "\", not \""
                                     << visible(text) << "\"";
}

// The bytes of the UTF-8 character that lead begins.
std::size_t characterLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// A whole session: sets, a listing, both lookups, a failed read, a copy, the exit and its key.
const std::string wholeSession = "2\rsalpha 5\rSbeta -7\rpgnalpha\rgvx\rgv-7\rcy\xC3\xA9\rex";

const std::string wholeSessionShows = onTheTerminal(
    "Defualt constructor is done!\n" + capacityPrompt + "2\nconstructor is done!\n" + prompt +
    "s\noper vvodaalpha 5\n" + prompt + "S\noper vvodabeta -7\n" + prompt + "p\nalpha = 5\n\nbeta = -7\n\n" +
    prompt + "g\n" + getPrompt + "n\nEnter name = alpha\nValue = 5\n" + prompt + "g\n" + getPrompt +
    "v\nEnter value = x\n" + inputError + prompt + "g\n" + getPrompt + "v\nEnter value = -7\nName = beta\n" +
    prompt + "c\n" + copyPrompt + "yalpha=5 beta=-7 \n" + prompt + "\xC3\xA9\n" + inputError + prompt + "\n" +
    inputError + prompt + "e\n" + goodBye + ending);

TEST(PastedSession, ShowsWhatTheSameKeysTypedOneByOneShow) {
  PtySession pasted({PAIRTABLE}, everythingOnTheTerminal());
  ASSERT_TRUE(pasted.waitForKeyMode()) << "key mode from the start, the capacity read included";
  pasted.sendKeys(wholeSession);  // one write
  EXPECT_EQ(pasted.waitForEnd().code, 0);

  PtySession typed({PAIRTABLE}, everythingOnTheTerminal());
  ASSERT_TRUE(typed.waitForKeyMode());
  // Each character read before the next is typed; its bytes come in one write, as a terminal sends
  // them. The final key ends the program, which then reads no more.
  for (std::size_t at = 0; at < wholeSession.size();) {
    const std::size_t length =
        std::min(wholeSession.size() - at, characterLength(static_cast<unsigned char>(wholeSession[at])));
    const std::string_view character = std::string_view(wholeSession).substr(at, length);
    at += length;
    if (at == wholeSession.size()) {
      typed.sendKeys(character);
    } else {
      ASSERT_TRUE(typed.sendKeysAndWaitUntilRead(character));
    }
  }
  EXPECT_EQ(typed.waitForEnd().code, 0);

  EXPECT_EQ(visible(pasted.output()), visible(typed.output()));
  EXPECT_EQ(visible(pasted.output()), visible(wholeSessionShows));
}

// What is stored is what the line shows after editing.
class EditedLine : public testing::TestWithParam<Dialogue> {};

TEST_P(EditedLine, StoresWhatTheLineShows) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  play({PAIRTABLE}, GetParam(), options);
}

const std::string start = "Defualt constructor is done!\n" + capacityPrompt;
const Step capacity{"2\r", "constructor is done!\n" + prompt};
const Step set{"s", "\noper vvoda"};

INSTANTIATE_TEST_SUITE_P(
    Keys, EditedLine,
    testing::Values(
        Dialogue{"erase", "", start,
                 then({capacity,
                       set,
                       {"alphx\x7F"
                        "a 5\r",
                        prompt},
                       command("p", "alpha = 5\n\n")})},
        Dialogue{"ctrl-h", "", start,
                 then({capacity, set, {"alphx\ba 5\r", prompt}, command("p", "alpha = 5\n\n")})},
        Dialogue{"erase of a whole character", "", start,
                 then({capacity,
                       set,
                       {"n\xC3\xA9\x7F"
                        "e 3\r",
                        prompt},
                       command("p", "ne = 3\n\n")})},
        Dialogue{"kill", "", start,
                 then({capacity, set, {"wrong 9\x15right 1\r", prompt}, command("p", "right = 1\n\n")})},
        Dialogue{"word erase", "", start,
                 then({capacity, set, {"bad name\x17\x17good 2\r", prompt}, command("p", "good = 2\n\n")})},
        Dialogue{"history", "", start,
                 then({capacity,
                       set,
                       {"alpha 5\r", prompt},
                       set,
                       {"\x1B[A\x7F"
                        "6\r",
                        prompt},
                       set,
                       {"\x1B[A\x1B[A\x1B[B\x15"
                        "beta 7\r",
                        prompt},
                       command("p", "alpha = 6\n\nbeta = 7\n\n")})},
        Dialogue{"escape sequences and control bytes", "", start,
                 then({capacity,
                       set,
                       {"a\x1BOPb\x1B[2~\x1B[99~\x07\x1Bx 1\r", prompt},
                       command("p", "ab = 1\n\n")})},
        Dialogue{"ctrl-d after text gives the text", "", start,
                 then({capacity, set, {"gam\x04ma 4\r", prompt}, command("p", "gamma = 4\n\n")})},
        Dialogue{"ctrl-y puts back what ctrl-w and ctrl-w took", "", start,
                 then({capacity, set, {"alpha 5\x17\x17\x19\r", prompt}, command("p", "alpha = 5\n\n")})},
        Dialogue{"alt-d and alt-backspace", "", start,
                 then({capacity,
                       set,
                       {"junk\x1B\x7F"
                        "beta 7\x01\x1B"
                        "dgamma\r",
                        prompt},
                       command("p", "gamma = 7\n\n")})},
        Dialogue{"ctrl-t", "", start,
                 then({capacity, set, {"ab 1\x01\x06\x14\r", prompt}, command("p", "ba = 1\n\n")})},
        Dialogue{"ctrl-_ undoes back to the line as it began", "", start,
                 then({capacity,
                       set,
                       {"good 2\x15"
                        "bad 3\x1F\x1F\r",
                        prompt},
                       command("p", "good = 2\n\n")})},
        Dialogue{"ctrl-l", "", start,
                 then({capacity,
                       set,
                       {"ab\x0C"
                        "c 1\r",
                        prompt},
                       command("p", "abc = 1\n\n")})},
        // What ctrl-d handed over is all the failed line holds: nothing more is waited for.
        Dialogue{"a failed read of a text that ctrl-d ended", "", start,
                 then({capacity,
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = "},
                       {"x\x04", inputError + prompt},
                       set,
                       {"delta 3\r", prompt},
                       command("p", "delta = 3\n\n")})}),
    CaseName());

// Sampled while the program waits for a line and for a key, from the start to the end.
TEST(TerminalSettings, NeverChangeBetweenTheStartAndTheEnd) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({PAIRTABLE}, options);
  std::string expected = start;
  ASSERT_TRUE(session.waitForOutput(expected));
  ASSERT_TRUE(session.waitForKeyMode()) << "key mode already for the capacity";
  const termios keyMode = session.terminalSettings();
  for (const Step& step :
       {capacity, set, Step{"k 1\r", prompt}, Step{"g", "\n" + getPrompt}, Step{"n", "\nEnter name = "},
        Step{"k\r", "Value = 1\n" + prompt}, Step{"g", "\n" + getPrompt}, Step{"v", "\nEnter value = "},
        Step{"x\r", inputError + prompt}, Step{"e", "\n" + goodBye}}) {
    EXPECT_TRUE(sameSettings(session.terminalSettings(), keyMode)) << "before " << visible(step.key);
    session.sendKeys(step.key);
    expected += step.shows;
    ASSERT_TRUE(session.waitForOutput(expected));
    EXPECT_TRUE(session.staysRunningFor(20ms));
    EXPECT_TRUE(sameSettings(session.terminalSettings(), keyMode)) << "after " << visible(step.key);
  }
  session.sendKeys("q");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

struct StopCase {
  const char* what;
  bool stdoutToTerminal;
  std::string shownAgain;
};

class LineAfterAStop : public testing::TestWithParam<StopCase> {};

// Ctrl-Z while a line is typed, then the shell's fg: the line is shown again from the start of
// its row, with the prompt in front where standard output shows on the terminal too; nothing
// extra goes to standard output, and the line goes on where it was.
TEST_P(LineAfterAStop, IsShownAgain) {
  const StopCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = c.stdoutToTerminal;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rs");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvoda"));
  if (!c.stdoutToTerminal) {  // the echo may come after what standard output shows
    ASSERT_TRUE(waitForTerminal(session, false, 0, "2\r\ns"));
  }
  const std::string shownBefore = session.output();
  const std::size_t echoed = shownOnTheTerminal(session, c.stdoutToTerminal).size();
  session.sendKeys("alp");
  ASSERT_TRUE(waitForTerminal(session, c.stdoutToTerminal, echoed, "alp"));
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  EXPECT_TRUE(session.waitForSettings(true)) << "stopped with the terminal's own settings";
  const std::size_t stopped = shownOnTheTerminal(session, c.stdoutToTerminal).size();
  session.sendSignal(SIGCONT);
  EXPECT_TRUE(waitForTerminal(session, c.stdoutToTerminal, stopped, c.shownAgain));
  EXPECT_TRUE(session.waitForKeyMode());
  session.sendKeys("ha 1\rp");
  const std::string after = c.stdoutToTerminal ? "ha 1\r\n" + prompt + "p\r\nalpha = 1\r\n\r\n" + prompt
                                               : prompt + "\nalpha = 1\n\n" + prompt;
  if (c.stdoutToTerminal) {
    EXPECT_TRUE(session.waitForOutput(shownBefore + "alp" + c.shownAgain + after));
  } else {
    EXPECT_TRUE(session.waitForOutput(shownBefore + after)) << "nothing extra on standard output";
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, LineAfterAStop,
                         testing::Values(StopCase{"output on a pipe", false, "\ralp"},
                                         StopCase{"output on the terminal", true, "\roper vvodaalp"}),
                         CaseName());

struct RowCase {
  const char* what;
  bool stdoutToTerminal;
  std::string keys;  // from the start to the end of the run, Home and an X inside a line
  std::string lineStart;
  std::vector<std::string> rows;  // the terminal's rows from the one that begins with lineStart
};

// Where a line starts on its row decides where it wraps: moving back across the row's end finds
// the text where the 80 columns' terminal shows it.
class LineStart : public testing::TestWithParam<RowCase> {};

TEST_P(LineStart, IsWhereTheTerminalShowsIt) {
  const RowCase& c = GetParam();
  PtySession::Options options = everythingOnTheTerminal();
  options.stdoutToTerminal = c.stdoutToTerminal;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys(c.keys);
  EXPECT_EQ(session.waitForEnd().code, 0);
  ModelTerminal terminal(80);
  terminal.play(shownOnTheTerminal(session, c.stdoutToTerminal));
  EXPECT_FALSE(terminal.confused());
  const std::vector<std::string> rows = terminal.rows(0);
  const auto line = std::find_if(rows.begin(), rows.end(),
                                 [&c](const std::string& row) { return row.starts_with(c.lineStart); });
  ASSERT_NE(line, rows.end());
  EXPECT_EQ(
      std::vector<std::string>(line, std::min(line + static_cast<std::ptrdiff_t>(c.rows.size()), rows.end())),
      c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineStart,
    testing::Values(
        // Ctrl-D hands over the text before it without a line end, and the same row goes on.
        RowCase{"after the text that ctrl-d handed over",
                true,
                "2\rsgam\x04ma" + std::string(64, ' ') + " 1\x1B[HX\rpeq",
                "oper vvoda",
                {"oper vvodagamXma", " 1"}},
        // With standard output elsewhere the row shows only the echo: here a wide character first.
        RowCase{"after the echo of a wide character",
                false,
                "2\r\xE4\xBD\xA0s" + std::string(76, 'a') + "\xE4\xBD\xA0\x1B[HX\x1B[F 1\rpeq",
                "\xE4\xBD\xA0s",
                {"\xE4\xBD\xA0sX" + std::string(76, 'a'), "\xE4\xBD\xA0 1"}},
        // A line's Enter starts a row: the next key's echo is at its start, whatever came before.
        RowCase{"after a line and the next key's echo",
                false,
                "2\rsk 1\rs" + std::string(78, 'a') + "\x1B[HX\x1B[F 2\rpeq",
                "sX",
                {"sX" + std::string(78, 'a'), " 2"}}),
    CaseName());

// With echo off nothing typed shows, but the prompt is shown again after a stop in a line, where
// standard output shows on the terminal.
TEST(LineAfterAStopWithEchoOff, ShowsThePromptAgain) {
  PtySession::Options options = everythingOnTheTerminal();
  options.terminal = [](termios& settings) {
    settings.c_iflag |= IUTF8;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  };
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rs");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvoda"));
  ASSERT_TRUE(session.sendKeysAndWaitUntilRead("alp"));  // a stop key would flush them unread
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  const std::size_t stopped = session.output().size();
  session.sendSignal(SIGCONT);
  EXPECT_TRUE(session.waitForKeyMode());
  session.sendKeys("ha 1\rp");
  EXPECT_TRUE(session.waitForOutputContaining("alpha = 1"));
  EXPECT_EQ(session.output().substr(stopped, 11), "\roper vvoda");
}

// A paste whose echo is more than the key reader keeps for the echo at once (the line, then Home
// and a character that makes the whole line shown again) at a Set on a 40 columns' terminal: the
// echo goes out in parts, the terminal shows the prompt and the line, and the line is stored.
TEST(LongPaste, IsShownAndStored) {
  PtySession::Options options = everythingOnTheTerminal();
  options.columns = 40;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rs");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvoda"));
  const std::string line = "alpha " + std::string(3993, '0') + "5";
  session.sendKeys(line.substr(1) + "\x1B[H" + line.substr(0, 1) + "\rpex");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_NE(session.output().find("alpha = 5"), std::string::npos);
  ModelTerminal terminal(40);
  terminal.play(session.output());
  EXPECT_FALSE(terminal.confused());
  ModelTerminal fresh(40);
  fresh.play("oper vvoda" + line);
  const std::vector<std::string> rows = terminal.rows(0);
  const auto first = std::find_if(rows.begin(), rows.end(),
                                  [](const std::string& row) { return row.starts_with("oper vvodaalpha"); });
  ASSERT_NE(first, rows.end());
  const std::vector<std::string> lineRows = fresh.rows(0);
  EXPECT_EQ(std::vector<std::string>(
                first, std::min(first + static_cast<std::ptrdiff_t>(lineRows.size()), rows.end())),
            lineRows);
}

// The window narrows from 40 columns to 25 while a line of three rows at the new width is typed:
// the prompt and the line are drawn again from their first row, as a terminal that reflows the
// rows shows them, and the keys after go on at the new width.
TEST(ResizedLine, IsShownAgainAtTheNewWidth) {
  PtySession::Options options = everythingOnTheTerminal();
  options.columns = 40;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rs");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvoda"));
  const std::string line = "alpha" + std::string(39, ' ') + "7";  // 55 columns with the prompt
  std::string expected = session.output() + line;
  session.sendKeys(line);
  ASSERT_TRUE(session.waitForOutput(expected));
  session.resize(25, 24);
  expected += "\r\x1B[2A\x1B[Joper vvoda" + line;  // the cursor was on the third row of 25
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys(
      "\x7F"
      "8\x1B[H\x1B[F\r");
  expected += "\b \b8\x1B[2A\x1B[5C\x1B[2B\b\b\b\b\b\r\n" + prompt;
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("pex");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_NE(session.output().find("alpha = 8"), std::string::npos);
}

// Key mode comes without throwing away what was typed ahead: a capacity line typed before the
// program started is the capacity.
TEST(TypedBeforeTheStart, TheCapacityLineIsKept) {
  PtySession::Options options = everythingOnTheTerminal();
  options.typedBeforeStart = "2\r";
  PtySession session({PAIRTABLE}, options);
  // The terminal's own echo, then the line as the program reads it at the prompt.
  EXPECT_TRUE(session.waitForOutput("2\r\n" + onTheTerminal(start + "2\nconstructor is done!\n" + prompt)));
}

// Only the controlling terminal is the console: a second terminal as standard input is read
// in its own line mode, while the keys still come from the console.
TEST(OtherTerminalAsInput, GivesTheLinesWhileTheConsoleGivesTheKeys) {
  PtySession::Options options;
  options.stdinFromOtherTerminal = true;
  PtySession session({PAIRTABLE}, options);
  session.sendInput("2\n");
  ASSERT_TRUE(session.waitForOutput(opening()));
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("s");
  std::string expected = opening() + "\noper vvoda";
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("x 1\r");  // keys, not the line
  EXPECT_TRUE(session.staysRunningFor(100ms));
  EXPECT_EQ(session.output(), expected);
  session.sendInput("k 5\n");
  expected += prompt;
  for (int key = 0; key < 4; ++key) {
    expected += "\n" + inputError + prompt;
  }
  ASSERT_TRUE(session.waitForOutput(expected));
  session.sendKeys("p");
  expected += "\nk = 5\n\n" + prompt;
  EXPECT_TRUE(session.waitForOutput(expected));
}

// Every change of the terminal's mode, at the first key, at a stop and its continue, and at the
// end, with standard input a pipe and the console: each made with the guarded signals blocked.
struct ModeCase {
  const char* what;
  bool stdinFromTerminal;
};

// The program with the probe preloaded.
PtySession::Options probed(PtySession::Options options) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment = {
      std::string("LD_PRELOAD=") + TCSETATTR_PROBE,
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
  return options;
}

const std::string blocked = "mode change: signals blocked\n";

class ModeChange : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeChange, HappensWithTheGuardedSignalsBlocked) {
  const ModeCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = c.stdinFromTerminal;
  PtySession session({PAIRTABLE}, probed(options));
  ASSERT_TRUE(session.waitForOutputContaining(capacityPrompt));
  session.sendInput(c.stdinFromTerminal ? "2\r" : "2\n");
  ASSERT_TRUE(session.waitForOutputContaining(prompt));
  ASSERT_TRUE(session.suspendAndContinueAtAKey());
  session.sendKeys("eq");
  EXPECT_EQ(session.waitForEnd().code, 0);
  // Key mode, its own at the stop, key mode again, its own at the end.
  EXPECT_EQ(session.errorOutput(), blocked + blocked + blocked + blocked);
}

// The run that ends at once when the reader of standard output has gone restores the terminal
// in the same way.
TEST(ModeChangeAtExit, HappensWithTheGuardedSignalsBlocked) {
  PtySession::Options options;
  options.ignoredSignals = {SIGPIPE};
  PtySession session({PAIRTABLE}, probed(options));
  session.sendInput("2\n");
  ASSERT_TRUE(session.waitForOutput(opening()));
  ASSERT_TRUE(session.waitForKeyMode());
  session.closeOutput();
  session.sendKeys("p");
  EXPECT_EQ(session.waitForEnd().code, 1);
  EXPECT_EQ(session.errorOutput(),
            blocked + "pairtable: cannot write standard output: Broken pipe\n" + blocked);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// A terminal that fails a change, or cannot say who has it: the session tries the change again
// at the next read (here the change at the start fails, and the capacity's line read makes it),
// and never takes a failed ask for the background, which would stop the
// program (SIGTTOU) again and again. The keys are answered as ever.
struct TroubleCase {
  const char* what;
  const char* setting;  // the probe's
  bool stdinFromTerminal;
};

class TroubledTerminal : public testing::TestWithParam<TroubleCase> {};

TEST_P(TroubledTerminal, StillGetsItsKeysAnswered) {
  const TroubleCase& c = GetParam();
  PtySession::Options options = probed({});
  options.stdinFromTerminal = c.stdinFromTerminal;
  options.environment.emplace_back(c.setting);
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForOutputContaining(capacityPrompt));
  session.sendInput(c.stdinFromTerminal ? "2\r" : "2\n");
  ASSERT_TRUE(session.waitForOutput(opening()));
  session.sendKeys("p");
  EXPECT_TRUE(session.waitForOutput(opening() + "\n" + prompt)) << "the key answered at once";
  session.sendKeys("eq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

INSTANTIATE_TEST_SUITE_P(Failures, TroubledTerminal,
                         testing::Values(TroubleCase{"the first change fails, with a line read first",
                                                     "PROBE_FAIL_TCSETATTR=1", true},
                                         TroubleCase{"no foreground to be had", "PROBE_NO_FOREGROUND=1",
                                                     false}),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(StandardInput, ModeChange,
                         testing::Values(ModeCase{"a pipe", false}, ModeCase{"the console", true}),
                         CaseName());

}  // namespace
