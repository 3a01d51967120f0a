// SPDX-License-Identifier: MIT
#include "pairs/name.h"

#include <istream>
#include <locale>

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
  unsigned char previous = 0;
  for (auto next = buffer.sgetc();; next = buffer.snextc()) {
    if (traits::eq_int_type(next, traits::eof())) {
      in.setstate(std::ios::eofbit);
      break;
    }
    const char ch = traits::to_char_type(next);
    if (ctype.is(std::ctype_base::space, ch)) {
      break;
    }
    const auto byte = static_cast<unsigned char>(ch);
    if (!nameMayHold(previous, byte) || length == maxNameLength) {
      refused = true;
    } else if (!refused) {
      field[length++] = ch;
    }
    previous = byte;
  }

  if (refused) {
    field[0] = '\0';
    return WordRead::refused;
  }
  field[length] = '\0';
  return WordRead::taken;
}
