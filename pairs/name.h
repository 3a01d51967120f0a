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

enum class WordRead {
  taken,    // the word is in the field
  refused,  // the word was consumed whole but is no name; the field holds the empty name
  missing,  // no word before the end of input or a failed stream; the stream is failed
};

// Extracts one white-space delimited word, as the standard word extraction does, but never
// stores more than the field holds. A word longer than a name is refused, and so is one holding
// a NUL byte: kept, the NUL would end the name there, and two different words would become one
// name.
WordRead readWord(std::istream& in, NameField& field);
