// SPDX-License-Identifier: MIT
// The key decoder fed arbitrary bytes and quiet moments: it never crashes, gives only codes from
// its documented ranges, and leaves nothing half-read once the line has gone quiet.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  expect(pushed == 0 || keys > 0 || bytes.find("\x1b[20") != std::string_view::npos);
  return 0;
}
