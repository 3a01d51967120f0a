// SPDX-License-Identifier: MIT
// The key decoder fed arbitrary bytes and quiet moments: it never crashes, gives only codes from
// its documented ranges, and leaves nothing half-read once the line has gone quiet.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "key_checks.h"
#include "key_decoder.h"
#include "support/key_script.h"

// The input is a key script: bytes, and pauses of any length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::size_t keys = 0;
  const auto take = [&](int key) {
    expect(documented(key));
    ++keys;
  };
  const std::size_t pushed = keyScript::play(decoder, std::span(data, size), take);
  keyScript::play(decoder, keyScript::quiet, take);
  expect(!decoder.midKey());
  expect(keys <= pushed);  // every key is made of at least one byte
  // Only the bracketed-paste marks are bytes that give no key at all.
  constexpr std::array<std::uint8_t, 4> pasteMark{0x1B, '[', '2', '0'};
  const std::span<const std::uint8_t> bytes(data, size);
  expect(pushed == 0 || keys > 0 ||
         std::search(bytes.begin(), bytes.end(), pasteMark.begin(), pasteMark.end()) != bytes.end());
  return 0;
}
