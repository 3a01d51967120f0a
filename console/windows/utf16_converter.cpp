// SPDX-License-Identifier: MIT
#include "console/windows/utf16_converter.h"

std::size_t Utf16Converter::putPoint(std::uint32_t point, char16_t* out) noexcept {
  if (point < 0x10000) {
    out[0] = static_cast<char16_t>(point);
    return 1;
  }
  const std::uint32_t above = point - 0x10000;
  out[0] = static_cast<char16_t>(0xD800U + (above >> 10U));
  out[1] = static_cast<char16_t>(0xDC00U + (above & 0x3FFU));
  return 2;
}

std::size_t Utf16Converter::put(std::uint8_t byte, char16_t* out) noexcept {
  std::size_t written = 0;
  if (needed > 0) {
    if (byte >= low && byte <= high) {
      point = (point << 6U) | (byte & 0x3FU);
      low = 0x80;
      high = 0xBF;
      return --needed == 0 ? putPoint(point, out) : 0;
    }
    // The character broke off: what came of it is one replacement, and this byte starts afresh.
    needed = 0;
    out[written++] = replacement;
  }
  if (byte < 0x80) {
    out[written++] = byte;
    return written;
  }
  low = 0x80;
  high = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed = 1;
    point = byte & 0x1FU;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed = 2;
    point = byte & 0x0FU;
    low = byte == 0xE0 ? 0xA0 : 0x80;   // no overlong form
    high = byte == 0xED ? 0x9F : 0xBF;  // no surrogate
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed = 3;
    point = byte & 0x07U;
    low = byte == 0xF0 ? 0x90 : 0x80;   // no overlong form
    high = byte == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
  } else {
    out[written++] = replacement;  // a continuation byte alone, or a byte no character starts with
  }
  return written;
}

std::size_t Utf16Converter::convert(std::span<const char> bytes, std::span<char16_t> units) noexcept {
  if (units.size() < unitsFor(bytes.size())) {
    return 0;
  }
  char16_t* const first = units.data();
  char16_t* at = first;
  for (const char byte : bytes) {
    at += put(static_cast<std::uint8_t>(byte), at);
  }
  return static_cast<std::size_t>(at - first);
}

std::size_t Utf16Converter::finish(std::span<char16_t> units) noexcept {
  if (needed == 0 || units.empty()) {
    return 0;
  }
  needed = 0;
  units[0] = replacement;
  return 1;
}
