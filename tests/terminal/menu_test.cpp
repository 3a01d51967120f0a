// SPDX-License-Identifier: MIT
// The whole program under a real pseudo-terminal: keys on the terminal, lines on standard input,
// standard output compared byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/first_prompt.h"
#include "support/memory_limit.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

using namespace texts;

// Text as Windows PowerShell 5 writes a file with `>`: UTF-16 after its byte-order mark.
std::string utf16(std::u16string_view text, bool littleEndian) {
  // The bytes are gathered in a std::string used as a plain byte buffer: most of the text here is
  // ASCII, so many of the bytes are zero, and the result must travel with its length rather than
  // as a C string.
  std::string bytes;
  // The mark goes through the same split as the text, so it comes out as FF FE in little-endian
  // order and FE FF in big-endian. The loop takes code units, not characters: 😀 is the surrogate
  // pair D83D DE00, and each half has its two bytes ordered on its own.
  for (const char16_t unit : u"\uFEFF" + std::u16string(text)) {
    const auto high = static_cast<char>(unit >> 8U);
    const auto low = static_cast<char>(unit & 0xFFU);
    // The braces build a string of exactly these two characters, zero or not. The digit 3, U+0033,
    // becomes 33 00 in little-endian order and 00 33 in big-endian.
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// The fixture has no state of its own. Both instantiations below, Commands and MendedFaults, feed
// the one TEST_P, so a new case needs only a Dialogue in either list.
class MenuDialogue : public testing::TestWithParam<Dialogue> {};

// A Dialogue gives a name, the standard input for the whole session, the output expected up to the
// first prompt, and the steps, each a key with the text it must show. Keys and input lines are
// separate streams: a key picks the command, and the command then takes what it needs from the
// input.
TEST_P(MenuDialogue, ShowsExactlyThis) { play({PAIRTABLE}, GetParam()); }

// One input serves all the steps of a case, so its order must match the commands. In "set and
// print" the 2 is the capacity, the first set takes "alpha 42", and the second takes "beta" and
// "-7" across a line break. Get by value gives the first slot that matches: 7 finds x, not y.
// After Copy only a small y lists the pairs; Y and n go straight back to the prompt. A full table
// still takes a set that replaces a name it holds, as "a 3" does at capacity 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, MenuDialogue,
    testing::Values(
        Dialogue{"start and exit", "2\n", opening(), then({})},
        Dialogue{"exit in upper case", "2\n", opening(), {{"E", "\nGood bye!!!\n"}, finalKey("E")}},
        Dialogue{
            "set and print", "2\nalpha 42\nbeta\n-7\n", opening(),
            then({command("s", "oper vvoda"), command("S", "oper vvoda"),
                  command("p", "alpha = 42\n\nbeta = -7\n\n"), command("P", "alpha = 42\n\nbeta = -7\n\n")})},
        Dialogue{"print of an empty table", "2\n", opening(),
                 then({command("p"), command("a"), command("A")})},
        Dialogue{"replace keeps the slot", "3\na 1\nb 2\na 9\n", opening(),
                 then({command("s", "oper vvoda"), command("s", "oper vvoda"), command("s", "oper vvoda"),
                       command("p", "a = 9\n\nb = 2\n\n")})},
        Dialogue{"get by name", "2\nalpha 42\nalpha\nbeta\n", opening(),
                 then({command("s", "oper vvoda"),
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = Value = 42\n" + prompt},
                       {"G", "\n" + getPrompt},
                       {"N", "\nEnter name = " + nameNotFound + prompt}})},
        Dialogue{"get by value", "3\nx 7\ny 7\nno 5\n7\n5\n8\n", opening(),
                 then({command("s", "oper vvoda"),
                       command("s", "oper vvoda"),
                       command("s", "oper vvoda"),
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = Name = x\n" + prompt},
                       {"g", "\n" + getPrompt},
                       {"V", "\nEnter value = Name = no\n" + prompt},
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = " + valueNotFound + prompt}})},
        Dialogue{"other get answers keep the menu running", "1\n", opening(),
                 then({{"g", "\n" + getPrompt},
                       {"e", "\n" + prompt},
                       {"g", "\n" + getPrompt},
                       {"E", "\n" + prompt},
                       {"g", "\n" + getPrompt},
                       {"x", "\n" + prompt},
                       {"g", "\n" + getPrompt},
                       {"\r", "\n" + prompt},
                       {"g", "\n" + getPrompt},
                       {"\x1B[A", "\n" + prompt}})},
        Dialogue{"copy and list on the prompt's line", "2\na 1\nb 2\n", opening(),
                 then({command("s", "oper vvoda"),
                       command("s", "oper vvoda"),
                       {"c", "\n" + copyPrompt},
                       {"y", "a=1 b=2 \n" + prompt},
                       {"C", "\n" + copyPrompt},
                       {"Y", prompt},
                       {"c", "\n" + copyPrompt},
                       {"n", prompt}})},
        Dialogue{"copy of an empty table", "0\n", opening(),
                 then({{"c", "\n" + copyPrompt}, {"y", "\n" + prompt}})},
        Dialogue{"copy keeps its own pairs", "2\na 1\na 5\n", opening(),
                 then({command("s", "oper vvoda"),
                       {"c", "\n" + copyPrompt},
                       {"n", prompt},
                       command("s", "oper vvoda"),
                       command("p", "a = 5\n\n"),
                       {"c", "\n" + copyPrompt},
                       {"y", "a=5 \n" + prompt}})},
        Dialogue{"add pair on capacity 0", "0\na 1\na 1\n", opening(),
                 then({command("s", "oper vvoda" + tableFull), command("a"), command("s", "oper vvoda"),
                       command("p", "a = 1\n\n")})},
        Dialogue{"full table", "1\na 1\nb 2\na 3\n", opening(),
                 then({command("s", "oper vvoda"), command("s", "oper vvoda" + tableFull),
                       command("s", "oper vvoda"), command("p", "a = 3\n\n")})},
        Dialogue{"unknown keys", "1\n", opening(),
                 then({command("b", inputError), command("z", inputError), command("7", inputError),
                       command(" ", inputError), command("\r", inputError), command("\x1B", inputError),
                       command("\x1B[A", inputError), command("\x1BOP", inputError),
                       command("\x1B[15~", inputError), command("\xC3\xA9", inputError),
                       command("\x01", inputError), command("\x1Bs", inputError),
                       // Ctrl-S and Ctrl-Q: flow control is off, so they are keys like any other
                       command("\x13", inputError), command("\x11", inputError)})},
        Dialogue{"type-ahead gives two sets from one line", "2\nx1 2 y3 4\n", opening(),
                 then({command("s", "oper vvoda"), command("s", "oper vvoda"),
                       command("p", "x1 = 2\n\ny3 = 4\n\n")})},
        Dialogue{"get by name leaves the rest of the line", "2\nfoo bar 5\n", opening(),
                 then({{"g", "\n" + getPrompt},
                       {"n", "\nEnter name = " + nameNotFound + prompt},
                       command("s", "oper vvoda"),
                       command("p", "bar = 5\n\n")})}),
    CaseName());

// The limits are tested from both sides: 2147483648 and -2147483649 are each one step outside a
// 32-bit int, and a name of 21 letters is refused where 20 are stored. A value ends at the first
// character that is not part of it, so "12abc 4" gives 12 and leaves "abc 4" as the next pair,
// while a refused value takes the rest of its line, "tail", with it. Literals holding \0 need the
// s suffix, or they would end there. The byte-order marks are split from the text after them
// because a hex escape would swallow a following 2, 5 or a.
INSTANTIATE_TEST_SUITE_P(
    MendedFaults, MenuDialogue,
    testing::Values(
        Dialogue{"a value of 0 is found by name", "1\nzero 0\nzero\n", opening(),
                 then({command("s", "oper vvoda"),
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = Value = 0\n" + prompt}})},
        Dialogue{"a failed set stores nothing and reads on",
                 "3\ngamma xyz\nok 3\nbig 2147483648 tail\nsmall -2147483649\nlast 1\n", opening(),
                 then({command("s", "oper vvoda" + inputError), command("s", "oper vvoda"),
                       command("s", "oper vvoda" + inputError), command("s", "oper vvoda" + inputError),
                       command("s", "oper vvoda"), command("p", "ok = 3\n\nlast = 1\n\n")})},
        Dialogue{"a name too long fails at once", "2\nabcdefghijklmnopqrstu 5\nabcdefghijklmnopqrst 6\n",
                 opening(),
                 then({command("s", "oper vvoda" + inputError), command("s", "oper vvoda"),
                       command("p", "abcdefghijklmnopqrst = 6\n\n")})},
        // Kept, a NUL would end each name at "a": the second pair would replace the first.
        Dialogue{"a name holding a nul is refused at a set", "3\na\0b 1\na\0c 2\nab 3\n"s, opening(),
                 then({command("s", "oper vvoda" + inputError), command("s", "oper vvoda" + inputError),
                       command("s", "oper vvoda"), command("p", "ab = 3\n\n")})},
        // Listed, these names would set the terminal's title, clear its screen and turn it red.
        Dialogue{"names holding control characters are refused at a set",
                 "2\n\x1B]0;PWNED\x07x 1\n\x1B[2J\x1B[31mred 2\n", opening(),
                 then({command("s", "oper vvoda" + inputError), command("s", "oper vvoda" + inputError),
                       command("p")})},
        Dialogue{"a number followed by letters", "2\nn 12abc 4\n", opening(),
                 then({command("s", "oper vvoda"), command("s", "oper vvoda"),
                       command("p", "n = 12\n\nabc = 4\n\n")})},
        Dialogue{"set at the end of input", "2\nlonely", opening(),
                 then({command("s", "oper vvoda" + inputError), command("s", "oper vvoda" + inputError),
                       command("p")})},
        Dialogue{"a bad capacity is asked again", "abc def\n-3\n\n\n2\n",
                 opening(inputError + capacityPrompt + inputError + capacityPrompt), then({})},
        Dialogue{"a refused capacity drops the rest of its line", "-3 5\n1\na 1\nb 2\n",
                 opening(inputError + capacityPrompt),
                 then({command("s", "oper vvoda"), command("s", "oper vvoda" + tableFull)})},
        Dialogue{"a capacity out of range", "99999999999\n1\n", opening(inputError + capacityPrompt),
                 then({})},
        Dialogue{"a byte-order mark before the capacity",
                 "\xEF\xBB\xBF"
                 "2\n\xEF\xBB\xBF"
                 "a 1\n",
                 opening(),
                 then({command("s", "oper vvoda"), command("p",
                                                           "\xEF\xBB\xBF"
                                                           "a = 1\n\n")})},
        Dialogue{"only the start of a byte-order mark",
                 "\xEF\xBB"
                 "2\n",
                 opening(inputError + capacityPrompt), then({})},
        Dialogue{"only the first byte of a byte-order mark",
                 "\xEF"
                 "5\n",
                 opening(inputError + capacityPrompt), then({})},
        Dialogue{"a byte-order mark after a refused capacity is text",
                 "-1\n\xEF\xBB\xBF"
                 "5\n",
                 opening(inputError + capacityPrompt + inputError + capacityPrompt), then({})},
        Dialogue{"a utf-16 little-endian file", utf16(u"3\r\ncafé 1\r\n名前 2\r\n😀 3\r\n名前\r\n", true),
                 opening(),
                 then({command("s", "oper vvoda"),
                       command("s", "oper vvoda"),
                       command("s", "oper vvoda"),
                       command("p", "café = 1\n\n名前 = 2\n\n😀 = 3\n\n"),
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = Value = 2\n" + prompt}})},
        Dialogue{"a utf-16 big-endian file", utf16(u"1\nnaïve -4\n", false), opening(),
                 then({command("s", "oper vvoda"), command("p", "naïve = -4\n\n")})},
        Dialogue{"a capacity followed by letters", "3abc 7\n", opening(),
                 then({command("s", "oper vvoda"), command("p", "abc = 7\n\n")})},
        Dialogue{"no capacity before the end of input", "", opening(),
                 then({command("s", "oper vvoda" + inputError), command("a"), command("p")})},
        Dialogue{"get by value reads safely", "1\nabc\n99999999999\n7 8\n", opening(),
                 then({{"g", "\n" + getPrompt},
                       {"v", "\nEnter value = " + inputError + prompt},
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = " + inputError + prompt},
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = " + valueNotFound + prompt},
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = " + valueNotFound + prompt},
                       {"g", "\n" + getPrompt},
                       {"v", "\nEnter value = " + inputError + prompt}})},
        Dialogue{"a name holding a nul is not found", "1\nab 1\nab\0x\nab\n"s, opening(),
                 then({command("s", "oper vvoda"),
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = " + nameNotFound + prompt},
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = Value = 1\n" + prompt}})},
        Dialogue{"get by name reads safely", "1\nabcdefghijklmnopqrst 1\nabcdefghijklmnopqrstuvwxyz\n",
                 opening(),
                 then({command("s", "oper vvoda"),
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = " + nameNotFound + prompt},
                       {"g", "\n" + getPrompt},
                       {"n", "\nEnter name = " + inputError + prompt}})}),
    CaseName());

// Leaving takes two keys. The command key prints the farewell, then the program holds until one
// more key arrives, and only after that does it print its closing lines and end.
TEST(MenuExit, WaitsForOneUnechoedKeyAndRestoresTheTerminal) {
  PtySession session({PAIRTABLE});
  ASSERT_TRUE(reachFirstPrompt(session, "1\n"));
  session.sendKeys("e");
  ASSERT_TRUE(session.waitForOutput(opening() + "\nGood bye!!!\n"));
  // The farewell alone does not prove that the program waits, since it could be about to end.
  // Staying alive for 300 ms with no key sent shows that it does.
  EXPECT_TRUE(session.staysRunningFor(300ms));
  // The output is compared again after the pause, so that closing lines printed before the key
  // would be caught.
  EXPECT_EQ(session.output(), opening() + "\nGood bye!!!\n");

  session.sendKeys("s");  // not a command now, and not shown
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(session.output(), opening() + "\nGood bye!!!\n" + ending);
  // Just the command key is on the terminal: the "s" that ended the wait was read without echo.
  EXPECT_EQ(session.terminalOutput(), "e");
  // Compared after the program has ended, since the settings differ from the initial ones while it
  // reads keys.
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// Keys are echoed on the terminal while the program's text goes to standard output, so the two are
// collected and checked apart.
TEST(MenuEcho, ShowsCommandKeysAndAnswersOnTheTerminal) {
  PtySession session({PAIRTABLE});
  ASSERT_TRUE(reachFirstPrompt(session, "1\n"));
  // The steps alternate commands and answers: q answers the get question and n the copy question,
  // so neither is read as a command. Their order matters, as each key is judged by the question
  // open at that moment.
  for (const Step& step : {Step{"x", "\n" + inputError + prompt}, Step{"\x1B[A", "\n" + inputError + prompt},
                           Step{"g", "\n" + getPrompt}, Step{"q", "\n" + prompt},
                           Step{"c", "\n" + copyPrompt}, Step{"n", prompt}}) {
    // Taken before the key is sent, so that the step is checked as an addition to all that came
    // before. It is complete, because the previous step has waited for its whole text.
    const std::string before = session.output();
    session.sendKeys(step.key);
    ASSERT_TRUE(session.waitForOutput(before + step.shows));
  }
  // Six keys leave five characters, as the arrow key has none to show and must not leave its
  // escape sequence behind. This waits instead of comparing at once, because the echo arrives by
  // another channel than the output just seen.
  EXPECT_TRUE(session.waitForTerminalOutput("xgqcn"));
}

// With no terminal there can be no keys: the program says so and ends before it reads or writes
// anything else, so that its input is still there for whatever reads it next.
TEST(MenuWithoutConsole, SaysSoAtOnceAndLeavesItsInputUnread) {
  PtySession::Options options;
  options.withControllingTerminal = false;
  // The shell takes the first argument after the script as $0, so "$0" runs pairtable. The
  // program, the echo and cat run in turn on the same standard input, and cat copies out whatever
  // the program left there. A byte that the program had read ahead into a buffer would be missing
  // from cat's output.
  PtySession session({"/bin/sh", "-c", R"("$0"; echo "status $?"; cat)", PAIRTABLE}, options);
  session.sendInput("2\nfirst 1\n");
  // Without an end of input cat would go on waiting for more, and the shell would not finish.
  session.closeInput();
  const PtySession::Ending end = session.waitForEnd(5s);
  EXPECT_TRUE(end.exited);
  // This is the shell's status, which is that of cat, its last command. The program's own status
  // is the 1 in the "status 1" line.
  EXPECT_EQ(end.code, 0);
  // The first line is the shell's, so the program has printed nothing on standard output, not even
  // its opening. The input follows whole, with the capacity line still at its head.
  EXPECT_EQ(session.output(), "status 1\n2\nfirst 1\n");
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot read keys from the console\n");
}

// The key opens a dialogue from the main prompt, and prompt is the question it then shows; the
// terminal is lost while that question waits for its answer.
struct HangUpCase {
  const char* what;
  std::string key;
  std::string prompt;
};

class HangUpInADialogue : public testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpInADialogue, EndsWithStatusOne) {
  const HangUpCase& c = GetParam();
  PtySession::Options options;
  // SIGHUP would by default kill the program before it could report anything. Ignored, it leaves
  // the failed key read as the only sign that the terminal is gone.
  options.ignoredSignals = {SIGHUP};
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(reachFirstPrompt(session));
  session.sendKeys(c.key);
  // The question must be on show before the hang-up; otherwise the terminal might be lost at the
  // command read, and the case would not test the answer.
  ASSERT_TRUE(session.waitForOutput(opening() + "\n" + c.prompt));
  session.hangUp();
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_EQ(end.code, 1);
  // The newline ends the line on which the question was left open, and the closing lines still
  // follow: a lost terminal ends the run in the ordinary way, with nothing cut off, but with
  // status 1 and a message on standard error.
  EXPECT_EQ(session.output(), opening() + "\n" + c.prompt + "\n" + ending);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot read keys from the console\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, HangUpInADialogue,
                         testing::Values(HangUpCase{"at the get answer", "g", getPrompt},
                                         HangUpCase{"at the copy answer", "c", copyPrompt}),
                         CaseName());

// The counterpart of the hang-up in a dialogue. Here the work is done and the last key carries no
// choice, so its loss is taken as the key itself: the closing lines follow directly and the status
// is 0, not 1.
TEST(MenuWithoutConsole, HangUpAtTheFinalKeyIsANormalEnd) {
  PtySession::Options options;
  options.ignoredSignals = {SIGHUP};
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(reachFirstPrompt(session));
  session.sendKeys("e");
  ASSERT_TRUE(session.waitForOutput(opening() + "\nGood bye!!!\n"));
  session.hangUp();
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(session.output(), opening() + "\nGood bye!!!\n" + ending);
}

// As a person uses it: lines typed on the terminal too, with its own line editing.
TEST(MenuOnTheTerminal, LinesAndKeysFromTheSameTerminal) {
  // The capacity and the pairs now come from the terminal that also gives the keys, so the program
  // has to move between line editing and key reading within one session. Standard output stays
  // apart, which keeps the echo out of the expected text.
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({PAIRTABLE}, options);
  // The opening is spelled out in parts because the test has to stop at the capacity question and
  // type the answer. The first words must match what the program prints letter for letter,
  // spelling included.
  const std::string start = "Defualt constructor is done!\n" + capacityPrompt;
  ASSERT_TRUE(session.waitForOutput(start));
  // Enter sends a carriage return, which the terminal's line editing turns into the newline that
  // ends the line.
  session.sendInput("x\r");
  ASSERT_TRUE(session.waitForOutput(start + inputError + capacityPrompt));
  session.sendInput("2\r");
  std::string expected = start + inputError + capacityPrompt + "constructor is done!\n" + prompt;
  ASSERT_TRUE(session.waitForOutput(expected));

  // Each call adds to the shared expected text and compares the whole output so far, so the calls
  // depend on their order, and stray text from an earlier step makes a later one fail. Lines go
  // through sendKeys as well, since standard input is the same terminal.
  const auto type = [&](const std::string& keys, const std::string& shows) {
    session.sendKeys(keys);
    expected += shows;
    return session.waitForOutput(expected);
  };
  ASSERT_TRUE(type("s", "\noper vvoda"));
  ASSERT_TRUE(type("alpha 42\r", prompt));
  ASSERT_TRUE(type("g", "\n" + getPrompt));
  ASSERT_TRUE(type("n", "\nEnter name = "));
  // The value follows "Enter name = " directly in the output, because the typed name and its
  // newline are echoed on the terminal only.
  ASSERT_TRUE(type("alpha\r", "Value = 42\n" + prompt));
  ASSERT_TRUE(type("c", "\n" + copyPrompt));
  ASSERT_TRUE(type("y", "alpha=42 \n" + prompt));
  ASSERT_TRUE(type("e", "\nGood bye!!!\n"));
  // The last key is Enter, and it too leaves no trace on the terminal.
  ASSERT_TRUE(type("\r", ending));
  EXPECT_EQ(session.waitForEnd().code, 0);
  // Typed lines end in \r\n, echoed by the terminal's line editing, while single keys are echoed
  // bare. So s runs into "alpha 42", g and n into "alpha", and c, y and e stand together at the
  // end.
  EXPECT_EQ(session.terminalOutput(), "x\r\n2\r\nsalpha 42\r\ngnalpha\r\ncye");
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// With standard output on the terminal too, echo and program text share one stream, and each
// newline the program writes arrives as \r\n. The test therefore looks for pieces of the output in
// turn instead of comparing it whole.
TEST(MenuOnTheTerminal, EverythingOnTheTerminal) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForOutputContaining("Enter lenght of pairs...\r\n"));
  session.sendInput("1\r");
  ASSERT_TRUE(session.waitForOutputContaining("constructor is done!\r\n" + prompt));
  session.sendKeys("s");
  ASSERT_TRUE(session.waitForOutputContaining("oper vvoda"));
  session.sendInput("k 5\r");
  // The "k 5" is the echo of the typed line, and the prompt after it is the program's answer to
  // the set.
  ASSERT_TRUE(session.waitForOutputContaining("k 5\r\n" + prompt));
  session.sendKeys("p");
  // The p is the key's echo. The program's own newline moves off the prompt's line before the
  // listing, whose blank line shows as the second \r\n.
  ASSERT_TRUE(session.waitForOutputContaining("p\r\nk = 5\r\n\r\n" + prompt));
  session.sendKeys("e");
  ASSERT_TRUE(session.waitForOutputContaining("Good bye!!!\r\n"));
  session.sendKeys("z");
  EXPECT_EQ(session.waitForEnd().code, 0);
  // Nothing stands between the farewell and the closing lines, so the z was not echoed. The
  // destructor line comes twice, as the program holds two tables, the working one and the copy.
  EXPECT_TRUE(session.output().ends_with("Good bye!!!\r\nDestructor is done\r\nDestructor is done\r\n"))
      << visible(session.output());
}

// Storage that cannot be had, with the program's address space limited.
class MenuMemory : public testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so each test of this fixture is covered by
  // the one check.
  void SetUp() override {
    if (!addressSpaceLimitsWork()) {
      GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    }
  }
  static PtySession::Options limited() {
    PtySession::Options options;
    // This is 512 MiB, or 536870912 bytes. The sizes in the tests below are chosen against it, so
    // a change here means working them out again.
    options.addressSpaceLimit = rlim_t{512} << 20U;
    return options;
  }
};

// At 28 bytes a slot, a hundred million slots need about 2.8 GB, far over the limit. The refusal
// must leave the program able to take the next line, 2, as its capacity and go on as usual.
TEST_F(MenuMemory, ACapacityBeyondMemoryIsAskedAgain) {
  play({PAIRTABLE},
       {"capacity beyond memory", "100000000\n2\na 1\n", opening(notEnoughMemory + capacityPrompt),
        then({command("s", "oper vvoda"), command("p", "a = 1\n\n")})},
       limited());
}

// Twelve million slots of 28 bytes take about 320 MiB; two tables would need about 641 MiB against
// the limit of 512. The copy command answers at once that there is no memory, without asking its
// question, and the print after it shows that the pair is still in the working table.
TEST_F(MenuMemory, ACopyBeyondMemoryLeavesBothTablesAsTheyWere) {
  // One table of twelve million slots fits in the limit, a second one does not.
  play({PAIRTABLE},
       {"copy beyond memory", "12000000\na 1\n", opening(),
        then({command("s", "oper vvoda"), command("c", notEnoughMemory), command("p", "a = 1\n\n")})},
       limited());
}

}  // namespace

namespace {

// The run keeps its large state out of the stack: the session's in static storage, the listings'
// piece there too. A whole session, with both listings, fits in 64 KiB of it.
TEST(MenuStack, AWholeSessionRunsInSixtyFourKibibytesOfStack) {
  if (builtWithAddressSanitizer()) {
    GTEST_SKIP() << "AddressSanitizer's frames are larger than the program's";
  }
  PtySession::Options options;
  // This is 65536 bytes for the program's stack. A large local array added anywhere on the path of
  // this session can break the test, though the output stays the same under an ordinary limit.
  options.stackLimit = rlim_t{64} << 10U;
  // The steps go through set, both listings and a lookup. A run that outgrew its stack would be
  // killed by a signal, and the dialogue would fail at the step whose text did not come.
  play({PAIRTABLE},
       {"64 KiB of stack", "2\nalpha 1\nbeta 2\nbeta\n", opening(),
        then({command("s", "oper vvoda"),
              command("s", "oper vvoda"),
              command("p", "alpha = 1\n\nbeta = 2\n\n"),
              {"c", "\n" + copyPrompt},
              {"y", "alpha=1 beta=2 \n" + prompt},
              {"g", "\n" + getPrompt},
              {"n", "\nEnter name = Value = 2\n" + prompt}})},
       options);
}

}  // namespace
