// SPDX-License-Identifier: MIT
#include "byte_order_mark.h"

#include <array>
#include <cstddef>
#include <streambuf>

// Works on the stream's buffer directly, taking bytes while they match the mark and putting them
// back when the match breaks off. The flag is one for the whole process, not one for each stream.
void skipByteOrderMark(std::istream& in) {
  static bool looked = false;
  if (looked) {
    return;
  }
  looked = true;
  using traits = std::istream::traits_type;
  constexpr std::array<unsigned char, 3> mark{0xEF, 0xBB, 0xBF};
  std::streambuf& buffer = *in.rdbuf();
  if (traits::eq_int_type(buffer.sgetc(), traits::eof())) {
    in.setstate(std::ios::eofbit);  // the end that the read looked at is the read's own end
    return;
  }
  std::size_t matched = 0;
  while (matched < mark.size() &&
         traits::eq_int_type(buffer.sgetc(), traits::to_int_type(static_cast<char>(mark[matched])))) {
    buffer.sbumpc();
    ++matched;
  }
  if (matched < mark.size()) {
    // EF BB 41 matches two bytes, so two are put back.
    for (; matched > 0 && !traits::eq_int_type(buffer.sungetc(), traits::eof()); --matched) {
    }
  }
}
