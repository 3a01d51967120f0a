// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>

// A name is one word of at most 20 characters, always kept with its terminator.
inline constexpr std::size_t maxNameLength = 20;
using NameField = std::array<char, maxNameLength + 1>;

// True when text, a terminated string, is short enough to be a name. Reads at most one character
// beyond the longest name.
inline bool fitsName(const char* text) noexcept { return strnlen(text, maxNameLength + 1) <= maxNameLength; }

// True when a name may hold byte, the byte before it in the word being previous (0 at the
// word's start). No name holds a control character: not NUL, which would end the name early, and
// not the other C0 controls, DEL or the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8),
// which a terminal would obey when the name is listed: set its title, clear its screen, write its
// clipboard. Every other byte is kept as it is, UTF-8, Latin-1 and invalid sequences alike. C2 is
// never the continuation of another character, so a C2 before 80 to 9F always begins a C1 control.
constexpr bool nameMayHold(unsigned char previous, unsigned char byte) noexcept {
  constexpr unsigned char firstPrintable = 0x20;
  constexpr unsigned char del = 0x7F;
  constexpr unsigned char c1Lead = 0xC2;
  constexpr unsigned char lastC1Tail = 0x9F;
  constexpr unsigned char firstContinuation = 0x80;
  if (byte < firstPrintable || byte == del) {
    return false;
  }
  return !(previous == c1Lead && byte >= firstContinuation && byte <= lastC1Tail);
}

enum class WordRead {
  taken,    // the word is in the field
  refused,  // the word was consumed whole but is no name; the field holds the empty name
  missing,  // no word before the end of input or a failed stream; the stream is failed
};

// Extracts one white-space delimited word, as the standard word extraction does, but never
// stores more than the field holds. A word longer than a name is refused, and so is one holding
// a byte no name may hold (nameMayHold): kept, a NUL would end the name there, and two different
// words would become one name; a control character would reach the terminal when it is listed.
WordRead readWord(std::istream& in, NameField& field);
