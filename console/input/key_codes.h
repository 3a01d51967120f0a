// SPDX-License-Identifier: MIT
#pragma once

// The codes the key reads return. A key that produces a character gives that character's code
// (Unicode code point; ASCII for the plain keys). Keys that produce none get codes above every
// code point, so the two never meet.
namespace key {

inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int backspace = 127;

inline constexpr int lastCodePoint = 0x10FFFF;

inline constexpr int specialBase = 0x110000;
inline constexpr int up = specialBase + 1;
inline constexpr int down = specialBase + 2;
inline constexpr int right = specialBase + 3;
inline constexpr int left = specialBase + 4;
inline constexpr int home = specialBase + 5;
inline constexpr int end = specialBase + 6;
inline constexpr int pageUp = specialBase + 7;
inline constexpr int pageDown = specialBase + 8;
inline constexpr int insert = specialBase + 9;
inline constexpr int del = specialBase + 10;
inline constexpr int f1 = specialBase + 11;  // f1 to f12 are consecutive
inline constexpr int f12 = f1 + 11;
// Ctrl or Alt with Left or Right, as terminals send them: by a word.
inline constexpr int wordLeft = specialBase + 23;
inline constexpr int wordRight = specialBase + 24;
inline constexpr int unknownKey =
    specialBase + 0x40;  // a key of no known code: an unknown escape sequence, a bare Windows key
inline constexpr int invalidCharacter =
    specialBase + 0x41;  // bytes or a lone UTF-16 half that form no character

// A byte from 0x80 on that forms no character, kept as it came (line reads keep such bytes, as
// the terminal's own line mode does). Never printable: its echo is shownRawByte's.
inline constexpr int rawByteBase = specialBase + 0x100;
constexpr int rawByte(int byte) { return rawByteBase + byte; }
constexpr bool isRawByte(int code) { return code >= rawByteBase + 0x80 && code <= rawByteBase + 0xFF; }
// The byte a raw-byte key stands for.
constexpr unsigned char rawByteOf(int code) { return static_cast<unsigned char>(code - rawByteBase); }
// What echoes a kept byte: itself on a terminal not set for UTF-8 when it is one of Latin-1's
// letters and signs, else a question mark, so that no C1 control (0x80 to 0x9F) ever reaches
// the terminal.
constexpr char shownRawByte(unsigned char byte, bool utf8Terminal) {
  return !utf8Terminal && byte >= 0xA0 ? static_cast<char>(byte) : '?';
}

// Alt with a key: Escape followed by that key's character.
inline constexpr int altBase = 0x200000;
constexpr int alt(int code) { return altBase + code; }

constexpr int function(int n) { return f1 + n - 1; }

// Whether echoing the key shows its character: printable ASCII and every code point from
// U+00A0 on. Control characters and special keys have nothing to show.
constexpr bool isPrintable(int code) {
  return (code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= lastCodePoint);
}

}  // namespace key
