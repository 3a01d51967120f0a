// SPDX-License-Identifier: MIT
#include "text/utf8_decoder.h"

#include <algorithm>

Utf8Decoder::Step Utf8Decoder::push(std::uint8_t byte) noexcept {
  Step step;
  if (needed > 0) {
    if (byte >= low && byte <= high) {
      point = (point << 6U) | (byte & 0x3FU);
      low = 0x80;
      high = 0xBF;
      if (--needed == 0) {
        kept.length = 0;
        step.kind = Kind::character;
        step.point = point;
        return step;
      }
      kept.bytes.at(kept.length++) = byte;
      return step;
    }
    step.cut = end();
  }
  if (byte < 0x80) {
    step.kind = Kind::character;
    step.point = byte;
    return step;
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
    step.kind = Kind::invalid;  // a continuation byte alone, or a byte no character starts with
    return step;
  }
  kept.bytes.at(0) = byte;
  kept.length = 1;
  return step;
}

Utf8Decoder::Cut Utf8Decoder::end() noexcept {
  const Cut cut = kept;
  kept.length = 0;
  needed = 0;
  return cut;
}

Utf8Character utf8CharacterAt(std::string_view text, std::size_t at) noexcept {
  if (at >= text.size()) {
    return {0, 0, false};
  }
  Utf8Decoder decoder;
  for (std::size_t i = at; i < text.size(); ++i) {
    const Utf8Decoder::Step step = decoder.push(static_cast<std::uint8_t>(text[i]));
    if (!step.cut.empty() || step.kind == Utf8Decoder::Kind::invalid) {
      break;
    }
    if (step.kind == Utf8Decoder::Kind::character) {
      return {step.point, i - at + 1, true};
    }
  }
  return {};
}

std::size_t utf8CharacterStartBefore(std::string_view text, std::size_t at) noexcept {
  at = std::min(at, text.size());
  if (at == 0) {
    return 0;
  }
  // A character is a lead byte and at most three continuation bytes; a lead byte always starts
  // anew, so that a character found here is the one that reading from the start finds.
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0U) == 0x80U) {
    --start;
  }
  const Utf8Character found = utf8CharacterAt(text, start);
  return found.valid && start + found.length == at ? start : at - 1;
}
