// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <streambuf>

// UTF-16 text, as Windows PowerShell 5 writes a file, read as the UTF-8 that every read of the
// program takes: set on a stream in front of the stream's own buffer, whose bytes it takes two by
// two, in the byte order given. A surrogate without its other half, and an odd byte at the end,
// read as U+FFFD, the replacement character, so that a damaged name is still one name. It never
// waits for more than one character's bytes: after the first, it decodes only what the source
// already holds, so that a line from a pipe is read as soon as it has come.
class Utf16Input : public std::streambuf {
 public:
  enum class ByteOrder : std::uint8_t { littleEndian, bigEndian };

  Utf16Input(std::streambuf& bytes, ByteOrder order) noexcept : source(bytes), byteOrder(order) {}

 protected:
  int_type underflow() override;

 private:
  // A code unit, or the odd byte that ended the source.
  struct Unit {
    std::uint16_t value = 0;
    bool whole = true;
  };

  std::optional<Unit> takeUnit();
  // The next character's code point, or none at the end of the source.
  std::optional<char32_t> takeCharacter();

  std::streambuf& source;
  ByteOrder byteOrder;
  std::optional<Unit> pending;  // read after a high surrogate, and not its other half
  static constexpr std::size_t room = 256;
  std::array<char, room> text{};
};
