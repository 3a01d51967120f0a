// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>

// A name is one word of at most 20 characters, always kept with its terminator.
inline constexpr std::size_t maxNameLength = 20;
using NameField = std::array<char, maxNameLength + 1>;

// True when text, a terminated string, is short enough to be a name. Reads at most one character
// beyond the longest name.
inline bool fitsName(const char* text) noexcept { return strnlen(text, maxNameLength + 1) <= maxNameLength; }

// Whether a name may hold byte at all: no name holds NUL, which would end the name early, nor
// the other C0 controls or DEL, which a terminal would obey when the name is listed.
constexpr bool nameMayHoldByte(unsigned char byte) noexcept {
  constexpr unsigned char firstPrintable = 0x20;
  constexpr unsigned char del = 0x7F;
  return byte >= firstPrintable && byte != del;
}

// Whether a word of bytes nameMayHoldByte takes may be a name. It is kept byte for byte, UTF-8,
// Latin-1 and invalid sequences alike, but for what would act on a terminal or mislead its reader
// when listed: a C1 control (U+0080 to U+009F), and a byte 80 to 9F that is no part of a valid
// UTF-8 character (as in an overlong form, a surrogate, a code point past U+10FFFF or a cut
// sequence), which a terminal that obeys 8-bit controls takes as one (9B is CSI); and the
// direction embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069), which would
// show a listing's line reversed and two different names alike. Joiners and every other format
// character stay: emoji and scripts need them.
bool nameMayBe(std::string_view word) noexcept;

enum class WordRead {
  taken,    // the word is in the field
  refused,  // the word was consumed whole but is no name; the field holds the empty name
  missing,  // no word before the end of input or a failed stream; the stream is failed
};

// Extracts one white-space delimited word, as the standard word extraction does, but never
// stores more than the field holds. A word longer than a name is refused, and so is one that can
// be no name (nameMayHoldByte, nameMayBe): kept, a NUL would end the name there, and two different
// words would become one name; a control character would reach the terminal when it is listed.
WordRead readWord(std::istream& in, NameField& field);
