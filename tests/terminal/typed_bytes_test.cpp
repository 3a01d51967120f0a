// SPDX-License-Identifier: MIT
// What the user's own terminal settings and the ways text reaches the terminal make of the bytes
// typed: echo off, a terminal that is not UTF-8, an editing character switched off, a paste with
// Windows line ends or with the markers of bracketed paste left on by another program.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace texts;
using namespace std::string_literals;

struct TypedCase {
  std::string what;
  std::function<void(termios&)> settings;  // changed from a UTF-8 terminal's, as stty would
  std::string keys;                        // all of them, pasted in one write
  std::string output;                      // standard output, after the opening
  std::string echo;                        // what the terminal shows, standard output elsewhere
};

void utf8(termios& settings) { settings.c_iflag |= IUTF8; }
// A fresh pseudo-terminal's, as script, containers and remote sessions leave it: the keyboard
// sends UTF-8 all the same.
void notUtf8(termios& settings) { settings.c_iflag &= ~static_cast<tcflag_t>(IUTF8); }

// Standard output of a session that sets the pair, lists the table and ends.
std::string setAndPrint(const std::string& pair) {
  return "\noper vvoda" + prompt + "\n" + pair + "\n\n" + prompt + "\n" + goodBye + ending;
}

class TypedBytes : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedBytes, AreTakenAsTheTerminalsSettingsSay) {
  const TypedCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.terminal = c.settings;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys(c.keys);
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(visible(session.output()), visible(opening() + c.output));
  EXPECT_EQ(visible(session.terminalOutput()), visible(c.echo));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedBytes,
    testing::Values(TypedCase{"echo off",
                              [](termios& s) {
                                utf8(s);
                                s.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                              },
                              "2\rsk 5\rpeq", setAndPrint("k = 5"), ""},
                    TypedCase{"not utf-8", notUtf8, "2\rscaf\xE9 1\rpeq", setAndPrint("caf\xE9 = 1"),
                              "2\r\nscaf\xE9 1\r\npe"},
                    // A Latin-1 letter is one key at the menu, shown as itself only where the
                    // terminal is not set for UTF-8; a C1 control byte is never sent to the terminal.
                    // (\x65 is the e of Exit, which a hex escape would swallow.)
                    TypedCase{"a latin-1 letter at the menu", notUtf8, "2\r\xDB\x65q",
                              "\n" + inputError + prompt + "\n" + goodBye + ending, "2\r\n\xDB\x65"},
                    TypedCase{"a latin-1 letter at the menu of a utf-8 terminal", utf8, "2\r\xDB\x65q",
                              "\n" + inputError + prompt + "\n" + goodBye + ending, "2\r\n?e"},
                    TypedCase{"a c1 byte at the menu", notUtf8, "2\r\x85\x65q",
                              "\n" + inputError + prompt + "\n" + goodBye + ending, "2\r\n?e"},
                    // Nor is it kept in a name, which a listing would send there.
                    TypedCase{"a c1 byte in a name", notUtf8, "2\rsx\x85y 1\rpeq",
                              "\noper vvoda" + inputError + prompt + "\n" + prompt + "\n" + goodBye + ending,
                              "2\r\nsx?y 1\r\npe"},
                    // Stored as typed; shown as one column that joins nothing.
                    TypedCase{"invalid utf-8 kept", utf8, "2\rsx\xFFy 1\rpeq", setAndPrint("x\xFFy = 1"),
                              "2\r\nsx?y 1\r\npe"},
                    // Ctrl-@ is NUL, the byte that marks a character switched off: no end of file then.
                    TypedCase{"end of file undefined",
                              [](termios& s) {
                                utf8(s);
                                s.c_cc[VEOF] = _POSIX_VDISABLE;
                              },
                              "2\rs\0k 5\rpeq"s, setAndPrint("k = 5"), "2\r\nsk 5\r\npe"},
                    TypedCase{"windows line ends", utf8, "2\r\nsk 5\r\nsm 6\r\npeq",
                              "\noper vvoda" + prompt + "\noper vvoda" + prompt + "\nk = 5\n\nm = 6\n\n" +
                                  prompt + "\n" + goodBye + ending,
                              "2\r\nsk 5\r\nsm 6\r\npe"},
                    TypedCase{"bracketed paste markers", utf8, "2\r\x1B[200~sk 5\r\x1B[201~peq",
                              setAndPrint("k = 5"), "2\r\nsk 5\r\npe"}),
    CaseName());

// Characters as a UTF-8 keyboard sends them, whatever IUTF8 says: each is one key at the menu,
// one final key that leaves nothing for the shell, and one character a line erases whole.
struct KeyboardCase {
  std::string what;
  std::function<void(termios&)> settings;
  std::string character;
  std::string erased;  // what erasing it shows
};

class KeyboardCharacter : public testing::TestWithParam<KeyboardCase> {};

TEST_P(KeyboardCharacter, IsOneKeyAtTheMenuAndAsTheFinalKey) {
  const KeyboardCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.terminal = c.settings;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\r" + c.character + "e");
  ASSERT_TRUE(session.waitForOutput(opening() + "\n" + inputError + prompt + "\n" + goodBye));
  session.sendKeys(c.character);  // the key that ends the program
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(visible(session.output()),
            visible(opening() + "\n" + inputError + prompt + "\n" + goodBye + ending));
  EXPECT_EQ(visible(session.terminalOutput()), visible("2\r\n" + c.character + "e"));
  EXPECT_EQ(visible(session.takeUnreadInput()), "") << "left for the shell";
}

TEST_P(KeyboardCharacter, IsErasedWholeInALine) {
  const KeyboardCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.terminal = c.settings;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rsx" + c.character + "\x7Fz 1\rpeq");
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(visible(session.output()), visible(opening() + setAndPrint("xz = 1")));
  EXPECT_EQ(visible(session.terminalOutput()), visible("2\r\nsx" + c.character + c.erased + "z 1\r\npe"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyboardCharacter,
    testing::Values(KeyboardCase{"e acute, not utf-8", notUtf8, "\xC3\xA9", "\b \b"},
                    KeyboardCase{"euro sign, not utf-8", notUtf8, "\xE2\x82\xAC", "\b \b"},
                    KeyboardCase{"emoji, not utf-8", notUtf8, "\xF0\x9F\x98\x80", "\b\b  \b\b"},
                    KeyboardCase{"e acute, utf-8", utf8, "\xC3\xA9", "\b \b"},
                    KeyboardCase{"euro sign, utf-8", utf8, "\xE2\x82\xAC", "\b \b"},
                    KeyboardCase{"emoji, utf-8", utf8, "\xF0\x9F\x98\x80", "\b\b  \b\b"}),
    CaseName());

// An LF is part of a line end only when it comes with the CR: typed half a second after Enter
// ended a line, Ctrl-J is a key of its own at the menu.
TEST(LateLineFeed, IsAKeyOfItsOwnAtTheMenu) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rsk 5\r");
  ASSERT_TRUE(session.waitForOutput(opening() + "\noper vvoda" + prompt));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  session.sendKeys("\n");
  EXPECT_TRUE(session.waitForOutput(opening() + "\noper vvoda" + prompt + "\n" + inputError + prompt));
}

// A slow link may split an escape sequence after its Escape: in a line the rest is still waited
// for, and never taken as text.
TEST(SlowEscapeSequence, IsStillOneKeyInALine) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({PAIRTABLE}, options);
  ASSERT_TRUE(session.waitForKeyMode());
  session.sendKeys("2\rsab\x1B");
  ASSERT_TRUE(session.waitForTerminalOutput("2\r\nsab"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session.sendKeys("[DX\x1B[C 1\rpeq");  // X before the b, then back past it
  EXPECT_EQ(session.waitForEnd().code, 0);
  EXPECT_EQ(visible(session.output()), visible(opening() + setAndPrint("aXb = 1")));
}

}  // namespace
