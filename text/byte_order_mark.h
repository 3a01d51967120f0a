// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <istream>

// What a byte-order mark at the very start of a text says of it.
enum class TextEncoding : std::uint8_t {
  utf8,               // a UTF-8 mark (EF BB BF), or none: the bytes are read as they are
  utf16LittleEndian,  // FF FE, as Windows PowerShell 5 writes a file with `>`
  utf16BigEndian,     // FE FF
};

// Takes a byte-order mark from the start of the stream, where the caller knows it is, and says
// what it was. Common Windows editors write a UTF-8 mark at the start of a text file; without
// taking it the first line would not read. A start that only begins like a mark is left in the
// stream as far as the stream can give it back. The end of input met here is the stream's end.
TextEncoding takeByteOrderMark(std::istream& in);
