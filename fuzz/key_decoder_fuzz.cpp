// The key decoder fed arbitrary bytes and quiet moments: it never crashes, gives only codes from
// its documented ranges, and leaves nothing half-read once the line has gone quiet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "key_codes.h"
#include "key_decoder.h"

namespace {

bool documented(int code) {
  const bool character = code >= 0 && code <= key::lastCodePoint && (code < 0xD800 || code > 0xDFFF);
  const bool special =
      (code >= key::up && code <= key::f12) || code == key::unknownKey || code == key::invalidCharacter;
  const bool alt = code >= key::altBase && code <= key::altBase + key::lastCodePoint;
  return character || special || alt;
}

void expect(bool ok) {
  if (!ok) {
    std::abort();
  }
}

}  // namespace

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
