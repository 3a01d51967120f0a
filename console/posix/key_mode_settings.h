// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>
#include <unistd.h>  // _POSIX_VDISABLE

#include "console/input/line_editor.h"

// What the terminal's own settings, as the session found them, make of key mode and of the line
// editor: pure functions of the settings, so that every case is tested from a table.
namespace keyMode {

// No line editing, no echo, no flow control, every byte passed on as it is typed; the signal keys
// keep their signals.
inline termios settingsFrom(const termios& own) noexcept {
  termios keys = own;
  // IEXTEN too: on the BSDs and macOS, Ctrl-V (LNEXT) and Ctrl-O (DISCARD) act even without
  // ICANON. ISIG stays.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Enter reads as 13, and Ctrl-S and Ctrl-Q are keys like any other.
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  // One byte at a time: what follows a key may be a line typed for standard input.
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // Ctrl-Y (a stop when the key is read) and Ctrl-T (a status line), where there are such, are
  // keys too; Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals.
#ifdef _POSIX_VDISABLE
#ifdef VDSUSP
  keys.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
#ifdef VSTATUS
  keys.c_cc[VSTATUS] = _POSIX_VDISABLE;
#endif
#endif
  return keys;
}

// The user's own editing characters; a disabled one is none, never the byte that marks it
// disabled (NUL on Linux), or Ctrl-@ would act as that key.
inline EditingKeys editingKeysFrom(const termios& own) noexcept {
  const auto key = [&own](std::size_t which) {
    const cc_t character = own.c_cc[which];
#ifdef _POSIX_VDISABLE
    if (character == _POSIX_VDISABLE) {
      return EditingKeys::none;
    }
#endif
    return static_cast<int>(character);
  };
  EditingKeys keys;
  keys.erase = key(VERASE);
  keys.kill = key(VKILL);
#ifdef VWERASE
  keys.wordErase = key(VWERASE);
#endif
  keys.endOfFile = key(VEOF);
#ifdef VREPRINT
  keys.reprint = key(VREPRINT);
#endif
  return keys;
}

// Whether what is typed is shown: the user may have turned echo off (stty -echo).
inline bool echoesTyping(const termios& own) noexcept { return (own.c_lflag & ECHO) != 0; }

// Whether typed bytes are UTF-8; where the platform cannot say, they are.
inline bool takesUtf8(const termios& own) noexcept {
#ifdef IUTF8
  return (own.c_iflag & IUTF8) != 0;
#else
  static_cast<void>(own);
  return true;
#endif
}

}  // namespace keyMode
