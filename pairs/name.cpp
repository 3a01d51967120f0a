// SPDX-License-Identifier: MIT
#include "pairs/name.h"

#include <istream>
#include <locale>

#include "text/utf8_decoder.h"

namespace {

constexpr bool isC1Control(char32_t character) noexcept { return character >= 0x80 && character <= 0x9F; }

constexpr bool turnsDirection(char32_t character) noexcept {
  return (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
}

}  // namespace

bool nameMayBe(std::string_view word) noexcept {
  while (!word.empty()) {
    // A valid character is a shortest form of a scalar value (no overlong form, no surrogate,
    // nothing past U+10FFFF), complete within the word; else its first byte stands alone.
    const Utf8Character step = utf8CharacterAt(word, 0);
    if (step.valid ? isC1Control(step.point) || turnsDirection(step.point)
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
