// SPDX-License-Identifier: MIT
#include "text/byte_order_mark.h"

#include <array>
#include <cstddef>
#include <span>
#include <streambuf>

namespace {

using traits = std::istream::traits_type;

constexpr std::array<unsigned char, 3> utf8Mark{0xEF, 0xBB, 0xBF};
constexpr std::array<unsigned char, 2> littleEndianMark{0xFF, 0xFE};
constexpr std::array<unsigned char, 2> bigEndianMark{0xFE, 0xFF};

// Takes mark whole, or gives back what of it was taken.
bool take(std::streambuf& buffer, std::span<const unsigned char> mark) {
  std::size_t matched = 0;
  while (matched < mark.size() &&
         traits::eq_int_type(buffer.sgetc(), traits::to_int_type(static_cast<char>(mark[matched])))) {
    buffer.sbumpc();
    ++matched;
  }
  if (matched == mark.size()) {
    return true;
  }
  for (; matched > 0 && !traits::eq_int_type(buffer.sungetc(), traits::eof()); --matched) {
  }
  return false;
}

}  // namespace

TextEncoding takeByteOrderMark(std::istream& in) {
  std::streambuf& buffer = *in.rdbuf();
  if (traits::eq_int_type(buffer.sgetc(), traits::eof())) {
    in.setstate(std::ios::eofbit);  // the end that the read looked at is the read's own end
    return TextEncoding::utf8;
  }
  if (take(buffer, utf8Mark)) {
    return TextEncoding::utf8;
  }
  if (take(buffer, littleEndianMark)) {
    return TextEncoding::utf16LittleEndian;
  }
  if (take(buffer, bigEndianMark)) {
    return TextEncoding::utf16BigEndian;
  }
  return TextEncoding::utf8;
}
