// The key decoder fed arbitrary bytes and quiet moments: it never crashes, gives only codes from
// its documented ranges, and leaves nothing half-read once the line has gone quiet.
#include <cstddef>
#include <cstdint>

#include "key_checks.h"
#include "key_decoder.h"

// Two bytes 0xFE 0xFE stand for a quiet moment; every other byte is pushed as it is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::size_t keys = 0;
  std::size_t pushed = 0;
  const auto take = [&](std::optional<int> key) {
    for (; key; key = decoder.takePending()) {
      expect(documented(*key));
      ++keys;
    }
  };
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE && i + 1 < size && data[i + 1] == 0xFE) {
      take(decoder.quiet());
      ++i;
      continue;
    }
    take(decoder.push(data[i]));
    ++pushed;
  }
  take(decoder.quiet());
  expect(!decoder.midKey());
  expect(keys <= pushed);  // every key is made of at least one byte
  expect(pushed == 0 || keys > 0);
  return 0;
}
