// SPDX-License-Identifier: MIT
#include "line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_codes.h"
#include "support/case_name.h"

namespace {

// What one run of keys gives: every line or end the editor reports, in order, and all it echoed.
struct Edited {
  std::vector<std::string> ends;  // "line:<text>", "text:<text>" or "end of input"
  std::string echo;
  std::string pending;  // the line being typed after the last key
};

// Runs one fresh editor over the keys. echo() tells only of the latest key, as the kill of a full
// line shows below, so it is gathered after each take() and not once at the end. Passing no second
// argument leaves the editor with the default EditingKeys.
Edited edit(const std::vector<int>& keys, const EditingKeys& editing = {}) {
  LineEditor editor;
  editor.useKeys(editing);
  Edited run;
  for (const int key : keys) {
    const LineEditor::Outcome outcome = editor.take(key);
    run.echo += editor.echo();
    switch (outcome) {
      // The line goes on: such a key leaves its mark only in the echo, if it has one, and adds
      // nothing to ends.
      case LineEditor::Outcome::editing:
        break;
      case LineEditor::Outcome::line:
        // Copied out at once, since the keys that follow go on to build another line in the same
        // editor.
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
  // Compared only by the test of the room, whose keys stop in mid-line; the other tests look at
  // ends and echo.
  run.pending = editor.line();
  return run;
}

// The keys of a text, one per character (the caller gives ASCII).
std::vector<int> typed(const std::string& text) { return {text.begin(), text.end()}; }

using Keys = std::vector<int>;

// Takes its left side by value, so that the copy can be extended and handed on, and sums chain.
// Both operands are standard vectors, so argument-dependent lookup would not search this
// namespace: the operator is found because the tests stand in the same one.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr int enter = key::enter;
constexpr int erase = 0x7F;
// A control key's code is its letter's with only the low five bits kept: D is 0x44, which gives
// 0x04, and W is 0x57, which gives 0x17.
constexpr int ctrlD = 0x04;
constexpr int ctrlH = 0x08;
constexpr int ctrlU = 0x15;
constexpr int ctrlW = 0x17;
// Wipes one column: step left, overwrite with a blank, step left again, since writing the blank
// moved the cursor on.
const std::string back = "\b \b";
// The same for a character two columns wide, such as 0x4E2D. The count follows columns, not bytes:
// 0xE9 takes two bytes in UTF-8 but is wiped with a single back.
const std::string backWide = "\b\b  \b\b";

struct Case {
  // CaseName reads this member by name to build the test's name, so it must stay called what.
  const char* what;
  std::vector<int> keys;
  // In the form that edit() gives, prefixes included, as the two are compared whole.
  std::vector<std::string> ends;
  std::string echo;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class LineEditing : public testing::TestWithParam<Case> {};

TEST_P(LineEditing, GivesTheLineAndEchoesWhatItTakes) {
  const Case& c = GetParam();
  const Edited run = edit(c.keys);
  EXPECT_EQ(run.ends, c.ends);
  EXPECT_EQ(run.echo, c.echo);
}

// Labels become test names with punctuation and blanks turned to underscores, so two labels must
// differ in more than those. Expected echoes follow the screen key by key: in "up twice, then
// down", Up writes "two", the next Up wipes its three columns and writes "one", and Down wipes
// three more and writes "two" again. In the word erase, "a bc  " loses two blanks and then "bc",
// hence four backs, and the "d" typed after the remaining "a " makes "a d".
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
        Case{"with no history up does nothing", Keys{key::up, key::down} + typed("z\r"), {"line:z"}, "z\n"}),
    CaseName());

// Traced: "ab", then # takes the b, "c" makes "ac", and @ wipes both characters, hence two backs
// in a row. After "xy", 0x1A hands over the text without an echo, and "z" begins a new line.
TEST(LineEditingKeys, TheTerminalsOwnCharactersAreHonoured) {
  EditingKeys keys;
  keys.erase = '#';
  keys.kill = '@';
  // With word erase off, the Ctrl-W among the keys must neither erase "xy" nor enter the line.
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
  // The "a" is there for Ctrl-H to erase, which leaves "b" alone on the line. A Ctrl-D still at
  // work would show as an additional entry in ends.
  const Edited run = edit(typed("a") + Keys{ctrlU, ctrlW, ctrlD, 0x00, ctrlH} + typed("b\r"), keys);
  EXPECT_EQ(run.ends, (std::vector<std::string>{"line:b"})) << "Ctrl-H and Backspace still erase";
}

TEST(LineEditingRoom, CharactersBeyondTheRoomAreNotTaken) {
  // Parentheses matter here: braces would make a vector of two elements, not room - 1 copies of
  // 'a'.
  std::vector<int> keys(LineEditor::room - 1, 'a');
  keys.push_back(0xE9);  // two bytes: no room for it
  keys.push_back('b');   // one byte: fits
  keys.push_back('c');
  const Edited run = edit(keys);
  // Room is counted in bytes. With one byte left, the two-byte character is refused whole, "b"
  // fills the last byte and "c" is refused.
  EXPECT_EQ(run.pending, std::string(LineEditor::room - 1, 'a') + "b");
  // A refused character must not be echoed either, or the screen would show text that is not in
  // the line.
  EXPECT_EQ(run.echo, std::string(LineEditor::room - 1, 'a') + "b");
}

// Drives the editor directly, because edit() would mix the echo of the typed characters with that
// of the kill.
TEST(LineEditingRoom, KillOfAFullLineErasesEveryCharacter) {
  std::vector<int> keys(LineEditor::room, 'a');
  keys.push_back(ctrlU);
  LineEditor editor;
  for (const int key : keys) {
    editor.take(key);
  }
  std::string expected;
  for (std::size_t i = 0; i < LineEditor::room; ++i) {
    expected += back;
  }
  // The longest echo tested here: three bytes for each character of a full line, so three times
  // the room from a single key.
  EXPECT_EQ(editor.echo(), expected);
  EXPECT_EQ(editor.line(), "");
}

TEST(LineEditingHistory, TheOldestLinesGoWhenRoomRunsOut) {
  LineEditor editor;
  const std::string longLine(LineEditor::room, 'x');
  // Each pass also shows that Enter still ends a line that has no room left.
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
  // The newest line must be kept even though older ones had to go for it.
  EXPECT_EQ(editor.line(), "short");
  int recalled = 0;
  // The bound of ten ends the loop even if Up never stops giving an echo; the check below five
  // then fails.
  for (; recalled < 10; ++recalled) {
    editor.take(key::up);
    // Up at the oldest line does nothing, so an empty echo marks the end of the history. That
    // press is not counted: with two long lines kept, recalled would end at 2.
    if (editor.echo().empty()) {
      break;  // the oldest kept
    }
    EXPECT_EQ(editor.line(), longLine);
  }
  // Together these allow one to four long lines: some history outlives the shortage, but not all
  // five lines do. The exact number is left open, so a change in the history's size need not break
  // the test.
  EXPECT_GE(recalled, 1);
  EXPECT_LT(recalled, 5);
}

}  // namespace
