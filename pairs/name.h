#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <iosfwd>

// A name is one word of at most 20 characters, always kept with its terminator.
inline constexpr std::size_t maxNameLength = 20;
using NameField = std::array<char, maxNameLength + 1>;

// Compares character for character, case mattering. Reading stops at the field's terminator, so
// a longer text never makes the comparison run past the field.
inline bool namesMatch(const NameField& field, const char* text) noexcept {
  return std::strncmp(field.data(), text, field.size()) == 0;
}

// True when text, a terminated string, is short enough to be a name. Reads at most one character
// beyond the longest name.
inline bool fitsName(const char* text) noexcept { return strnlen(text, maxNameLength + 1) <= maxNameLength; }

enum class WordRead {
  taken,    // the word is in the field
  tooLong,  // the word was consumed whole; the field holds the empty name
  missing,  // no word before the end of input or a failed stream; the stream is failed
};

// Extracts one white-space delimited word, as the standard word extraction does, but never
// stores more than the field holds.
WordRead readWord(std::istream& in, NameField& field);
