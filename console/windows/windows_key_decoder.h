// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

// Turns the Windows console's key records into keys, with the codes the POSIX decoder gives: the
// arrows, Home, End, PgUp, PgDn, Insert, Delete and F1 to F12 by their virtual-key codes, a
// character by its code point, Enter as 13, Escape as 27 and Backspace as 127. It does no input of
// its own and knows no Windows type, so its table is tested anywhere.
//
// A key-down record is a key, as many times as its repeat count says; key-up records and the
// modifier keys alone (Shift, Ctrl, Alt, Caps Lock, the Windows keys) are none. A character
// beyond the Basic Multilingual Plane comes as two key-down records, the high surrogate and then
// the low one, and is one key. A character that arrives on the key-up record of Alt (Alt with the
// numeric keypad, and the pastes of characters the keyboard layout lacks, which the console sends
// the same way) is a key too; the keypad's own records on the way are none. A dead key gives no
// key: the character it composes comes on the next key-down (a blank after it gives the accent
// itself). A dead key is a key-down with no character on a key that some layout makes dead: the
// punctuation keys, and the digits, which AltGr makes dead on Czech, Hungarian and Polish
// layouts and Shift on US-International (Shift+6, the circumflex).

// What a KEY_EVENT_RECORD holds, as far as the keys need it, copied as it came: what the
// modifiers mean is the decoder's to say (modifiersOf).
struct KeyEvent {
  bool keyDown = false;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;         // the UTF-16 unit the key produces, or 0
  std::uint32_t controlKeys = 0;  // dwControlKeyState
};

// The bits of dwControlKeyState, as the Windows headers number them.
namespace controlKey {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t enhanced = 0x0100;
}  // namespace controlKey

// What the modifiers held with a key mean. A layout with AltGr reports it as Right Alt with Left
// Ctrl, and takes Ctrl+Alt for AltGr too: Ctrl and Alt together are AltGr, neither Alt nor Ctrl,
// so that with a character they give the character itself, and with none a dead key. Right Alt
// without Ctrl is Alt, as on a US layout.
struct Modifiers {
  bool alt = false;       // Alt without Ctrl
  bool ctrl = false;      // Ctrl without Alt
  bool enhanced = false;  // an arrow or editing key of its own, not the numeric keypad's
};
Modifiers modifiersOf(const KeyEvent& event);

// The key one record gives, and how many times.
struct KeyPress {
  int code = 0;
  std::uint16_t times = 1;
};

class KeyEventDecoder {
 public:
  // The key this record completes, if any.
  std::optional<KeyPress> take(const KeyEvent& event);

 private:
  std::optional<int> fromCharacter(char16_t character);

  char16_t highSurrogate = 0;  // the first half of a character still waiting for its second
};

// Virtual-key codes, as the Windows headers number them.
namespace virtualKey {
inline constexpr std::uint16_t back = 0x08;
inline constexpr std::uint16_t tab = 0x09;
inline constexpr std::uint16_t clear = 0x0C;  // the keypad's 5 without Num Lock
inline constexpr std::uint16_t enter = 0x0D;
inline constexpr std::uint16_t shift = 0x10;
inline constexpr std::uint16_t control = 0x11;
inline constexpr std::uint16_t menu = 0x12;  // Alt
inline constexpr std::uint16_t capsLock = 0x14;
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t pageUp = 0x21;
inline constexpr std::uint16_t pageDown = 0x22;
inline constexpr std::uint16_t end = 0x23;
inline constexpr std::uint16_t home = 0x24;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t up = 0x26;
inline constexpr std::uint16_t right = 0x27;
inline constexpr std::uint16_t down = 0x28;
inline constexpr std::uint16_t insert = 0x2D;
inline constexpr std::uint16_t del = 0x2E;
inline constexpr std::uint16_t leftWindows = 0x5B;
inline constexpr std::uint16_t rightWindows = 0x5C;
inline constexpr std::uint16_t digit0 = 0x30;
inline constexpr std::uint16_t digit9 = 0x39;
inline constexpr std::uint16_t numpad0 = 0x60;
inline constexpr std::uint16_t numpad9 = 0x69;
inline constexpr std::uint16_t f1 = 0x70;
inline constexpr std::uint16_t f12 = 0x7B;
inline constexpr std::uint16_t numLock = 0x90;
inline constexpr std::uint16_t scrollLock = 0x91;
inline constexpr std::uint16_t leftShift = 0xA0;  // to rightMenu, 0xA5: the sided modifiers
inline constexpr std::uint16_t rightMenu = 0xA5;
inline constexpr std::uint16_t oem1 = 0xBA;  // to oem3, 0xC0, and oem4 to oem8, 0xDB to 0xDF: the
inline constexpr std::uint16_t oem3 = 0xC0;  // punctuation keys, where a layout puts its dead keys
inline constexpr std::uint16_t oem4 = 0xDB;
inline constexpr std::uint16_t oem8 = 0xDF;
inline constexpr std::uint16_t oem102 = 0xE2;
}  // namespace virtualKey
