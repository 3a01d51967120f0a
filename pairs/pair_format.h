// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(PAIRTABLE_PORTABLE)
#include <emmintrin.h>
#endif

// Where GCC or Clang build for x86-64 (on Windows their code for AVX would keep its 32-byte
// values on a stack aligned to 16 only), the listings read a name in one piece whenever the
// processor has AVX2 and BMI1: see copyFollowedName.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && !defined(PAIRTABLE_PORTABLE)
#define PAIRTABLE_WIDE_NAME_READ
#include <immintrin.h>
#endif

#include "pairs/pair.h"

// A pair's bytes as the output form and the compact listing show them: its name, a separator, its
// value in decimal, an ending. Inline, because the listings format millions of pairs with them
// and a call would cost more than the work.

// Copies the whole field to `at` and gives the characters before its first terminator, at most
// 20: on x86-64 the field is read as two overlapping 16-byte vectors, bytes 0..15 and 5..20,
// which are both stored and compared against zero; elsewhere (and wherever PAIRTABLE_PORTABLE
// is defined, so that x86-64 can build and test that way too) with memcpy and strnlen.
inline std::size_t copyName(char* at, const NameField& name) noexcept {
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(PAIRTABLE_PORTABLE)
  constexpr unsigned backAt = sizeof(NameField) - 16;
  __m128i front = _mm_setzero_si128();
  __m128i back = _mm_setzero_si128();
  std::memcpy(&front, name.data(), sizeof front);
  std::memcpy(&back, name.data() + backAt, sizeof back);
  std::memcpy(at, &front, sizeof front);
  std::memcpy(at + backAt, &back, sizeof back);
  const __m128i zero = _mm_setzero_si128();
  const auto frontZeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(front, zero)));
  const auto backZeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(back, zero)));
  return static_cast<std::size_t>(std::countr_zero(frontZeros | backZeros << backAt | 1U << maxNameLength));
#else
  std::memcpy(at, name.data(), sizeof name);
  return strnlen(name.data(), maxNameLength);
#endif
}

// What stands between a pair's name and its value, and after the value: each at most 4 bytes,
// kept where 4 bytes can be read, since formatPair copies 4 whatever the length. The text
// between is followed by a '-' in its spare byte: formatPair copies the sign with it and keeps
// it only for a negative value, where the digits would otherwise write over it. Each text ends
// with a NUL besides, so that a tool reading the program's texts, as a packager's checks do,
// never takes it and a text stored after it for one word.
struct PairShape {
  std::string_view between;
  std::string_view after;
};

namespace pairShapeTexts {
inline constexpr std::array<char, 5> spacedEquals{' ', '=', ' ', '-'};
inline constexpr std::array<char, 5> equals{'=', '-'};
inline constexpr std::array<char, 5> lineEnd{'\n'};
inline constexpr std::array<char, 5> twoLineEnds{'\n', '\n'};
inline constexpr std::array<char, 5> blank{' '};
}  // namespace pairShapeTexts

// The output form, flush aside, and the listings' shapes.
inline constexpr PairShape pairLine{{pairShapeTexts::spacedEquals.data(), 3},
                                    {pairShapeTexts::lineEnd.data(), 1}};
inline constexpr PairShape listedPair{{pairShapeTexts::spacedEquals.data(), 3},
                                      {pairShapeTexts::twoLineEnds.data(), 2}};
inline constexpr PairShape compactEntry{{pairShapeTexts::equals.data(), 1},
                                        {pairShapeTexts::blank.data(), 1}};

// How many bytes formatPair may write: the name is copied as its whole field and each text and
// each group of digits in a fixed size, whatever their lengths, so that no copy has a length to
// wait for. 38 at most: the name's 20, 4 for the text between, the sign, the 10 digits of which
// the last 8 are written as a whole, 4 for the text after.
inline constexpr std::size_t pairRoom = maxNameLength + 4 + 11 + 4;  // "-2147483648"

namespace decimal {

// The four digits of every number below 10^4, leading zeros and all, in the order they stand in
// memory. Two lookups make eight digits: measured a third faster than working them out, which
// the listings spend most of their time on. A NUL ends them, as it ends the shapes' texts.
inline constexpr std::size_t fourDigitLimit = 10'000;
struct FourDigitTable {
  std::array<std::array<char, 4>, fourDigitLimit> groups;
  char end;
};
inline constexpr FourDigitTable fourDigits = [] {
  FourDigitTable table{};
  for (std::size_t n = 0; n < table.groups.size(); ++n) {
    std::size_t rest = n;
    for (std::size_t place = 4; place-- > 0; rest /= 10) {
      table.groups[n][place] = static_cast<char>('0' + rest % 10);
    }
  }
  return table;
}();

// The digits of every number below 10^4 as a number's first group shows them: its four digits
// above without the leading zeros, 0 as its one digit, NULs after them, and how many they are. A
// number's first group is then one copy and one addition, where finding its leading zeros took a
// search and a shift.
struct LeadingGroup {
  std::array<char, 4> digits;
  std::uint32_t length;
};
inline constexpr std::array<LeadingGroup, fourDigitLimit> leadingGroups = [] {
  std::array<LeadingGroup, fourDigitLimit> table{};
  for (std::size_t n = 0; n < table.size(); ++n) {
    LeadingGroup& group = table[n];
    group.length = n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1;
    const auto& all = fourDigits.groups[n];
    std::copy(all.end() - group.length, all.end(), group.digits.begin());
  }
  return table;
}();

// v, below 10^8, as 8 ASCII digits in the order they stand in memory, leading zeros and all, on
// a little-endian machine.
inline std::uint64_t eightDigits(std::uint32_t v) noexcept {
  constexpr auto groupLimit = static_cast<std::uint32_t>(fourDigitLimit);  // 32-bit division: one multiply
  const std::uint32_t highGroup = v / groupLimit;
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  std::memcpy(&high, fourDigits.groups[highGroup].data(), sizeof high);
  std::memcpy(&low, fourDigits.groups[v - highGroup * groupLimit].data(), sizeof low);
  return high | static_cast<std::uint64_t>(low) << 32U;
}

// Writes the leading group n, below 10^4, at `at` in 4 bytes; gives the end of its digits.
inline char* writeLeadingGroup(char* at, std::size_t n) noexcept {
  const LeadingGroup& group = leadingGroups[n];
  std::memcpy(at, group.digits.data(), sizeof group.digits);
  return at + group.length;
}

// The digits of u at `at`, writing up to 10 bytes; gives their end.
inline char* writeUnsigned(char* at, std::uint32_t u) noexcept {
  constexpr std::uint32_t eightDigitLimit = 100'000'000;
  if (u >= eightDigitLimit) [[unlikely]] {
    at = writeLeadingGroup(at, u / eightDigitLimit);  // 1 to 42
    const std::uint64_t digits = eightDigits(u % eightDigitLimit);
    std::memcpy(at, &digits, sizeof digits);
    return at + 8;
  }
  // The leading group, then the low group whole if there are two. Which group leads is chosen
  // by a select, not a branch: a listing's values of mixed lengths would mispredict a branch.
  // The groups are worked out as wide as the indices they become, so that none is widened on
  // the way: measured a sixth faster than in 32 bits.
  constexpr auto groupLimit = static_cast<std::uint32_t>(fourDigitLimit);
  const std::size_t whole = u;
  const std::size_t high = u / groupLimit;
  const std::size_t low = whole - high * groupLimit;
  const bool twoGroups = u >= groupLimit;
  at = writeLeadingGroup(at, twoGroups ? high : whole);
  std::memcpy(at, fourDigits.groups[low].data(), 4);
  return at + static_cast<std::size_t>(twoGroups) * 4;
}

// The magnitude of value in decimal at `at`, writing up to 10 bytes; gives the end of its text.
inline char* writeMagnitude(char* at, std::int32_t value) noexcept {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = value < 0 ? 0U - bits : bits;
  if constexpr (std::endian::native != std::endian::little) {
    return std::to_chars(at, at + std::numeric_limits<std::uint32_t>::digits10 + 1, magnitude).ptr;
  } else {
    return writeUnsigned(at, magnitude);
  }
}

}  // namespace decimal

// What follows a pair's name in shape: the text between, the value, the text after. Gives the end
// of its text.
inline char* formatAfterName(char* at, std::int32_t value, const PairShape& shape) noexcept {
  std::memcpy(at, shape.between.data(), 4);  // and the '-' after it
  at += shape.between.size() + (value < 0 ? std::size_t{1} : std::size_t{0});
  at = decimal::writeMagnitude(at, value);
  std::memcpy(at, shape.after.data(), 4);
  return at + shape.after.size();
}

// The pair in shape at `at`, which must have room for pairRoom bytes. Gives the end of its text.
inline char* formatPair(char* at, const Pair& pair, const PairShape& shape) noexcept {
  return formatAfterName(at + copyName(at, pair.name), pair.value, shape);
}

#ifdef PAIRTABLE_WIDE_NAME_READ

// Whether this processor runs the code built for AVX2 and BMI1; the processor's answer is asked
// once. With BMI1 the compiler knows a name's length, counted by tzcnt, is 0 to 32 and need not
// be widened: measured a tenth off the compact listing's formatting.
inline bool wideNameReadAvailable() noexcept {
  static const bool available =
      static_cast<bool>(__builtin_cpu_supports("avx2")) && static_cast<bool>(__builtin_cpu_supports("bmi"));
  return available;
}

// copyName in one 32-byte read, store and compare where copyName takes two of each: a listing's
// formatting measured an eighth faster. The read goes on past the name field, through the rest
// of the slot and the next slot's first bytes, none of which can lengthen the name: byte 20 ends
// it at the latest. So the slot must be followed by another slot of the same array. Writes 32
// bytes.
__attribute__((target("avx2,bmi"))) inline std::size_t copyFollowedName(char* at, const Pair* slot) noexcept {
  static_assert(offsetof(Pair, name) == 0 && sizeof(__m256i) <= 2 * sizeof(Pair) &&
                sizeof(__m256i) <= pairRoom);
  __m256i bytes = _mm256_setzero_si256();
  std::memcpy(&bytes, slot, sizeof bytes);
  std::memcpy(at, &bytes, sizeof bytes);
  const auto zeros =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
  return static_cast<std::size_t>(std::countr_zero(zeros | std::uint32_t{1} << maxNameLength));
}

// formatPair for a slot followed by another slot of the same array.
__attribute__((target("avx2,bmi"))) inline char* formatFollowedPair(char* at, const Pair* slot,
                                                                    const PairShape& shape) noexcept {
  return formatAfterName(at + copyFollowedName(at, slot), slot->value, shape);
}

#endif
