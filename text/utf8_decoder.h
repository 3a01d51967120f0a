// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Reads UTF-8 a byte at a time, for input that comes in pieces (keys, console writes) as much as
// for text held whole. Only the shortest form of each code point is a character, and no
// surrogate or point beyond U+10FFFF: each of those is invalid at the byte that makes it so, not
// at the character's end. A byte that cannot continue the character begun ends it: the bytes it
// had are kept, each a byte that forms no character, and the byte starts anew. Nothing is lost.
class Utf8Decoder {
 public:
  // What a byte is.
  enum class Kind : std::uint8_t {
    character,  // the last byte of a character (a byte below 0x80 is one alone)
    more,       // the start or a middle part of a character: more bytes are needed
    invalid,    // a byte that can start no character here: it stands alone
  };

  // The bytes of a character begun and never finished, oldest first: each forms no character.
  struct Cut {
    std::array<std::uint8_t, 3> bytes{};
    std::size_t length = 0;
    [[nodiscard]] bool empty() const { return length == 0; }
    [[nodiscard]] std::span<const std::uint8_t> view() const { return std::span(bytes).first(length); }
  };

  // What one byte gave: first the character it cut off, if any, then the byte itself.
  struct Step {
    Cut cut;
    Kind kind = Kind::more;
    char32_t point = 0;  // the character, when kind is character
  };

  Step push(std::uint8_t byte) noexcept;
  // No more bytes come: gives up the character begun, if any, and gives its bytes.
  Cut end() noexcept;
  [[nodiscard]] bool midCharacter() const { return kept.length > 0; }

 private:
  Cut kept;  // the bytes of the character begun
  char32_t point = 0;
  std::size_t needed = 0;
  // The range the next byte must lie in: narrower than 80..BF after some leads, so that overlong
  // forms, surrogates and points beyond U+10FFFF break off at their second byte.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
};

// A character held whole in text, or a byte of it that forms none.
struct Utf8Character {
  char32_t point = 0;
  std::size_t length = 1;  // 1 for a byte that forms no character
  bool valid = false;
};

// The character that starts at byte at, read as Utf8Decoder reads it (length 0 at or past the
// text's end). A character cut off by the text's end is bytes that form none.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) noexcept;
// Where the character (or the byte that forms none) that ends at at starts, as reading from the
// text's start finds it when at is where a character ends (0 for 0).
std::size_t utf8CharacterStartBefore(std::string_view text, std::size_t at) noexcept;
