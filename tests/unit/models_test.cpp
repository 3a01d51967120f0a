// SPDX-License-Identifier: MIT
// The tests' own models against cases whose answers are known apart from them: the terminal model
// on bytes whose screen any xterm-like terminal shows, the shown line on lines the editor's rules
// settle, the input and menu models on short sessions whose output the program is known to give.
// A fault in a model would otherwise pass for a fault of the program, or hide one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/menu_texts.h"
#include "support/models/menu_model.h"
#include "support/models/model_terminal.h"
#include "support/models/shown_line.h"

namespace {

using namespace texts;

// One case: `bytes` played to a terminal of `columns` columns, and the screen they leave. Rows and
// columns count from 0, so "abc" ends with the cursor at {0, 3}. The last two members have
// defaults that suit most cases; a case that needs `utf8` false must also write out `pendingWrap`
// before it.
struct ScreenCase {
  const char* what;
  std::size_t columns;
  std::string bytes;
  std::vector<std::string> rows;
  ModelTerminal::Place cursor;
  // The cursor's place alone can't tell a full row from one with a column free: "abcd" on 4
  // columns and "abc" on 5 both end at {0, 3}, and only the first has a wrap pending.
  bool pendingWrap = false;
  // When false, each byte is a character of its own, so "\xE9t\xE9" moves the cursor three
  // columns.
  bool utf8 = true;
};

class ModelTerminalScreens : public testing::TestWithParam<ScreenCase> {};

// The last check guards the others: a model that has marked itself confused no longer vouches for
// its rows or cursor, so agreement with the expected screen would then prove nothing.
TEST_P(ModelTerminalScreens, ShowTheRowsAndCursorOfAnXtermLikeTerminal) {
  const ScreenCase& c = GetParam();
  ModelTerminal terminal(c.columns, c.utf8);
  terminal.play(c.bytes);
  EXPECT_EQ(terminal.rows(0), c.rows);
  EXPECT_EQ(terminal.at(), c.cursor) << "at row " << terminal.at().row << " column " << terminal.at().column;
  EXPECT_EQ(terminal.pendingWrap(), c.pendingWrap);
  EXPECT_FALSE(terminal.confused());
}

using Rows = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    KnownBytes, ModelTerminalScreens,
    testing::Values(
        ScreenCase{"text shorter than the row", 5, "abc", Rows{"abc"}, {0, 3}},
        // The last column filled: the cursor stays on it until the next character, which wraps.
        ScreenCase{"a row filled to its last column", 4, "abcd", Rows{"abcd"}, {0, 3}, true},
        ScreenCase{"the character after a full row", 4, "abcde", Rows{"abcd", "e"}, {1, 1}},
        ScreenCase{"a line end after a full row", 4, "abcd\r\ne", Rows{"abcd", "e"}, {1, 1}},
        ScreenCase{"cr lf", 5, "ab\r\ncd", Rows{"ab", "cd"}, {1, 2}},
        ScreenCase{"cr writes over the row", 5, "abc\rX", Rows{"Xbc"}, {0, 1}},
        ScreenCase{"backspace then a character", 5, "ab\bX", Rows{"aX"}, {0, 2}},
        ScreenCase{"cursor back two", 5, "abcd\x1b[2DX", Rows{"abXd"}, {0, 3}},
        ScreenCase{"cursor forward stops at the last column", 4, "a\x1b[9CX", Rows{"a  X"}, {0, 3}, true},
        ScreenCase{"cursor up a row", 5, "ab\r\ncd\x1b[AX", Rows{"abX", "cd"}, {0, 3}},
        ScreenCase{"cursor down a row", 5, "ab\x1b[BX", Rows{"ab", "  X"}, {1, 3}},
        ScreenCase{"a wide character", 5, "a\u6771", Rows{"a\u6771"}, {0, 3}},
        ScreenCase{
            "a wide character that fits no more on the row", 4, "abc\u6771", Rows{"abc", "\u6771"}, {1, 2}},
        ScreenCase{"a wide character on the last two columns", 3, "a\u6771", Rows{"a\u6771"}, {0, 2}, true},
        ScreenCase{"a mark joins the character before", 5, "e\u0301x", Rows{"e\u0301x"}, {0, 2}},
        ScreenCase{"half of a wide character written over", 5, "\u6771\b\bX", Rows{"X"}, {0, 1}},
        ScreenCase{"a byte that forms no character", 5, "a\xE9z", Rows{"a\xE9z"}, {0, 3}},
        ScreenCase{"a latin-1 terminal", 5, "\xE9t\xE9", Rows{"\xE9t\xE9"}, {0, 3}, false, false}),
    CaseName{});

// What terminals show differently, or what the model does not know: where the screen goes from
// there is anyone's guess, and the model says so.
struct ConfusingCase {
  const char* what;
  std::size_t columns;
  std::string bytes;
  bool utf8 = true;
};

class ModelTerminalConfusion : public testing::TestWithParam<ConfusingCase> {};

// Only the mark is checked, not the rows, since no one screen is right for these bytes.
TEST_P(ModelTerminalConfusion, IsMarked) {
  ModelTerminal terminal(GetParam().columns, GetParam().utf8);
  terminal.play(GetParam().bytes);
  EXPECT_TRUE(terminal.confused());
}

// On 2 columns "ab" fills the row, so the backspace or cursor move meets a pending wrap. A
// sequence need not be malformed to confuse the model: "\x1b[1m" is valid, but unknown to it.
// Bytes that stop inside a sequence count too, as with the escape alone. The control U+0085 is
// tried in both encodings, as two bytes in UTF-8 and one in latin-1.
INSTANTIATE_TEST_SUITE_P(
    KnownBytes, ModelTerminalConfusion,
    testing::Values(ConfusingCase{"backspace at a pending wrap", 2, "ab\b"},
                    ConfusingCase{"cursor move at a pending wrap", 2, "ab\x1b[D"},
                    ConfusingCase{"a cursor move of none", 5, "ab\x1b[0D"},
                    ConfusingCase{"a sequence it does not know", 5, "a\x1b[1mb"},
                    ConfusingCase{"an escape alone", 5, "a\x1b"}, ConfusingCase{"a tab", 5, "a\tb"},
                    ConfusingCase{"a c1 control", 5, "\xC2\x85"},
                    ConfusingCase{"a c1 control on a latin-1 terminal", 5, "\x85", false}),
    CaseName{});

// `utf8` has no default here, so each case names the encoding its bytes are read in.
struct DisplayCase {
  const char* what;
  std::string line;
  bool utf8;
  std::string shown;
};

class ShownLines : public testing::TestWithParam<DisplayCase> {};

TEST_P(ShownLines, AreWhatTheEditorShows) {
  EXPECT_EQ(shownLine::display(GetParam().line, GetParam().utf8), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    KnownLines, ShownLines,
    testing::Values(DisplayCase{"plain text", "alpha", true, "alpha"},
                    DisplayCase{"a control byte", "a\x01z", true, "a?z"},
                    DisplayCase{"a lone utf-8 lead byte", "a\xC3", true, "a?"},
                    DisplayCase{"an overlong encoding", "\xC0\xAF", true, "??"},
                    DisplayCase{"a surrogate", "\xED\xA0\x80", true, "???"},
                    DisplayCase{"a c1 control", "\xC2\x85", true, "??"},
                    DisplayCase{"a wide character", "\u6771\u4EAC", true, "\u6771\u4EAC"},
                    DisplayCase{"a mark that begins the line", "\u0301x", true, "\u25CC\u0301x"},
                    DisplayCase{"a mark after a letter", "e\u0301", true, "e\u0301"},
                    DisplayCase{"latin-1 letters", "\xE9t\xE9", false, "\xE9t\xE9"},
                    DisplayCase{"a latin-1 c1 control", "\x85", false, "?"}),
    CaseName{});

TEST(ShownLine, CountsTheColumnsOfEachCharacter) {
  // Five characters from eight bytes: the mark is an entry of its own with no columns, not part of
  // the "e" before it, and the control byte has an entry too.
  const std::vector<shownLine::Character> found = shownLine::characters("a\u6771e\u0301\x01");
  // An ASSERT, because the checks below index into the result and must not run on a shorter one.
  ASSERT_EQ(found.size(), 5U);
  EXPECT_EQ(found[0].columns, 1);
  EXPECT_EQ(found[1].columns, 2);
  EXPECT_EQ(found[1].length, 3U);
  EXPECT_EQ(found[3].columns, 0);
  EXPECT_TRUE(found[3].mark);
  EXPECT_TRUE(found[4].kept);
}

TEST(InputModel, ReadsWordsAndNumbersAsTheProgramDoes) {
  InputModel input;
  // The reads below share this one text, so each depends on where the one before it stopped.
  // Space, tab and line end separate words alike, and a number may carry either sign.
  input.append("  alpha\t-7\n+12 x 2147483647 -2147483648 2147483648 ");
  input.close();
  std::string name;
  std::int32_t value = 0;
  EXPECT_EQ(input.word(name), InputModel::Word::taken);
  EXPECT_EQ(name, "alpha");
  EXPECT_TRUE(input.number(value));
  EXPECT_EQ(value, -7);
  EXPECT_TRUE(input.number(value));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(input.number(value));  // "x" is no number, and is left to read
  EXPECT_EQ(input.word(name), InputModel::Word::taken);
  EXPECT_EQ(name, "x");
  EXPECT_TRUE(input.number(value));
  EXPECT_EQ(value, 2147483647);
  EXPECT_TRUE(input.number(value));
  // Written as a difference because 2147483648 does not fit a 32-bit int, so the literal with a
  // minus before it would have a wider type.
  EXPECT_EQ(value, -2147483647 - 1);
  EXPECT_FALSE(input.number(value));  // past the 32-bit range
  // This one fails for want of input. Unlike "x", the number out of range was consumed when
  // refused; had it been left, the word read at the end would be taken and not missing.
  EXPECT_FALSE(input.number(value));
  EXPECT_TRUE(input.reachedEnd());
  EXPECT_EQ(input.word(name), InputModel::Word::missing);
}

TEST(InputModel, RefusesLongNamesAndControlCharacters) {
  InputModel input;
  // The literal is split after "\x7F" and "\x85" because the "b" that follows is a hex digit and
  // would be read as part of the escape. A refused word is consumed, so each call below meets the
  // next one.
  input.append(
      "abcdefghijklmnopqrst abcdefghijklmnopqrstu a\x7F"
      "b a\xC2\x85"
      "b caf\xC3\xA9 ");
  input.close();
  std::string name;
  EXPECT_EQ(input.word(name), InputModel::Word::taken);  // 20 characters, the most
  EXPECT_EQ(input.word(name), InputModel::Word::refused);
  EXPECT_EQ(input.word(name), InputModel::Word::refused);
  EXPECT_EQ(input.word(name), InputModel::Word::refused);
  EXPECT_EQ(input.word(name), InputModel::Word::taken);
  EXPECT_EQ(name, "caf\xC3\xA9");
}

// The bytes 80 to 9F a terminal takes for C1 controls, and the direction controls, whatever form
// they come in; everything else stays.
// NOLINTBEGIN(misc-misleading-bidirectional): escapes of the direction controls tested
TEST(InputModel, RefusesRawC1BytesAndDirectionControls) {
  InputModel input;
  // The first six words are refused, the last five kept. A byte from 80 to 9F counts as raw only
  // outside a well-formed character: 8D inside "\xE2\x80\x8D" and 8F inside "\xF4\x8F\xBF\xBF"
  // pass, while "\xED\xA0\x80" is a surrogate, no character, so its 80 is refused. "\xED\xB0\xB0"
  // is a surrogate as well, but has no byte in that range and stays.
  input.append(
      "a\x9B"
      "b c\xC0\x9B d\xED\xA0\x80 f\xE2\x82 g\xE2\x80\xAEh i\xE2\x81\xA9 "
      "k\xE2\x80\x8Dl caf\xE9 \xED\xB0\xB0 \xF4\x8F\xBF\xBF \xE2\x81\xAA ");
  input.close();
  std::string name;
  for (int refused = 0; refused < 6; ++refused) {
    EXPECT_EQ(input.word(name), InputModel::Word::refused) << "word " << refused;
  }
  for (const char* kept : {"k\xE2\x80\x8Dl", "caf\xE9", "\xED\xB0\xB0", "\xF4\x8F\xBF\xBF", "\xE2\x81\xAA"}) {
    EXPECT_EQ(input.word(name), InputModel::Word::taken);
    EXPECT_EQ(name, kept);
  }
}
// NOLINTEND(misc-misleading-bidirectional)

TEST(InputModel, WaitsForMoreWhileInputIsOpen) {
  InputModel input;
  input.append("alph");
  std::string name;
  EXPECT_THROW(input.word(name), NeedMoreInput);  // the word may go on
  // The throw must leave "alph" unread, or the next read would give "a". The space ends the word,
  // so the input need not be closed.
  input.append("a ");
  EXPECT_EQ(input.word(name), InputModel::Word::taken);
  EXPECT_EQ(name, "alpha");
}

TEST(InputModel, DropsTheRestOfATypedLineAndNoMore) {
  InputModel input;
  input.appendTypedLine("x y\n");
  input.appendTypedLine("z\n");
  std::int32_t value = 0;
  std::string name;
  EXPECT_FALSE(input.number(value));
  // The failed read left "x" in place, so "x y" is still there to drop. The second line has
  // already been appended and must survive.
  input.dropLine();
  EXPECT_EQ(input.word(name), InputModel::Word::taken);
  EXPECT_EQ(name, "z");
}

// Sessions of keys and standard input with the program's known output, from its start to its end.
struct SessionCase {
  // Keys and standard input are separate channels: a key picks a command, and the names and
  // numbers it asks for are then read from `input` in order.
  const char* what;
  std::string input;
  std::string keys;
  std::string shown;
};

class MenuModelSessions : public testing::TestWithParam<SessionCase> {};

TEST_P(MenuModelSessions, GiveTheProgramsOutput) {
  const SessionCase& c = GetParam();
  MenuModel menu;
  // The input is filled and closed before the start, because start() already reads the capacity
  // from it, and a read that runs out of open input asks for more instead of reporting the end.
  menu.input.append(c.input);
  menu.input.close();
  std::string shown = menu.start();
  for (const char key : c.keys) {
    shown += menu.press(key);
  }
  EXPECT_EQ(shown, c.shown);
  EXPECT_TRUE(menu.ended());
}

// Each session closes with e or E and one further key; that key varies (x, ? or .) without
// changing this text.
const std::string end = "\n" + goodBye + ending;

// The first number is the capacity. In "set print get" that is 2, then s reads "alpha 5", g and n
// read "alpha", and g and v read 7, which no pair holds. In the full table the refused "b 2" is
// consumed, so the input repeats it for the s after a has made room. Replacing needs no room: "a
// 2" goes into a table of capacity 1 that already holds a. The odd spellings are compared byte for
// byte and must stay.
INSTANTIATE_TEST_SUITE_P(
    KnownSessions, MenuModelSessions,
    testing::Values(
        SessionCase{"exit at once", "0\n", "ex", opening() + end},
        SessionCase{"set print get", "2\nalpha 5\nalpha\n7\n", "spgngve?",
                    opening() + "\noper vvoda" + prompt + "\nalpha = 5\n\n" + prompt + "\n" + getPrompt +
                        "\n" + namePrompt + "Value = 5\n" + prompt + "\n" + getPrompt + "\n" + valuePrompt +
                        valueNotFound + prompt + end},
        SessionCase{"get by value", "1\nb -3\n-3\n", "sGVE.",
                    opening() + "\noper vvoda" + prompt + "\n" + getPrompt + "\n" + valuePrompt +
                        "Name = b\n" + prompt + end},
        SessionCase{
            "a set that replaces the value", "1\na 1\na 2\n", "sspe.",
            opening() + "\noper vvoda" + prompt + "\noper vvoda" + prompt + "\na = 2\n\n" + prompt + end},
        SessionCase{"a full table then a pair added", "1\na 1\nb 2\nb 2\n", "ssasp e.",
                    opening() + "\noper vvoda" + prompt + "\noper vvoda" + tableFull + prompt + "\n" +
                        prompt + "\noper vvoda" + prompt + "\na = 1\n\nb = 2\n\n" + prompt + "\n" +
                        inputError + prompt + end},
        SessionCase{"a copy printed", "2\na 1\nb -2\n", "sscye.",
                    opening() + "\noper vvoda" + prompt + "\noper vvoda" + prompt + "\n" + copyPrompt +
                        "a=1 b=-2 \n" + prompt + end},
        SessionCase{"a copy not printed", "0\n", "cne.", opening() + "\n" + copyPrompt + prompt + end},
        SessionCase{"a name not found and a missing one", "0\nzeta\n", "gngne.",
                    opening() + "\n" + getPrompt + "\n" + namePrompt + nameNotFound + prompt + "\n" +
                        getPrompt + "\n" + namePrompt + inputError + prompt + end},
        SessionCase{"a set without its value", "1\nname\n", "se.",
                    opening() + "\noper vvoda" + inputError + prompt + end},
        SessionCase{"capacities refused then taken", "x\n-1\n3\n", "e.",
                    "Defualt constructor is done!\n" + capacityPrompt + inputError + capacityPrompt +
                        inputError + capacityPrompt + "constructor is done!\n" + prompt + end},
        SessionCase{"input ends before a capacity", "", "e.", opening() + end}),
    CaseName{});

TEST(MenuModel, RefusesStorageBeyondWhatIsGranted) {
  MenuModel menu;
  // Set before start(), which asks for the capacity. The limit is inclusive: 5 is refused and
  // asked for again, 4 is granted.
  menu.largestCapacity = 4;
  menu.input.append("5\n4\n");
  menu.input.close();
  EXPECT_EQ(menu.start(), "Defualt constructor is done!\n" + capacityPrompt + notEnoughMemory +
                              capacityPrompt + "constructor is done!\n" + prompt);
  EXPECT_EQ(menu.tableCapacity(), 4);
  EXPECT_FALSE(menu.metUncertainStorage);
}

}  // namespace
