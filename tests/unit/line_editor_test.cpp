// SPDX-License-Identifier: MIT
#include "console/input/line_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/key_codes.h"
#include "support/case_name.h"
#include "support/models/line_model.h"
#include "support/models/model_terminal.h"
#include "support/models/shown_line.h"
#include "support/models/typed_line.h"
#include "text/character_width.h"

namespace {

// What one run of keys gives: every line or end the editor reports, in order, and all it echoed.
struct Edited {
  // An outcome of editing adds nothing here, so a key that is ignored shows up only as a missing
  // change in the echo or in the next line.
  std::vector<std::string> ends;  // "line:<text>", "text:<text>" or "end of input"
  std::string echo;
  std::string pending;  // the line being typed after the last key
};

// Feeds the keys to a fresh editor, one at a time, and never gives it a width or a prompt. The
// tests built on this therefore see the editor as it works when the width is unknown: text is
// appended, erased with backspaces, and the cursor stays at the end.
Edited edit(const std::vector<int>& keys, const EditingKeys& editing = {}) {
  LineEditor editor;
  editor.useKeys(editing);
  Edited run;
  for (const int key : keys) {
    const LineEditor::Outcome outcome = editor.take(key);
    // The echo is read after each key because it holds only what the last key made; reading it
    // once after the loop would lose all but the final part.
    run.echo += editor.echo();
    switch (outcome) {
      case LineEditor::Outcome::editing:
        break;
      case LineEditor::Outcome::line:
        // The text is copied now, before the next key changes what line() gives.
        run.ends.push_back("line:" + std::string(editor.line()));
        break;
      case LineEditor::Outcome::text:
        run.ends.push_back("text:" + std::string(editor.line()));
        break;
      case LineEditor::Outcome::endOfInput:
        run.ends.emplace_back("end of input");
        break;
    }
  }
  // When the last key ended a line, this is that finished line and not an empty one, since line()
  // goes on giving it until the next key.
  run.pending = editor.line();
  return run;
}

// The keys of a text, one per character (the caller gives ASCII).
std::vector<int> typed(const std::string& text) { return {text.begin(), text.end()}; }

using Keys = std::vector<int>;

// Joins key lists so that a table can mix typed text with special keys. The first list is taken by
// value, so the keys are appended to a copy and the caller's list stays as it was. A chain such as
// typed("ab") + Keys{erase} + typed("c") keeps its order from left to right.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr int enter = key::enter;
constexpr int erase = 0x7F;
// Ctrl with a letter sends the letter's code less 0x40: D is 0x44, so Ctrl-D is 0x04. The other
// control constants follow the same sum.
constexpr int ctrlD = 0x04;
constexpr int ctrlH = 0x08;
constexpr int ctrlU = 0x15;
constexpr int ctrlW = 0x17;
// Erases one column on a terminal: step back, write a blank over the character, step back again. A
// backspace alone moves the cursor and leaves the character on the screen.
const std::string back = "\b \b";
// The same for a character two columns wide. Both columns are blanked and the cursor ends two to
// the left; using the one-column form would leave half of the character's cells behind.
const std::string backWide = "\b\b  \b\b";

// One run of keys with an unknown width. The echo is compared byte for byte, so a change that
// paints the same screen with other bytes still fails a case.
struct Case {
  const char* what;
  std::vector<int> keys;
  std::vector<std::string> ends;
  std::string echo;
};

class LineEditing : public testing::TestWithParam<Case> {};

TEST_P(LineEditing, GivesTheLineAndEchoesWhatItTakes) {
  const Case& c = GetParam();
  const Edited run = edit(c.keys);
  // Both checks are EXPECT and not ASSERT, so a wrong line does not hide a wrong echo in the same
  // case.
  EXPECT_EQ(run.ends, c.ends);
  EXPECT_EQ(run.echo, c.echo);
}

// With no width, a recalled line replaces the shown one column by column. For one, two, Up, Up,
// Down the echo is "two", three erases, "one", three erases, "two". End of input also puts the
// place in the history back to the newest: after "2" and "a 1", two Ups reach "2", Ctrl-U empties
// the line, Ctrl-D ends the input, and the next Up gives "a 1" again. Ctrl-D counts as end of
// input only on an empty line; after text it hands over the text and echoes nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    testing::Values(
        Case{"a line", typed("alpha 42") + Keys{enter}, {"line:alpha 42"}, "alpha 42\n"},
        Case{"line feed ends a line too", typed("a\n"), {"line:a"}, "a\n"},
        Case{"an empty line", {enter}, {"line:"}, "\n"},
        Case{"two lines", typed("a\rb\r"), {"line:a", "line:b"}, "a\nb\n"},
        Case{"erase", typed("abx") + Keys{erase} + typed("c\r"), {"line:abc"}, "abx" + back + "c\n"},
        Case{"ctrl-h erases too", typed("ab") + Keys{ctrlH, enter}, {"line:a"}, "ab" + back + "\n"},
        Case{"erase at the start shows nothing", Keys{erase} + typed("a\r"), {"line:a"}, "a\n"},
        Case{"erase takes a whole two-byte character",
             Keys{'n', 0xE9, erase, enter},
             {"line:n"},
             "n\xC3\xA9" + back + "\n"},
        Case{"erase takes a whole four-byte character and both its columns",
             Keys{0x1F600, 'x', erase, erase, enter},
             {"line:"},
             "\xF0\x9F\x98\x80x" + back + backWide + "\n"},
        Case{"a wide character erases both its columns",
             Keys{0x4E2D, 0x20AC, erase, erase, enter},
             {"line:"},
             "\xE4\xB8\xAD\xE2\x82\xAC" + back + backWide + "\n"},
        Case{"kill",
             typed("wrong") + Keys{ctrlU} + typed("right\r"),
             {"line:right"},
             "wrong" + back + back + back + back + back + "right\n"},
        Case{"word erase takes the word and the blanks after it",
             typed("a bc  ") + Keys{ctrlW} + typed("d\r"),
             {"line:a d"},
             "a bc  " + back + back + back + back + "d\n"},
        Case{"word erase of the only word",
             typed("abc") + Keys{ctrlW, enter},
             {"line:"},
             "abc" + back + back + back + "\n"},
        Case{"end of file at the start ends the read", {ctrlD}, {"end of input"}, ""},
        Case{"end of file after text gives the text",
             typed("al") + Keys{ctrlD} + typed("pha\r"),
             {"text:al", "line:pha"},
             "alpha\n"},
        Case{"end of file after an erased text",
             typed("a") + Keys{erase, ctrlD},
             {"end of input"},
             "a" + back},
        Case{"escape sequences and control bytes never enter the line",
             Keys{'a', key::escape, key::left, key::right, key::home, key::end, key::del, key::f1,
                  key::pageUp, key::alt('x'), key::unknownKey, key::invalidCharacter, 0x01, 0x00, 0x1B, 0x7E,
                  0x9B, 'b', enter},
             {"line:a~b"},
             "a~b\n"},
        Case{"tab is a blank", typed("k\t5\r"), {"line:k 5"}, "k 5\n"},
        Case{"up recalls the last line",
             typed("first\r") + Keys{key::up, enter},
             {"line:first", "line:first"},
             "first\nfirst\n"},
        Case{"up twice, then down",
             typed("one\rtwo\r") + Keys{key::up, key::up, key::down, enter},
             {"line:one", "line:two", "line:two"},
             "one\ntwo\ntwo" + back + back + back + "one" + back + back + back + "two\n"},
        Case{"down past the newest brings back what was typed",
             typed("old\rne") + Keys{key::up, key::down} + typed("w\r"),
             {"line:old", "line:new"},
             "old\nne" + back + back + "old" + back + back + back + "new\n"},
        Case{"up at the oldest and down at the typed line do nothing",
             typed("x\r") + Keys{key::down, key::up, key::up, enter},
             {"line:x", "line:x"},
             "x\nx\n"},
        Case{"a recalled line can be edited",
             typed("abc\r") + Keys{key::up, erase} + typed("d\r"),
             {"line:abc", "line:abd"},
             "abc\nabc" + back + "d\n"},
        Case{"empty lines are not remembered",
             typed("a\r\r") + Keys{key::up, enter},
             {"line:a", "line:", "line:a"},
             "a\n\na\n"},
        Case{"with no history up does nothing", Keys{key::up, key::down} + typed("z\r"), {"line:z"}, "z\n"},
        Case{"down from a line being typed keeps it",
             typed("old\rcde") + Keys{key::down, enter},
             {"line:old", "line:cde"},
             "old\ncde\n"},
        Case{"end of input starts the history afresh",
             typed("2\ra 1\r") + Keys{key::up, key::up, ctrlU, ctrlD, key::up, enter},
             {"line:2", "line:a 1", "end of input", "line:a 1"},
             "2\na 1\na 1" + back + back + back + "2" + back + "a 1\n"},
        Case{"erase takes a character with the marks after it",
             Keys{'x', 'e', 0x301, 0xFE0F, erase, enter},
             {"line:x"},
             "xe\xCC\x81\xEF\xB8\x8F" + back + "\n"},
        Case{"a mark with nothing to join shows on a dotted circle",
             Keys{0x301, 'a', erase, erase, enter},
             {"line:"},
             "\xE2\x97\x8C\xCC\x81"
             "a" +
                 back + back + "\n"},
        Case{"emoji outside the old blocks erase both columns",
             Keys{0x1F680, 0x2705, 0x26A1, 0x1FAE0, erase, erase, erase, erase, enter},
             {"line:"},
             "\xF0\x9F\x9A\x80\xE2\x9C\x85\xE2\x9A\xA1\xF0\x9F\xAB\xA0" + backWide + backWide + backWide +
                 backWide + "\n"},
        Case{"symbols shown as text erase one column",
             Keys{'x', 0x1F321, 0x1F441, erase, erase, enter},
             {"line:x"},
             "x\xF0\x9F\x8C\xA1\xF0\x9F\x91\x81" + back + back + "\n"},
        Case{"a byte that forms no character is kept, one column, shown as a question mark",
             Keys{'c', 'a', 'f', key::rawByte(0xE9), key::rawByte(0x85), erase, enter},
             {"line:caf\xE9"},
             "caf??" + back + "\n"},
        Case{"kept bytes that make a character become it",
             Keys{key::rawByte(0xC3), key::rawByte(0xA9), enter},
             {"line:\xC3\xA9"},
             "?" + back + "\xC3\xA9\n"},
        Case{"ctrl-r shows the line again on a row of its own",
             typed("ab") + Keys{0x12} + typed("c\r"),
             {"line:abc"},
             "ab\nabc\n"},
        Case{"cursor keys do nothing where the width is unknown",
             typed("ab") + Keys{key::left, key::home, 0x02, 0x01, key::del, 0x0B, key::wordLeft} +
                 typed("c\r"),
             {"line:abc"},
             "abc\n"}),
    CaseName());

TEST(LineEditingKeys, TheTerminalsOwnCharactersAreHonoured) {
  EditingKeys keys;
  // Traced through the keys: "ab", then # takes the b, "c" makes "ac", and @ takes both
  // characters, which gives the two erases after the "c" in the echo. "xy" is then handed over by
  // 0x1A without a line end, so "z" follows it on the same row and the echo runs on as "xyz".
  keys.erase = '#';
  keys.kill = '@';
  // Ctrl-W is typed after "xy" and has to be ignored. Were it still a key, "xy" would be gone and
  // 0x1A would find an empty line and report the end of input instead of the text.
  keys.wordErase = EditingKeys::none;
  keys.endOfFile = 0x1A;
  const Edited run = edit(typed("ab#c@xy") + Keys{ctrlW, 0x1A} + typed("z\r"), keys);
  EXPECT_EQ(run.ends, (std::vector<std::string>{"text:xy", "line:z"}));
  EXPECT_EQ(run.echo, "ab" + back + "c" + back + back + "xyz\n");
}

TEST(LineEditingKeys, DisabledCharactersAreNoKeys) {
  EditingKeys keys;
  keys.erase = EditingKeys::none;
  keys.kill = EditingKeys::none;
  keys.wordErase = EditingKeys::none;
  keys.endOfFile = EditingKeys::none;
  // Were Ctrl-D still a key here, it would add an end of its own before "line:b". The "a" is gone
  // by the time "b" is typed because Ctrl-H erases even with no erase character set.
  const Edited run = edit(typed("a") + Keys{ctrlU, ctrlW, ctrlD, 0x00, ctrlH} + typed("b\r"), keys);
  EXPECT_EQ(run.ends, (std::vector<std::string>{"line:b"})) << "Ctrl-H and Backspace still erase";
}

// stty erase ^H: the Backspace key, which sends DEL, erases all the same.
TEST(LineEditingKeys, BackspaceErasesWhenTheEraseCharacterIsCtrlH) {
  EditingKeys keys;
  keys.erase = ctrlH;
  // Each of the two keys takes one character, so "ab" is empty before the "c". If only one of them
  // erased, the line would be "ac".
  const Edited run = edit(typed("ab") + Keys{key::backspace, ctrlH} + typed("c\r"), keys);
  EXPECT_EQ(run.ends, (std::vector<std::string>{"line:c"}));
  EXPECT_EQ(run.echo, "ab" + back + back + "c\n");
}

TEST(LineEditingRoom, ALineHolds4095Bytes) {
  // The 4096th 'a' is dropped without ending the line, and Enter is still taken when the line is
  // full.
  const Edited run = edit(std::vector<int>(4096, 'a') + Keys{enter});
  EXPECT_EQ(run.ends, (std::vector<std::string>{"line:" + std::string(4095, 'a')}));
}

TEST(LineEditingRoom, CharactersBeyondTheRoomAreNotTaken) {
  // Room is counted in bytes and a character is taken whole or not at all. One byte is left here,
  // so the two-byte character is refused, yet the shorter 'b' after it still fits and fills the
  // line; 'c' is then refused. The echo check shows that a refused character is not displayed
  // either.
  std::vector<int> keys(LineEditor::room - 1, 'a');
  keys.push_back(0xE9);  // two bytes: no room for it
  keys.push_back('b');   // one byte: fits
  keys.push_back('c');
  const Edited run = edit(keys);
  EXPECT_EQ(run.pending, std::string(LineEditor::room - 1, 'a') + "b");
  EXPECT_EQ(run.echo, std::string(LineEditor::room - 1, 'a') + "b");
}

TEST(LineEditingRoom, KillOfAFullLineErasesEveryCharacter) {
  std::vector<int> keys(LineEditor::room, 'a');
  // One key has to produce the longest plain erase there is: 4095 characters at three bytes each,
  // 12285 bytes of echo, with nothing cut off.
  keys.push_back(ctrlU);
  LineEditor editor;
  for (const int key : keys) {
    editor.take(key);
  }
  std::string expected;
  for (std::size_t i = 0; i < LineEditor::room; ++i) {
    expected += back;
  }
  // Only the kill's own output is expected, though 4095 characters were typed before it, because
  // echo() covers the last key alone.
  EXPECT_EQ(editor.echo(), expected);
  EXPECT_EQ(editor.line(), "");
}

// Types each line and Enter, then Up as many times as given, and gives every line Up showed.
std::vector<std::string> recalled(const std::vector<std::string>& lines, std::size_t ups) {
  // One editor serves for both the typing and the recalling, as the history lives in it.
  LineEditor editor;
  for (const std::string& line : lines) {
    for (const char ch : line) {
      editor.take(ch);
    }
    editor.take(enter);
  }
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < ups; ++i) {
    // Up at the oldest line changes nothing, so asking for more lines than are kept repeats the
    // oldest at the end of the result. The callers use that repeat to see where the history stops.
    editor.take(key::up);
    shown.emplace_back(editor.line());
  }
  return shown;
}

TEST(LineEditingHistory, Remembers256Lines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 257; ++i) {
    lines.push_back(std::to_string(i));
  }
  // The lines are "1" to "257", one more than are kept. Up number 1 gives "257" and number 256, at
  // index 255, gives "2"; Up number 257 finds nothing older and gives "2" again, where "1" would
  // show if it had been kept.
  const std::vector<std::string> shown = recalled(lines, 257);
  EXPECT_EQ(shown.front(), "257");
  EXPECT_EQ(shown.at(255), "2") << "the 256th line back is the oldest kept";
  EXPECT_EQ(shown.back(), "2") << "the first line has gone";
}

TEST(LineEditingHistory, Holds16384BytesOfLines) {
  // Sized to the limit: 4 x 4095 is 16380, and the four bytes of "wxyz" make exactly 16384. This
  // only fits if the bytes of the text alone are counted, with nothing added for each line.
  const std::vector<std::string> full{std::string(4095, 'a'), std::string(4095, 'b'), std::string(4095, 'c'),
                                      std::string(4095, 'd'), "wxyz"};
  // Six Ups for five lines; full[0] twice at the end shows that it is still there and is the
  // oldest.
  EXPECT_EQ(recalled(full, 6),
            (std::vector<std::string>{"wxyz", full[3], full[2], full[1], full[0], full[0]}))
      << "exactly full: nothing dropped";
  // Now 16386 bytes are wanted, two too many. Lines are dropped whole, so the oldest 4095 go to
  // make room for "12", and full[1] becomes the oldest and is the one repeated.
  std::vector<std::string> over = full;
  over.emplace_back("12");
  EXPECT_EQ(recalled(over, 6), (std::vector<std::string>{"12", "wxyz", full[3], full[2], full[1], full[1]}))
      << "two bytes more: the oldest line goes, and the others keep their lengths";
}

TEST(LineEditingHistory, TheOldestLinesGoWhenRoomRunsOut) {
  LineEditor editor;
  // Lines as long as the editor takes, so that the limit on bytes is reached long before the limit
  // on the number of lines.
  const std::string longLine(LineEditor::room, 'x');
  for (int i = 0; i < 5; ++i) {  // more than the history holds of such lines
    for (const char ch : longLine) {
      editor.take(ch);
    }
    editor.take(enter);
  }
  for (const char ch : std::string("short")) {
    editor.take(ch);
  }
  editor.take(enter);
  editor.take(key::up);
  // The newest line is recalled whole, even though older ones had to make way for it.
  EXPECT_EQ(editor.line(), "short");
  int recalled = 0;
  // Counts the long lines still kept. The bound of 10 ends the loop even if Up never stops
  // echoing.
  for (; recalled < 10; ++recalled) {
    editor.take(key::up);
    // An empty echo is the sign that Up found nothing older. The line itself can't tell, since the
    // long lines are all alike.
    if (editor.echo().empty()) {
      break;  // the oldest kept
    }
    EXPECT_EQ(editor.line(), longLine);
  }
  EXPECT_GE(recalled, 1);
  // Five such lines are 20475 bytes, more than the 16384 the history holds, so at least one must
  // have gone. The two bounds leave the exact number open.
  EXPECT_LT(recalled, 5);
}

}  // namespace

namespace {

// A check of the screen, as a test's assertion.
testing::AssertionResult asserted(const std::string& mismatch) {
  // An empty text means that the screen matches. Passing the text on as the failure message lets
  // ASSERT_TRUE print what differs and not merely "false".
  return mismatch.empty() ? testing::AssertionSuccess() : testing::AssertionFailure() << mismatch;
}

constexpr int ctrlA = 0x01;
constexpr int ctrlB = 0x02;
constexpr int ctrlE = 0x05;
constexpr int ctrlF = 0x06;
constexpr int ctrlK = 0x0B;
constexpr int ctrlR = 0x12;
constexpr int ctrlL = 0x0C;
constexpr int ctrlT = 0x14;
constexpr int ctrlY = 0x19;
// Ctrl-_, by the same sum as the letters: '_' is 0x5F, less 0x40.
constexpr int ctrlUndo = 0x1F;

// One run of keys with a known width. No echo is given here: the echo is judged by what it leaves
// on a model terminal, so the editor is free to choose how it paints.
struct WideCase {
  const char* what;
  std::size_t width;
  std::string prompt;
  std::vector<int> keys;
  // The line and the cursor are those after the last of the keys, before the Enter that the test
  // itself adds.
  std::string line;
  // An offset in bytes, not in characters or columns. An 'e' with the mark 0x301 after it is one
  // step for the cursor but three bytes, so the cursor behind it is at 3.
  std::size_t cursor;
  std::size_t rows = 0;  // the screen's height, 0 for as many as the line needs
};

class CursorEditing : public testing::TestWithParam<WideCase> {};

TEST_P(CursorEditing, KeepsTheScreenAndTheLineTheSame) {
  const WideCase& c = GetParam();
  // The third argument chooses a UTF-8 terminal, which the non-ASCII cases here rely on.
  TypedLine typing(c.width, c.prompt, true, c.rows);
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    // A finished line needs a check of its own, as the cursor has then left the line. A new prompt
    // has to be started after it, or the next keys would be compared with a screen that lacks one.
    if (typing.take(c.keys[i]) == LineEditor::Outcome::line) {
      ASSERT_TRUE(asserted(typing.mismatchAfterLine())) << "after key " << i;
      typing.startLine(c.prompt);
      continue;  // the finished line is shown until the next key
    }
    // Checked after every key and with ASSERT: once the screen and the line differ, later keys
    // would only report the same fault again, and the index names the key that caused it.
    ASSERT_TRUE(asserted(typing.mismatch())) << "after key " << i;
  }
  EXPECT_EQ(typing.editor.line(), c.line);
  EXPECT_EQ(typing.editor.cursor(), c.cursor);
  // Enter is pressed with the cursor wherever the case left it, often in the middle. The whole
  // line must come out, not just the part before the cursor, and the screen must be left below its
  // last row.
  EXPECT_EQ(typing.take(enter), LineEditor::Outcome::line);
  EXPECT_EQ(typing.editor.line(), c.line);
  EXPECT_TRUE(asserted(typing.mismatchAfterLine()));
}

// Ten columns. At width 20 a line of 120 characters after it takes 130 cells, so 7 rows, which is
// taller than the 5-row screen of the cases that use it so.
const std::string prompt = "oper vvoda";

// At width 8 with "> ", six columns are left in the first row. "abcd" and a wide character fill it
// exactly; an X typed at home leaves one column, so the wide character moves whole to the next
// row. Kills in a row join in the line's order: from "ab|cd", Ctrl-K takes "cd", Ctrl-U puts "ab"
// before it, and Ctrl-Y gives "abcd". A yank between kills ends the joining: "a b" loses and
// regains "b", loses it again, and two yanks then give "a bb".
INSTANTIATE_TEST_SUITE_P(
    Keys, CursorEditing,
    testing::Values(
        WideCase{"left and insert", 80, prompt, typed("ac") + Keys{key::left} + typed("b"), "abc", 2},
        WideCase{"ctrl-b and ctrl-f move as left and right", 80, prompt,
                 typed("abc") + Keys{ctrlB, ctrlB, ctrlF} + typed("X"), "abXc", 3},
        WideCase{"right at the end does nothing", 80, prompt, typed("ab") + Keys{key::right}, "ab", 2},
        WideCase{"left at the start does nothing", 80, prompt, typed("ab") + Keys{key::home, key::left}, "ab",
                 0},
        WideCase{"home and end", 80, prompt,
                 typed("bc") + Keys{key::home} + typed("a") + Keys{key::end} + typed("d"), "abcd", 4},
        WideCase{"ctrl-a and ctrl-e", 80, prompt,
                 typed("bc") + Keys{ctrlA} + typed("a") + Keys{ctrlE} + typed("d"), "abcd", 4},
        WideCase{"ctrl-left and ctrl-right by word", 80, prompt,
                 typed("ab cd  ef") + Keys{key::wordLeft, key::wordLeft} + typed("X") +
                     Keys{key::wordRight, key::wordRight} + typed("Y"),
                 "ab Xcd  efY", 11},
        WideCase{"alt-b and alt-f by word", 80, prompt,
                 typed("ab cd") + Keys{key::alt('b'), key::alt('b'), key::alt('f')} + typed("!"), "ab! cd",
                 3},
        WideCase{"delete takes the character at the cursor", 80, prompt,
                 typed("abc") + Keys{key::left, key::left, key::del}, "ac", 1},
        WideCase{"delete at the end does nothing", 80, prompt, typed("ab") + Keys{key::del}, "ab", 2},
        WideCase{"erase in the middle", 80, prompt, typed("abc") + Keys{key::left, erase}, "ac", 1},
        WideCase{"ctrl-k takes the rest", 80, prompt, typed("abcd") + Keys{key::left, key::left, ctrlK}, "ab",
                 2},
        WideCase{"ctrl-u takes what is before the cursor", 80, prompt, typed("abcd") + Keys{key::left, ctrlU},
                 "d", 0},
        WideCase{"ctrl-w takes the word before the cursor", 80, prompt,
                 typed("k abc 5") + Keys{key::left, key::left, ctrlW}, "k  5", 2},
        WideCase{"left steps over a character and its marks", 80, prompt,
                 Keys{'a', 'e', 0x301, 'b', key::left, key::left, 'X'},
                 "aXe\xCC\x81"
                 "b",
                 2},
        WideCase{"delete takes a character and its marks", 80, prompt,
                 Keys{'a', 'e', 0x301, 0x302, 'b', key::home, key::right, key::del}, "ab", 1},
        WideCase{"a mark typed in the middle joins the character before", 80, prompt,
                 Keys{'e', 'b', key::left, 0x301},
                 "e\xCC\x81"
                 "b",
                 3},
        WideCase{"a base typed before a leading mark takes it", 80, prompt, Keys{0x301, 'b', key::home, 'e'},
                 "e\xCC\x81"
                 "b",
                 3},
        WideCase{"wide characters in the middle", 80, prompt,
                 Keys{0x4E2D, 0x6587, key::left, 'x', key::left, key::left, key::del}, "x\xE6\x96\x87", 0},
        WideCase{"a line longer than a row", 12, "> ", typed("abcdefghijklmnopqrstuvwxyz"),
                 "abcdefghijklmnopqrstuvwxyz", 26},
        WideCase{"home and insert in a line of three rows", 12, "> ",
                 typed("abcdefghijklmnopqrstuvwxyz") + Keys{key::home} + typed("01"),
                 "01abcdefghijklmnopqrstuvwxyz", 2},
        WideCase{"erase back across a wrap", 8, "> ", typed("abcdefgh") + Keys{erase, erase, erase}, "abcde",
                 5},
        WideCase{"a line that fills its row exactly", 8, "> ", typed("abcdef"), "abcdef", 6},
        WideCase{"left from the start of a row to the end of the one above", 8, "> ",
                 typed("abcdefg") + Keys{key::left, key::left} + typed("X"), "abcdeXfg", 6},
        WideCase{"a wide character that does not fit the row's last column", 8, "> ",
                 Keys{'a', 'b', 'c', 0x540D, 'Z', erase, erase}, "abc", 3},
        WideCase{"a wide character moved to the next row by an insert", 8, "> ",
                 Keys{'a', 'b', 'c', 'd', 0x540D, key::home, 'X'}, "Xabcd\xE5\x90\x8D", 1},
        WideCase{"a wide character brought back to its row by an erase", 8, "> ",
                 Keys{'a', 'b', 'c', 'd', 0x540D, key::home, key::del}, "bcd\xE5\x90\x8D", 0},
        WideCase{"kill of a line of several rows", 8, "> ", typed("abcdefghijklmnop") + Keys{key::end, ctrlU},
                 "", 0},
        WideCase{"ctrl-k from the first row of several", 8, "> ",
                 typed("abcdefghijklmnop") + Keys{key::home, key::right, ctrlK}, "a", 1},
        WideCase{"up recalls a long line over a short one and back", 8, "> ",
                 typed("abcdefghijklmnop") + Keys{enter} + typed("xy") + Keys{key::up, key::down}, "xy", 2},
        WideCase{"ctrl-r shows a long line again", 8, "> ",
                 typed("abcdefghij") + Keys{key::left, key::left, ctrlR, 'X'}, "abcdefghXij", 9},
        WideCase{"kept bytes in the middle", 80, prompt,
                 Keys{'a', 'b', key::left, key::rawByte(0xE9), key::rawByte(0xA9)},
                 "a\xE9\xA9"
                 "b",
                 3},
        WideCase{"a kept byte completing a character before the cursor", 80, prompt,
                 Keys{key::rawByte(0xA9), key::home, key::rawByte(0xC3)}, "\xC3\xA9", 2},
        WideCase{"a tab is a blank in the middle too", 80, prompt, Keys{'k', '5', key::left, key::tab}, "k 5",
                 2},
        WideCase{"a prompt of wide characters", 9,
                 "\xE5\x90\x8D\xE5\x89\x8D: ", typed("abcdefg") + Keys{key::home}, "abcdefg", 0},
        WideCase{"ctrl-y puts back what ctrl-w took", 80, prompt,
                 typed("abc def") + Keys{ctrlW, key::home, ctrlY},
                 "def"
                 "abc ",
                 3},
        WideCase{"kills in a row join", 80, prompt, typed("a b c") + Keys{ctrlW, ctrlW, ctrlY}, "a b c", 5},
        WideCase{"a yank between kills starts the buffer afresh", 80, prompt,
                 typed("a b") + Keys{ctrlW, ctrlY, ctrlW, ctrlY, ctrlY}, "a bb", 4},
        WideCase{"ctrl-k then ctrl-u join in the line's order", 80, prompt,
                 typed("abcd") + Keys{key::left, key::left, ctrlK, ctrlU, ctrlY}, "abcd", 4},
        WideCase{"alt-d takes the word after the cursor", 80, prompt,
                 typed("ab cd ef") + Keys{key::home, key::alt('d'), key::alt('d')}, " ef", 0},
        WideCase{"alt-backspace takes the word before the cursor", 80, prompt,
                 typed("ab cd") + Keys{key::alt(erase)}, "ab ", 3},
        WideCase{"ctrl-t swaps the characters about the cursor", 80, prompt,
                 typed("abc") + Keys{key::left, ctrlT}, "acb", 3},
        WideCase{"ctrl-t at the end swaps the last two", 80, prompt, typed("ab") + Keys{ctrlT}, "ba", 2},
        WideCase{"ctrl-t swaps a wide character and one with its marks", 8, "> ",
                 Keys{0x4E2D, 'e', 0x301, ctrlT}, "e\xCC\x81\xE4\xB8\xAD", 6},
        WideCase{"ctrl-_ undoes a run of typing as one", 80, prompt,
                 typed("ab") + Keys{key::left} + typed("xy") + Keys{ctrlUndo}, "ab", 1},
        WideCase{"ctrl-_ brings back what a kill took", 80, prompt, typed("abc def") + Keys{ctrlW, ctrlUndo},
                 "abc def", 7},
        WideCase{
            "ctrl-_ goes back to the line as it began", 8, "> ",
            typed("abcdefghij") + Keys{ctrlU} + typed("d") + Keys{ctrlUndo, ctrlUndo, ctrlUndo, ctrlUndo}, "",
            0},
        WideCase{"ctrl-l shows the prompt and the line at the screen's top", 8, "> ",
                 typed("abcdefghij") + Keys{key::left, ctrlL} + typed("X"), "abcdefghiXj", 10},
        WideCase{"width 1 shows a wide character as a question mark", 1, "",
                 Keys{'a', 0x4E2D, 'b', key::left, key::left, 'X'},
                 "aX\xE4\xB8\xAD"
                 "b",
                 2},
        WideCase{"width 3: an insert at home after a prompt that wraps", 3, "> ",
                 typed("abcd") + Keys{key::home} + typed("X"), "Xabcd", 1},
        WideCase{"width 4: wide characters after a prompt that fills the row", 4,
                 "ab: ", Keys{0x4E2D, 0x4E2D, 'x', key::home, 'Y', key::end, erase},
                 "Y\xE4\xB8\xAD\xE4\xB8\xAD", 1 + 6},
        WideCase{"home on a line taller than the screen shows its first rows", 20, prompt,
                 std::vector<int>(120, 'a') + Keys{key::home} + typed("X"), "X" + std::string(120, 'a'), 1,
                 5},
        WideCase{"end from there shows its last rows again", 20, prompt,
                 std::vector<int>(120, 'a') + Keys{key::home, 'X', key::end, erase, key::wordLeft, 'Y'},
                 "YX" + std::string(119, 'a'), 1, 5},
        WideCase{"a line much taller than a screen of 3 rows, edited in the middle", 5, "> ",
                 typed("abcdefghijklmnopqrstuvwxyz") +
                     Keys{key::wordLeft, key::right, key::right, ctrlK, key::home, ctrlY, ctrlT, key::end},
                 "cdefghijklmnopqrstuvwxyazb", 26, 3}),
    CaseName());

TEST(CursorEditingRows, AnEchoWithinARowUsesNoEscapeSequence) {
  // The prompt takes 10 columns and the text 7, so at width 80 nothing here leaves the row.
  TypedLine typing(80, prompt);
  std::string echo;
  for (const int key :
       typed("abc def") + Keys{key::left, key::home, key::right, key::wordRight, key::del, erase, ctrlK,
                               key::end, 'x', ctrlW, key::wordLeft, ctrlU, ctrlR}) {
    typing.take(key);
    // Gathered key by key, as the next take() replaces the echo.
    echo += typing.editor.echo();
  }
  EXPECT_EQ(echo.find('\x1b'), std::string::npos) << testing::PrintToString(echo);
}

// A row's last column filled, the wrap stays pending: nothing is written on the row after, which
// would make the terminal join the rows (in a copy, and when it reflows them).
TEST(CursorEditingRows, TypingOrErasingAtTheEndOfAFullRowWritesNothingOnTheNext) {
  // A narrow and a wide last character. The prompt and "abcd" take 6 of the 8 columns, so the wide
  // one ends exactly at the edge.
  for (const int last : {int{'f'}, 0x4E2D}) {
    LineEditor editor;
    editor.useWidth(8);
    ModelTerminal terminal(8);
    // The test writes the prompt to the terminal itself and then tells the editor of it. The two
    // must agree, or the editor would work out its rows and columns from the wrong start.
    terminal.play("> ");
    editor.startLine(2, "> ");
    // Typing the last character again after the erase shows that the erase left the cursor in the
    // right cell, also when it began from a pending wrap.
    for (const int key : typed("abcd") + Keys{last, erase, last}) {
      editor.take(key);
      terminal.play(editor.echo());
      EXPECT_EQ(terminal.rowsTouched(), 1U)
          << key << " " << testing::PrintToString(std::string(editor.echo()));
    }
    editor.take(enter);
    terminal.play(editor.echo());
    // Places count from 0, row first, so this is the start of the second row.
    EXPECT_EQ(terminal.at(), (ModelTerminal::Place{1, 0}))
        << "the line ends on the row after, not one further";
    EXPECT_FALSE(terminal.confused());
  }
}

// A terminal that reflows the rows a line wrapped over; the editor draws the prompt and the line
// again from their first row, so that End and Backspace go on at the right cells.
TEST(CursorEditingRows, AResizeShowsThePromptAndTheLineAgain) {
  // A height of 0 stands for unknown. With 4 rows the narrow widths make the line taller than the
  // screen: the prompt and the text are 12 + 26 = 38 cells, which is 13 rows at width 3.
  for (const std::size_t rows : {std::size_t{0}, std::size_t{4}}) {
    TypedLine typing(30, "oper vvoda: ", true, rows);
    for (const int key : typed("12345678901234567890abcdef") + Keys{key::home, key::right}) {
      typing.take(key);
    }
    // Both shrinking and growing, from several rows to one and back: 38 cells take 6 rows at width
    // 7 and a single one at 40.
    for (const std::size_t columns : {20U, 7U, 3U, 40U, 25U}) {
      typing.resize(columns, rows);
      // Checked before any key, since the resize alone must bring the screen right; the keys after
      // it then test that the editor's idea of the cursor is right as well.
      ASSERT_TRUE(asserted(typing.mismatch())) << columns;
      for (const int key : Keys{key::end, erase, key::home, key::right, 'x'}) {
        typing.take(key);
        ASSERT_TRUE(asserted(typing.mismatch())) << columns << " " << key;
      }
    }
    // Each of the five widths takes one character from the end and puts one x after the "1". So
    // "bcdef" has gone and there are five x's, whatever the width was.
    EXPECT_EQ(typing.editor.line(), "1xxxxx2345678901234567890a");
  }
}

TEST(CursorEditingRows, EndOfFileAfterTextLeavesTheCursorAtItsEnd) {
  TypedLine typing(8, "> ");
  // Home puts the cursor on the first of two rows, far from where the text ends, so that Ctrl-D
  // has to move it.
  for (const int key : typed("abcdefghij") + Keys{key::home}) {
    typing.take(key);
  }
  EXPECT_EQ(typing.take(ctrlD), LineEditor::Outcome::text);
  // The whole text is given, though the cursor stood at its start.
  EXPECT_EQ(typing.editor.line(), "abcdefghij");
  EXPECT_TRUE(asserted(typing.mismatch())) << "the cursor at the end of the text, on its last row";
  // Typing goes on with no new prompt. The new line begins empty, and its cursor offset counts
  // from its own start and not from the text handed over.
  for (const int key : typed("xy") + Keys{key::left}) {
    typing.take(key);
  }
  EXPECT_EQ(typing.editor.line(), "xy");
  EXPECT_EQ(typing.editor.cursor(), 1U);
}

// A stop and a continue: the session writes a CR and the redraw on a fresh row.
TEST(CursorEditingRows, RedrawShowsThePromptAndTheLineWithTheCursorInPlace) {
  // The prompt and the line are 12 cells: two rows at width 8, one at 80.
  for (const std::size_t width : {std::size_t{8}, std::size_t{80}}) {
    LineEditor editor;
    editor.useWidth(static_cast<int>(width));
    editor.startLine(2, "> ");
    for (const int key : typed("abcdefghij") + Keys{key::left, key::left, key::left}) {
      editor.take(key);
    }
    ModelTerminal terminal(width);
    // Played on an empty terminal, so the redraw can't lean on anything already on the screen.
    terminal.play(editor.redraw());
    ModelTerminal fresh(width);
    fresh.play("> abcdefghij");
    EXPECT_EQ(terminal.rows(0), fresh.rows(0)) << width;
    ModelTerminal upTo(width);
    // The place the cursor should be in is found by writing only the text before it. Three Lefts
    // from the end leave it after the "g", 9 cells in, which at width 8 is the second column of
    // the second row.
    upTo.play("> abcdefg");
    EXPECT_EQ(terminal.at(), upTo.at()) << width;
    EXPECT_FALSE(terminal.confused());
  }
}

TEST(CursorEditingRows, RedrawWithoutAWidthIsThePromptAndTheLine) {
  // No width is set, so the rows can't be known and the redraw has to be plain text with no cursor
  // movement.
  LineEditor editor;
  editor.startLine(2, "> ");
  for (const int key : typed("ab")) {
    editor.take(key);
  }
  EXPECT_EQ(editor.redraw(), "> ab");
  editor.take(enter);
  EXPECT_EQ(editor.redraw(), "") << "a finished line is not shown again, nor its prompt";
}

// Any keys, at every width from 1 to 150 and unknown, on screens of unknown height and short
// ones, after prompts of narrow and wide characters, on UTF-8 and Latin-1 terminals, with the
// terminal resized now and then: after every key the line is what the keys make of it, and the
// screen shows exactly the prompt and that line.
TEST(CursorEditingProperty, TheScreenShowsThePromptAndTheLineAfterEveryKey) {
  const std::vector<int> alphabet{'a',
                                  'b',
                                  ' ',
                                  0xE9,
                                  0x4E2D,
                                  0x1F600,
                                  0x301,
                                  key::rawByte(0xC3),
                                  key::rawByte(0xA9),
                                  key::rawByte(0x85),
                                  erase,
                                  ctrlU,
                                  ctrlW,
                                  ctrlK,
                                  key::left,
                                  key::right,
                                  key::home,
                                  key::end,
                                  key::wordLeft,
                                  key::wordRight,
                                  key::del,
                                  key::up,
                                  key::down,
                                  ctrlR,
                                  enter,
                                  ctrlD,
                                  key::tab,
                                  ctrlY,
                                  ctrlT,
                                  ctrlUndo,
                                  ctrlL,
                                  key::alt('d'),
                                  key::alt(erase)};
  const std::vector<std::string> prompts{"", "> ", "\xE5\x90\x8D: "};
  // The seed is the only source of variety, and it settles the width, height, prompt and character
  // set too. std::mt19937 gives the same numbers on every platform and is used here without a
  // distribution, so a seed and key from a failure message can be run again anywhere.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // Each seed divisible by 31 runs with an unknown width. The others cover 1 to 150; a width
    // lost to such a seed comes up again 150 seeds later, as with seeds 31 and 181, which both map
    // to 32.
    const std::size_t width = seed % 31 == 0 ? 0 : 1 + (seed % 150);
    const std::size_t height = std::vector<std::size_t>{0, 0, 3, 5, 24}.at(seed % 5);
    // Every seventh seed runs without UTF-8.
    const bool utf8 = seed % 7 != 0;
    // The width as it is now, which changes with each resize; width keeps the first value and is
    // used to tell whether the width is known at all.
    std::size_t columns = width;
    // Captures by reference, so that a line begun after a resize gets a prompt suited to the new
    // width. Widths 1 to 4 get no prompt, and without UTF-8 it is always "> ", since the wide
    // characters of the third prompt have no Latin-1 form.
    const auto promptFor = [&](std::size_t i) {
      return columns == 0 || columns > 4 ? prompts.at(utf8 ? i % 3 : 1) : "";
    };
    TypedLine typing(width, promptFor(seed), utf8, height);
    // The model is told whether the width is known because the cursor keys do nothing when it is
    // not.
    LineModel model(width > 0);
    bool lineGoesOn = false;  // a finished line is shown until the next key
    for (int i = 0; i < 400; ++i) {
      // The number is drawn before lineGoesOn is looked at, so the sequence of keys for a seed
      // does not depend on how lines happened to end. About one key in 40 is preceded by a resize,
      // and only while a line is being typed, so that there is a prompt and a line to draw again.
      if (width > 0 && random() % 40 == 0 && lineGoesOn) {
        // From 2 to 150 columns.
        columns = 2 + (random() % 149);  // a prompt shown at width 1 is no case of ours
        typing.resize(columns, height);
        ASSERT_TRUE(asserted(typing.mismatch())) << "seed " << seed << " resized before key " << i << " "
                                                 << testing::PrintToString(std::string(typing.editor.echo()));
      }
      const int key = alphabet.at(random() % alphabet.size());
      const LineEditor::Outcome outcome = typing.take(key);
      lineGoesOn = outcome == LineEditor::Outcome::editing;
      // The model takes the same key inside the assertion, which evaluates its arguments once, so
      // the two stay in step. This must come before the checks below, which compare the states
      // after the key.
      ASSERT_EQ(outcome, model.take(key)) << "seed " << seed << " key " << i;
      ASSERT_EQ(typing.editor.line(), model.line) << "seed " << seed << " key " << i << " " << key;
      ASSERT_EQ(typing.editor.cursor(), model.at) << "seed " << seed << " key " << i << " " << key;
      if (outcome == LineEditor::Outcome::line) {
        ASSERT_TRUE(asserted(typing.mismatchAfterLine())) << "seed " << seed << " key " << i;
        // The key's index picks the prompt, so prompts of different widths follow one another
        // within a run.
        typing.startLine(promptFor(static_cast<std::size_t>(i)));
      } else if (outcome == LineEditor::Outcome::text) {
        // Text handed over by Ctrl-D leaves the cursor behind it on the same row, so the next line
        // is given a row of its own.
        typing.newRow();
      } else {
        // End of input comes here too. It is reported only with an empty line, so the screen must
        // still show just the prompt.
        ASSERT_TRUE(asserted(typing.mismatch())) << "seed " << seed << " key " << i << " " << key << " "
                                                 << testing::PrintToString(std::string(typing.editor.echo()));
      }
    }
  }
}

}  // namespace
