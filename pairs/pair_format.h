// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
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

#include "pair.h"

// A pair's bytes as the output form and the compact listing show them: its name, a separator, its
// value in decimal, an ending. Inline, because the listings format millions of pairs with them
// and a call would cost more than the work.

// The characters of the field before its first terminator, at most 20: on x86-64 with two vector
// compares of the field's bytes against zero, elsewhere and in a portable build with strnlen.
inline std::size_t nameLength(const NameField& name) noexcept {
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(PAIRTABLE_PORTABLE)
  // Bytes 0..15, and 13..20 in the low half of the second word (its high half is zero and so
  // always matches, hence the mask).
  constexpr unsigned backAt = sizeof(NameField) - 8;
  __m128i front = _mm_setzero_si128();
  __m128i back = _mm_setzero_si128();
  std::memcpy(&front, name.data(), sizeof front);
  std::memcpy(&back, name.data() + backAt, 8);
  const __m128i zero = _mm_setzero_si128();
  const auto frontZeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(front, zero)));
  const auto backZeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(back, zero))) & 0xffU;
  return static_cast<std::size_t>(std::countr_zero(frontZeros | backZeros << backAt | 1U << maxNameLength));
#else
  return strnlen(name.data(), maxNameLength);
#endif
}

// What stands between a pair's name and its value, and after the value: each at most 4 bytes.
struct PairShape {
  std::string_view between;
  std::string_view after;
};

// The output form, flush aside, and the listings' shapes.
inline constexpr PairShape pairLine{" = ", "\n"};
inline constexpr PairShape listedPair{" = ", "\n\n"};
inline constexpr PairShape compactEntry{"=", " "};

// How many bytes formatPair may write: the name is copied as its whole field, whatever its
// length, so that the copy has one fixed size.
inline constexpr std::size_t pairRoom = maxNameLength + 4 + 11 + 4;  // "-2147483648"

// The pair in shape at `at`, which must have room for pairRoom bytes. Gives the end of its text.
inline char* formatPair(char* at, const Pair& pair, const PairShape& shape) noexcept {
  std::memcpy(at, pair.name.data(), sizeof pair.name);
  at += nameLength(pair.name);
  at = std::copy(shape.between.begin(), shape.between.end(), at);
  at = std::to_chars(at, at + std::numeric_limits<std::int32_t>::digits10 + 2, pair.value).ptr;
  return std::copy(shape.after.begin(), shape.after.end(), at);
}
