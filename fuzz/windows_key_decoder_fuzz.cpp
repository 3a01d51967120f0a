// SPDX-License-Identifier: MIT
// The Windows key-record decoder fed arbitrary records: it never crashes, gives only codes from
// the documented ranges, never a lone surrogate, and no more presses than the records carry.
#include <cstddef>
#include <cstdint>

#include "key_checks.h"
#include "windows_key_decoder.h"

namespace {

constexpr std::size_t recordSize = 5;

// Five bytes a record: flags (key-down, Alt, Ctrl, enhanced, a repeat count of 0, and three high
// bits of the repeat count), the virtual-key code, the character's two bytes, and the repeat
// count's low byte.
KeyEvent recordFrom(const std::uint8_t* bytes) {
  KeyEvent event;
  event.keyDown = (bytes[0] & 1U) != 0;
  event.alt = (bytes[0] & 2U) != 0;
  event.ctrl = (bytes[0] & 4U) != 0;
  event.enhanced = (bytes[0] & 8U) != 0;
  event.virtualKey = bytes[1];
  event.character = static_cast<char16_t>(bytes[2] | (bytes[3] << 8U));
  event.repeatCount =
      (bytes[0] & 16U) != 0 ? 0 : static_cast<std::uint16_t>(bytes[4] | ((bytes[0] & 0xE0U) << 3U));
  return event;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyEventDecoder decoder;
  std::size_t carried = 0;  // the presses the records can stand for
  std::size_t given = 0;
  for (std::size_t at = 0; at + recordSize <= size; at += recordSize) {
    const KeyEvent event = recordFrom(data + at);
    carried += event.keyDown ? event.repeatCount : 1;
    if (const auto press = decoder.take(event)) {
      expect(documented(press->code));
      expect(press->times > 0);
      given += press->times;
    }
  }
  expect(given <= carried);
  return 0;
}
