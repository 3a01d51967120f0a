// SPDX-License-Identifier: MIT
#include "text/utf16_input.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "text/utf8.h"

namespace {

// Turns UTF-16 bytes into UTF-8 a buffer at a time. underflow refills text with code points from
// takeCharacter, which builds each from one or two units of takeUnit. A unit read too far waits in
// pending, which takeUnit gives out before it reads the source again.
constexpr char32_t replacement = 0xFFFD;
constexpr std::uint16_t firstHigh = 0xD800;
constexpr std::uint16_t firstLow = 0xDC00;
constexpr std::uint16_t lastLow = 0xDFFF;
constexpr char32_t firstSupplementary = 0x10000;
constexpr unsigned surrogateBits = 10;
constexpr unsigned byteBits = 8;

bool isHigh(std::uint16_t unit) { return unit >= firstHigh && unit < firstLow; }
bool isLow(std::uint16_t unit) { return unit >= firstLow && unit <= lastLow; }

}  // namespace

std::optional<Utf16Input::Unit> Utf16Input::takeUnit() {
  if (pending) {
    const Unit unit = *pending;
    pending.reset();
    return unit;
  }
  const int_type first = source.sbumpc();
  if (traits_type::eq_int_type(first, traits_type::eof())) {
    return std::nullopt;
  }
  const int_type second = source.sbumpc();
  if (traits_type::eq_int_type(second, traits_type::eof())) {
    // The value does not count here: whole being false makes takeCharacter give U+FFFD.
    return Unit{0, false};
  }
  const auto a = static_cast<std::uint16_t>(traits_type::to_char_type(first) & 0xFF);
  const auto b = static_cast<std::uint16_t>(traits_type::to_char_type(second) & 0xFF);
  const auto [high, low] = byteOrder == ByteOrder::littleEndian ? std::pair{b, a} : std::pair{a, b};
  return Unit{static_cast<std::uint16_t>((high << byteBits) | low), true};
}

std::optional<char32_t> Utf16Input::takeCharacter() {
  const std::optional<Unit> unit = takeUnit();
  if (!unit) {
    return std::nullopt;
  }
  if (!unit->whole || isLow(unit->value)) {
    return replacement;
  }
  if (!isHigh(unit->value)) {
    return unit->value;
  }
  const std::optional<Unit> next = takeUnit();
  if (!next || !next->whole || !isLow(next->value)) {
    // D800 0041 gives U+FFFD now and U+0041 on the next call; at the source's end pending stays
    // empty.
    pending = next;  // a character of its own
    return replacement;
  }
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
  return firstSupplementary + ((char32_t{unit->value} - firstHigh) << surrogateBits) +
         (char32_t{next->value} - firstLow);
}

Utf16Input::int_type Utf16Input::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  std::size_t length = 0;
  constexpr std::size_t longestCharacter = 4;
  // Another pass needs room for the longest character, so copy_n cannot overrun text. pending is
  // asked as well because in_avail no longer counts its bytes.
  do {
    const std::optional<char32_t> point = takeCharacter();
    if (!point) {
      break;
    }
    const Utf8Bytes bytes = encodeUtf8(*point);
    std::copy_n(bytes.bytes.begin(), bytes.length, text.begin() + static_cast<std::ptrdiff_t>(length));
    length += bytes.length;
  } while (length + longestCharacter <= text.size() && (pending || source.in_avail() >= 2));
  if (length == 0) {
    return traits_type::eof();
  }
  setg(text.data(), text.data(), text.data() + length);
  return traits_type::to_int_type(text.front());
}
