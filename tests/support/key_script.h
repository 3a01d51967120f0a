// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/input/key_decoder.h"

// Input for a key decoder as its tests and its fuzzer write it: bytes as the terminal sends them,
// and pauses. Two bytes 0xFF 0xFF and a third, n, stand for n milliseconds in which nothing
// arrives (a lone 0xFF is the byte itself, an invalid one in UTF-8).
namespace keyScript {

inline constexpr std::uint8_t pauseMark = 0xFF;
// A pause as long as the Escape delay: the line has gone quiet.
inline constexpr std::array<std::uint8_t, 3> quiet{pauseMark, pauseMark, KeyDecoder::escapeDelayMs};
// A pause as long as a line's wait for the rest of an Escape sequence: whatever was begun has ended.
inline constexpr std::uint8_t halfLongQuiet = KeyDecoder::lineEscapeDelayMs / 2;
static_assert(2 * halfLongQuiet == KeyDecoder::lineEscapeDelayMs);
inline constexpr std::array<std::uint8_t, 6> longQuiet{pauseMark, pauseMark, halfLongQuiet,
                                                       pauseMark, pauseMark, halfLongQuiet};

// Plays the script (a string or any other sequence of bytes) into decoder and hands every key to take in
// order; gives the number of bytes pushed. A mark without its length is a pause as long as the Escape delay.
template <typename Bytes, typename Take>
std::size_t play(KeyDecoder& decoder, const Bytes& script, Take take) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(script[i]); };
  const auto give = [&](const KeyDecoder::Keys& keys) {
    for (const int key : keys) {
      take(key);
    }
  };
  std::size_t pushed = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (at(i) == pauseMark && i + 1 < script.size() && at(i + 1) == pauseMark) {
      const bool sized = i + 2 < script.size();
      give(decoder.timePassed(sized ? at(i + 2) : KeyDecoder::escapeDelayMs));
      i += sized ? 2 : 1;
      continue;
    }
    give(decoder.push(at(i)));
    ++pushed;
  }
  return pushed;
}

}  // namespace keyScript
