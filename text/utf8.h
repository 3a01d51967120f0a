// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A code point's UTF-8 bytes, at most four.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};

// The caller gives a code point: at most U+10FFFF and no surrogate, as the key decoders give.
constexpr Utf8Bytes encodeUtf8(char32_t point) {
  Utf8Bytes out;
  const auto put = [&out](std::uint32_t byte) { out.bytes.at(out.length++) = static_cast<char>(byte); };
  const auto p = static_cast<std::uint32_t>(point);
  if (p < 0x80) {
    put(p);
  } else if (p < 0x800) {
    put(0xC0U | (p >> 6U));
    put(0x80U | (p & 0x3FU));
  } else if (p < 0x10000) {
    put(0xE0U | (p >> 12U));
    put(0x80U | ((p >> 6U) & 0x3FU));
    put(0x80U | (p & 0x3FU));
  } else {
    put(0xF0U | (p >> 18U));
    put(0x80U | ((p >> 12U) & 0x3FU));
    put(0x80U | ((p >> 6U) & 0x3FU));
    put(0x80U | (p & 0x3FU));
  }
  return out;
}
