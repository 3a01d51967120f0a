// SPDX-License-Identifier: MIT
// Key mode and the line editor's keys, worked out from whatever settings the terminal had.
#include "console/posix/key_mode_settings.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

#include "support/case_name.h"

namespace {

// A terminal's usual settings, as a fresh Linux terminal under a UTF-8 locale has them.
termios usualSettings() {
  // Value-initialised, so a flag or control character not set below is zero, VTIME among them.
  termios settings{};
  settings.c_iflag = ICRNL | IXON | IUTF8;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  // These five editing characters have to match what a default EditingKeys holds: the first row
  // expects EditingKeys{} from them unchanged, and rows that move one key expect the defaults for
  // the rest.
  settings.c_cc[VERASE] = 0x7F;
  settings.c_cc[VKILL] = 0x15;
  settings.c_cc[VWERASE] = 0x17;
  settings.c_cc[VEOF] = 0x04;
  settings.c_cc[VREPRINT] = 0x12;
  settings.c_cc[VINTR] = 0x03;
  settings.c_cc[VMIN] = 1;
  return settings;
}

struct SettingsCase {
  const char* what;
  // Applied to a fresh usualSettings(), so a row states only its difference and cannot affect
  // another row.
  std::function<void(termios&)> change;  // what the user set, as stty would
  EditingKeys keys;
  // Both default to true because the usual settings have ECHO and IUTF8 on. Their order matters to
  // a row that overrides them: turning off only utf8 means writing true, false.
  bool echoes = true;
  bool utf8 = true;
};

// Starts from the default keys, so a row names just the keys it changed while the others are still
// compared.
EditingKeys keysWith(const std::function<void(EditingKeys&)>& change) {
  EditingKeys keys;
  change(keys);
  return keys;
}

class FromTheSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(FromTheSettings, TheEditorTakesTheUsersKeysEchoAndEncoding) {
  const SettingsCase& c = GetParam();
  termios own = usualSettings();
  c.change(own);
  const EditingKeys keys = keyMode::editingKeysFrom(own);
  EXPECT_EQ(keys.erase, c.keys.erase);
  EXPECT_EQ(keys.kill, c.keys.kill);
  EXPECT_EQ(keys.wordErase, c.keys.wordErase);
  EXPECT_EQ(keys.endOfFile, c.keys.endOfFile);
  EXPECT_EQ(keys.reprint, c.keys.reprint);
  EXPECT_EQ(keyMode::echoesTyping(own), c.echoes);
  EXPECT_EQ(keyMode::takesUtf8(own), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FromTheSettings,
    testing::Values(SettingsCase{"the usual settings", [](termios&) {}, EditingKeys{}},
                    SettingsCase{"erase is ctrl-h", [](termios& s) { s.c_cc[VERASE] = 0x08; },
                                 keysWith([](EditingKeys& e) { e.erase = 0x08; })},
                    SettingsCase{"every key moved",
                                 [](termios& s) {
                                   // VERASE stays at 0x7F in this row, which is why the expected
                                   // keys leave erase alone. The four new values differ from one
                                   // another, so two keys read from each other's slots would show.
                                   s.c_cc[VKILL] = 0x18;
                                   s.c_cc[VWERASE] = 0x0E;
                                   s.c_cc[VEOF] = 0x1A;
                                   s.c_cc[VREPRINT] = 0x0F;
                                 },
                                 keysWith([](EditingKeys& e) {
                                   e.kill = 0x18;
                                   e.wordErase = 0x0E;
                                   e.endOfFile = 0x1A;
                                   e.reprint = 0x0F;
                                 })},
                    SettingsCase{"end of file undefined", [](termios& s) { s.c_cc[VEOF] = _POSIX_VDISABLE; },
                                 keysWith([](EditingKeys& e) { e.endOfFile = EditingKeys::none; })},
                    SettingsCase{"every editing key undefined",
                                 [](termios& s) {
                                   // _POSIX_VDISABLE in a slot means that no character has that
                                   // function, so each of the five must come back as
                                   // EditingKeys::none.
                                   for (const auto which : {VERASE, VKILL, VWERASE, VEOF, VREPRINT}) {
                                     s.c_cc[which] = _POSIX_VDISABLE;
                                   }
                                 },
                                 keysWith([](EditingKeys& e) {
                                   e.erase = e.kill = e.wordErase = e.endOfFile = e.reprint =
                                       EditingKeys::none;
                                 })},
                    SettingsCase{"echo off", [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(ECHO); },
                                 EditingKeys{}, false},
                    SettingsCase{"not utf-8", [](termios& s) { s.c_iflag &= ~static_cast<tcflag_t>(IUTF8); },
                                 EditingKeys{}, true, false}),
    CaseName());

struct KeyModeCase {
  const char* what;
  std::function<void(termios&)> change;
};

class KeyModeSettings : public testing::TestWithParam<KeyModeCase> {};

// Whatever the user had: no line editing, echo or flow control, Enter as CR, one byte a read;
// the signal keys and the output settings as they were.
TEST_P(KeyModeSettings, TakeEveryByteAsItIsTypedAndKeepTheSignals) {
  termios own = usualSettings();
  GetParam().change(own);
  const termios keys = keyMode::settingsFrom(own);
  // Without ICANON a read no longer waits for a whole line; VMIN and VTIME, checked below, decide
  // when it returns.
  EXPECT_EQ(keys.c_lflag & (ICANON | ECHO | IEXTEN), 0U);
  // Compared with the user's own bit, not with a constant: the row that clears ISIG expects it to
  // stay clear.
  EXPECT_EQ(keys.c_lflag & ISIG, own.c_lflag & ISIG);
  EXPECT_EQ(keys.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0U);
  EXPECT_EQ(keys.c_iflag & IUTF8, own.c_iflag & IUTF8);
  EXPECT_EQ(keys.c_oflag, own.c_oflag);
  // With VMIN at 1 and VTIME at 0 a read blocks until one byte has come, with no time limit.
  EXPECT_EQ(keys.c_cc[VMIN], 1);
  EXPECT_EQ(keys.c_cc[VTIME], 0);
  EXPECT_EQ(keys.c_cc[VINTR], own.c_cc[VINTR]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyModeSettings,
    testing::Values(KeyModeCase{"the usual settings", [](termios&) {}},
                    KeyModeCase{"cr and nl both mapped, flow control on",
                                [](termios& s) { s.c_iflag |= INLCR | IGNCR | IXON | IXOFF; }},
                    KeyModeCase{"a read timer left set",
                                [](termios& s) {
                                  // Left like this, a read could return with nothing after half a
                                  // second, VTIME being in tenths, which a reader may take for the
                                  // end of input. Both have to be overwritten, not inherited.
                                  s.c_cc[VMIN] = 0;
                                  s.c_cc[VTIME] = 5;
                                }},
                    KeyModeCase{"signals off",
                                [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(ISIG); }}),
    CaseName());

}  // namespace
