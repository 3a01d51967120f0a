// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/input/key_codes.h"

// What every key decoder's fuzzer holds its keys to.

// A code from the documented ranges: a character (never a surrogate), a named key, one of the two
// errors, or Alt with a character.
inline bool documented(int code) {
  const bool character = code >= 0 && code <= key::lastCodePoint && (code < 0xD800 || code > 0xDFFF);
  const bool special =
      (code >= key::up && code <= key::wordRight) || code == key::unknownKey || code == key::invalidCharacter;
  const bool alt = code >= key::altBase && code <= key::altBase + key::lastCodePoint;
  return character || special || alt;
}

// A key with no character of its own that a sequence names: a named key or an unknown one.
inline bool namedOrUnknown(int code) {
  return (code >= key::up && code <= key::wordRight) || code == key::unknownKey;
}

// Ends the run as a crash, which libFuzzer keeps the input of.
inline void expect(bool ok) {
  if (!ok) {
    std::abort();
  }
}

// The fuzzer's bytes read as a series of choices; zeros once they run out, so that every input
// makes a whole case.
class Choices {
 public:
  explicit Choices(std::span<const std::uint8_t> bytes) : rest(bytes) {}

  [[nodiscard]] bool empty() const { return rest.empty(); }
  std::uint8_t byte() {
    if (rest.empty()) {
      return 0;
    }
    const std::uint8_t first = rest.front();
    rest = rest.subspan(1);
    return first;
  }
  // A number below limit (which is at least 1), from as many bytes as it needs.
  std::uint32_t below(std::uint32_t limit) {
    std::uint32_t value = 0;
    for (std::uint32_t span = 1; span < limit && span <= 0xFFFFFFU; span <<= 8U) {
      value = (value << 8U) | byte();
    }
    return value % limit;
  }

 private:
  std::span<const std::uint8_t> rest;
};

// A code point from U+0080 on, never a surrogate, picked evenly.
inline char32_t codePointFrom(Choices& choices) {
  constexpr std::uint32_t surrogates = 0x800;
  const std::uint32_t pick = 0x80 + choices.below(key::lastCodePoint + 1 - 0x80 - surrogates);
  return pick < 0xD800 ? pick : pick + surrogates;
}
