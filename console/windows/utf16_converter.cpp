// SPDX-License-Identifier: MIT
#include "console/windows/utf16_converter.h"

// Feeds UTF-8 to the decoder a byte at a time and puts out UTF-16 for whatever each byte
// completes. The decoder keeps an unfinished character between calls, so pieces must come in order
// through one converter, with finish after the last.
std::size_t Utf16Converter::putPoint(char32_t point, char16_t* out) noexcept {
  if (point < 0x10000) {
    out[0] = static_cast<char16_t>(point);
    return 1;
  }
  // U+1F600 leaves 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten, 0x200, give 0xDE00.
  const std::uint32_t above = point - 0x10000;
  out[0] = static_cast<char16_t>(0xD800U + (above >> 10U));
  out[1] = static_cast<char16_t>(0xDC00U + (above & 0x3FFU));
  return 2;
}

// A character that broke off is one replacement whatever it had, and the byte that broke it
// off starts afresh.
std::size_t Utf16Converter::put(std::uint8_t byte, char16_t* out) noexcept {
  const Utf8Decoder::Step step = decoder.push(byte);
  std::size_t written = 0;
  // The cut character's replacement goes before whatever this byte gives: E2 then 41 yields
  // U+FFFD, then A.
  if (!step.cut.empty()) {
    out[written++] = replacement;
  }
  switch (step.kind) {
    case Utf8Decoder::Kind::character:
      return written + putPoint(step.point, out + written);
    case Utf8Decoder::Kind::invalid:
      out[written++] = replacement;
      break;
    case Utf8Decoder::Kind::more:
      break;
  }
  return written;
}

std::size_t Utf16Converter::convert(std::span<const char> bytes, std::span<char16_t> units) noexcept {
  // Checked before any byte reaches the decoder, so a refusal leaves a waiting character as it
  // was.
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
  if (!decoder.midCharacter() || units.empty()) {
    return 0;
  }
  decoder.end();
  units[0] = replacement;
  return 1;
}
