// SPDX-License-Identifier: MIT
// Lines typed on the Windows console: the console's own editing habits around the line editor,
// and what a failed read of its key records means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input/key_codes.h"
#include "console/windows/windows_line_editing.h"
#include "console/windows/windows_read_error.h"
#include "support/case_name.h"

namespace {

// Feeds key codes one at a time to a WindowsLineEditing built on a LineEditor, and compares what
// ended each read, the final line and the echoed bytes with a table of expected values. A second
// group passes hand-built key records through windowsEditing::lineKey, checks which of them become
// a word erase, and then gives that code to the editor as the next key. The last group checks
// which error codes count as a cancelled read. Keys, records and errors are all plain values here,
// so the order of the keys in a case is the whole input.
constexpr int ctrlW = 0x17;
constexpr int ctrlZ = 0x1A;
constexpr int name = 0x540D;   // 名, two columns
constexpr int grin = 0x1F600;  // 😀, a surrogate pair on the console
constexpr int eAcute = 0xE9;

// Gives one key per byte, so it suits ASCII text only: é would become two keys instead of the
// single code point 0xE9. That is why the wider characters are constants put into the key lists
// directly.
std::vector<int> typed(const std::string& text) { return {text.begin(), text.end()}; }

// Appends the parts in order, so that a case can mix typed text with keys that have no character,
// such as key::up.
std::vector<int> joined(const std::vector<std::vector<int>>& parts) {
  std::vector<int> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

using Outcome = LineEditor::Outcome;

struct EditingCase {
  const char* what;
  std::vector<int> keys;
  std::vector<Outcome> outcomes;  // of the keys that end a read, in order
  // A finished line can still be read after its Enter: typing "c\r" leaves "c" here, while a read
  // ended by Ctrl-Z and Enter leaves it empty.
  std::string line;               // at the end
  std::string shown;              // everything echoed, in order
};

class WindowsLineKeys : public testing::TestWithParam<EditingCase> {};

TEST_P(WindowsLineKeys, EditAsTheConsoleDoes) {
  const EditingCase& c = GetParam();
  // A new editor for each case, so no earlier case's lines can be recalled by Up. It is declared
  // before the wrapper built on it and therefore outlives it.
  LineEditor editor;
  WindowsLineEditing editing(editor);
  std::string shown;
  std::vector<Outcome> outcomes;
  for (const int key : c.keys) {
    const Outcome outcome = editing.take(key, [&shown](std::string_view bytes) { shown += bytes; });
    // Outcome::editing means the read is still open, so an empty expected list also asserts that
    // no key ended a read.
    if (outcome != Outcome::editing) {
      outcomes.push_back(outcome);
    }
  }
  EXPECT_EQ(outcomes, c.outcomes);
  EXPECT_EQ(editing.line(), c.line);
  EXPECT_EQ(shown, c.shown);
}

// Erasing is echoed by columns, not bytes: 名 is three bytes but two columns, giving "\b\b  \b\b",
// while é is two bytes and one column, giving "\b \b". Esc on "ab" erases character by character,
// hence "\b \b" twice. Ctrl-Z on an empty line shows the two-column mark "^Z"; Enter then ends the
// input, and the other keys tried first erase the mark as two columns. Up, Up, Down after "one"
// and "two" shows "two", wipes its three columns, shows "one", wipes it, and shows "two" again.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowsLineKeys,
    testing::Values(
        EditingCase{"backspace after a wide character",
                    {'a', name, key::backspace},
                    {},
                    "a",
                    "a\xE5\x90\x8D\b\b  \b\b"},
        EditingCase{"backspace after a surrogate pair",
                    {'a', grin, key::backspace},
                    {},
                    "a",
                    "a\xF0\x9F\x98\x80\b\b  \b\b"},
        EditingCase{
            "backspace after a narrow character", {'a', eAcute, key::backspace}, {}, "a", "a\xC3\xA9\b \b"},
        EditingCase{"esc clears the line", joined({typed("ab"), {key::escape}}), {}, "", "ab\b \b\b \b"},
        EditingCase{"esc then a new line",
                    joined({typed("ab"), {key::escape}, typed("c\r")}),
                    {Outcome::line},
                    "c",
                    "ab\b \b\b \bc\n"},
        EditingCase{"ctrl-w erases a word", joined({typed("ab cd"), {ctrlW}}), {}, "ab ", "ab cd\b \b\b \b"},
        EditingCase{"ctrl-z then enter at the start ends the read",
                    {ctrlZ, key::enter},
                    {Outcome::endOfInput},
                    "",
                    "^Z\n"},
        EditingCase{"ctrl-z then enter right after a line ends the read",
                    joined({typed("x\r"), {ctrlZ, key::enter}}),
                    {Outcome::line, Outcome::endOfInput},
                    "",
                    "x\n^Z\n"},
        EditingCase{"the read after ctrl-z enter takes a line",
                    joined({{ctrlZ, key::enter}, typed("x\r")}),
                    {Outcome::endOfInput, Outcome::line},
                    "x",
                    "^Z\nx\n"},
        EditingCase{"ctrl-z then a character takes the mark back",
                    joined({{ctrlZ}, typed("a\r")}),
                    {Outcome::line},
                    "a",
                    "^Z\b\b  \b\ba\n"},
        EditingCase{"backspace takes the mark back only",
                    {ctrlZ, key::backspace, key::enter},
                    {Outcome::line},
                    "",
                    "^Z\b\b  \b\b\n"},
        EditingCase{"esc takes the mark back only",
                    {ctrlZ, key::escape, key::enter},
                    {Outcome::line},
                    "",
                    "^Z\b\b  \b\b\n"},
        EditingCase{"ctrl-z inside a line is nothing",
                    joined({typed("a"), {ctrlZ}, typed("b\r")}),
                    {Outcome::line},
                    "ab",
                    "ab\n"},
        EditingCase{"ctrl-d is no end of input", joined({{0x04}, typed("a\r")}), {Outcome::line}, "a", "a\n"},
        EditingCase{"up recalls the line before",
                    joined({typed("one\r"), typed("two\r"), {key::up}}),
                    {Outcome::line, Outcome::line},
                    "two",
                    "one\ntwo\ntwo"},
        EditingCase{"up twice then down",
                    joined({typed("one\r"), typed("two\r"), {key::up, key::up, key::down}}),
                    {Outcome::line, Outcome::line},
                    "two",
                    "one\ntwo\ntwo\b \b\b \b\b \bone\b \b\b \b\b \btwo"}),
    CaseName{});

// The character is 0x7F with or without Ctrl, so only the control-key state and keyDown differ
// between the records made here.
KeyEvent backspace(bool ctrl, bool down = true) {
  KeyEvent event;
  event.keyDown = down;
  event.virtualKey = virtualKey::back;
  event.character = 0x7F;
  event.controlKeys = ctrl ? controlKey::leftCtrl : 0U;
  return event;
}

TEST(WindowsLineKeys, CtrlBackspaceIsTheWordEraseAndNothingElseIs) {
  const auto press = windowsEditing::lineKey(backspace(true));
  // Asserted rather than expected, because the next lines dereference the result.
  ASSERT_TRUE(press.has_value());
  EXPECT_EQ(press->code, windowsEditing::wordErase);
  EXPECT_EQ(press->times, 1);
  EXPECT_FALSE(windowsEditing::lineKey(backspace(false)).has_value());
  // The key's release must give nothing, or one press of Ctrl+Backspace would erase two words.
  EXPECT_FALSE(windowsEditing::lineKey(backspace(true, false)).has_value());
  // Ctrl is held here too, which shows that Ctrl alone does not make a record a word erase: the
  // virtual key, 0x57 for W, is not Backspace.
  KeyEvent ctrlWRecord{};
  ctrlWRecord.keyDown = true;
  ctrlWRecord.virtualKey = 0x57;
  ctrlWRecord.character = 0x17;
  ctrlWRecord.controlKeys = controlKey::leftCtrl;
  EXPECT_FALSE(windowsEditing::lineKey(ctrlWRecord).has_value());  // the decoder's own: 0x17
}

TEST(WindowsLineKeys, CtrlBackspaceErasesAWordInALine) {
  LineEditor editor;
  WindowsLineEditing editing(editor);
  const auto ignore = [](std::string_view /*bytes*/) {};
  for (const int key : typed("ab cd")) {
    editing.take(key, ignore);
  }
  // Uses the code lineKey returns instead of the constant, so the mapping and the editor are
  // tested together: "ab cd" loses "cd" and keeps the blank before it.
  editing.take(windowsEditing::lineKey(backspace(true))->code, ignore);
  EXPECT_EQ(editing.line(), "ab ");
}

struct ReadErrorCase {
  const char* what;
  // Windows error codes are DWORDs, which are unsigned long.
  unsigned long error;
  bool cancelled;
};

class FailedRecordRead : public testing::TestWithParam<ReadErrorCase> {};

// A read cut short by Ctrl-C is no end of input: taking it as one would answer the read with
// "Input error!!!" before the control event has ended the run.
TEST_P(FailedRecordRead, IsTriedAgainOnlyWhenCancelled) {
  EXPECT_EQ(windowsRead::wasCancelled(GetParam().error), GetParam().cancelled);
}

// Only 995 counts as cancelled. The others, including 0, must not, since a read that failed for
// good would otherwise be taken for one worth trying again.
INSTANTIATE_TEST_SUITE_P(Errors, FailedRecordRead,
                         testing::Values(ReadErrorCase{"operation aborted 995", 995, true},
                                         ReadErrorCase{"invalid handle 6", 6, false},
                                         ReadErrorCase{"broken pipe 109", 109, false},
                                         ReadErrorCase{"access denied 5", 5, false},
                                         ReadErrorCase{"no error 0", 0, false}),
                         CaseName{});

}  // namespace
