// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "text/utf8_decoder.h"

// Turns UTF-8 into UTF-16, piece by piece, for the Windows console's wide writes. A character cut
// at the end of a piece waits for its rest in the next; every byte that is no part of a valid
// character (and a cut character that never gets its rest) shows as U+FFFD, one for each maximal
// invalid run as Unicode counts them. Pure, so that it is tested anywhere.
class Utf16Converter {
 public:
  static constexpr char16_t replacement = 0xFFFD;

  // At most two units a byte, and never more than one for each byte when the piece begins on a
  // character's start; units must hold unitsFor(bytes.size()). Gives the units written.
  static constexpr std::size_t unitsFor(std::size_t bytes) { return bytes + keptMost; }
  std::size_t convert(std::span<const char> bytes, std::span<char16_t> units) noexcept;

  // At the end: the start of a character still waiting, as U+FFFD; 0 or 1 units.
  std::size_t finish(std::span<char16_t> units) noexcept;

  [[nodiscard]] bool waiting() const { return decoder.midCharacter(); }

 private:
  static constexpr std::size_t keptMost = 3;  // the bytes of a cut character's start

  // Puts one byte; gives the units it completes.
  std::size_t put(std::uint8_t byte, char16_t* out) noexcept;
  static std::size_t putPoint(char32_t point, char16_t* out) noexcept;

  Utf8Decoder decoder;  // holds a character cut at a piece's end
};
