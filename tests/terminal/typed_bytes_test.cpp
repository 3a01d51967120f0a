// SPDX-License-Identifier: MIT
// What the user's own terminal settings and the ways text reaches the terminal make of the bytes
// typed: echo off, a terminal that is not UTF-8, an editing character switched off, a paste with
// Windows line ends or with the markers of bracketed paste left on by another program.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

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
                    TypedCase{"not utf-8", [](termios& s) { s.c_iflag &= ~static_cast<tcflag_t>(IUTF8); },
                              "2\rscaf\xE9 1\rpeq", setAndPrint("caf\xE9 = 1"), "2\r\nscaf\xE9 1\r\npe"},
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

}  // namespace
