// SPDX-License-Identifier: MIT
#include "pairs/name.h"

#include <istream>
#include <locale>

namespace {

// One step through UTF-8 text: the character that begins it, or, when no valid character does,
// its first byte alone.
struct Utf8Step {
  std::size_t length = 1;
  char32_t character = 0;
  bool valid = false;
};

// The whole of the check's UTF-8 decoding: a valid character is a shortest form of a scalar
// value (no overlong form, no surrogate, nothing past U+10FFFF), complete within text.
Utf8Step stepUtf8(std::string_view text) noexcept {
  const auto byteAt = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byteAt(0);
  if (lead < 0x80U) {
    return {1, lead, true};
  }
  std::size_t length = 0;
  char32_t character = 0;
  unsigned char low = 0x80U;   // the range of the byte after the lead, which rules out the forms
  unsigned char high = 0xBFU;  // that are overlong, surrogates or too large
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    character = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    character = lead & 0x0FU;
    low = lead == 0xE0U ? 0xA0U : low;
    high = lead == 0xEDU ? 0x9FU : high;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    character = lead & 0x07U;
    low = lead == 0xF0U ? 0x90U : low;
    high = lead == 0xF4U ? 0x8FU : high;
  } else {
    return {};
  }
  if (text.size() < length) {
    return {};
  }
  for (std::size_t at = 1; at < length; ++at) {
    const unsigned char byte = byteAt(at);
    if (byte < low || byte > high) {
      return {};
    }
    low = 0x80U;
    high = 0xBFU;
    character = (character << 6U) | (byte & 0x3FU);
  }
  return {length, character, true};
}

constexpr bool isC1Control(char32_t character) noexcept { return character >= 0x80 && character <= 0x9F; }

constexpr bool turnsDirection(char32_t character) noexcept {
  return (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
}

}  // namespace

bool nameMayBe(std::string_view word) noexcept {
  while (!word.empty()) {
    const Utf8Step step = stepUtf8(word);
    if (step.valid ? isC1Control(step.character) || turnsDirection(step.character)
                   : isC1Control(static_cast<unsigned char>(word.front()))) {
      return false;
    }
    word.remove_prefix(step.length);
  }
  return true;
}

WordRead readWord(std::istream& in, NameField& field) {
  using traits = std::istream::traits_type;

  field[0] = '\0';
  const std::istream::sentry sentry(in);  // skips leading white space, line ends included
  if (!sentry) {
    return WordRead::missing;
  }

  const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
  std::streambuf& buffer = *in.rdbuf();
  std::size_t length = 0;
  bool refused = false;
  for (auto next = buffer.sgetc();; next = buffer.snextc()) {
    if (traits::eq_int_type(next, traits::eof())) {
      in.setstate(std::ios::eofbit);
      break;
    }
    const char ch = traits::to_char_type(next);
    if (ctype.is(std::ctype_base::space, ch)) {
      break;
    }
    if (!nameMayHoldByte(static_cast<unsigned char>(ch)) || length == maxNameLength) {
      refused = true;
    } else if (!refused) {
      field[length++] = ch;
    }
  }

  if (refused || !nameMayBe({field.data(), length})) {
    field[0] = '\0';
    return WordRead::refused;
  }
  field[length] = '\0';
  return WordRead::taken;
}
