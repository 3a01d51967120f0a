// SPDX-License-Identifier: MIT
#include "visible.h"

#include <array>
#include <cstdio>

// Copies the text byte by byte into one line of printable ASCII, so that bytes which look alike or
// move the cursor can be told apart in a message.
std::string visible(std::string_view text) {
  std::string shown;
  for (const char ch : text) {
    // Where char is signed, 0xE9 would otherwise be negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      shown += "\\n";
    } else if (ch == '\r') {
      shown += "\\r";
    } else if (ch == '\\' || ch == '"') {
      shown += '\\';
      shown += ch;
    } else if (byte < 0x20 || byte >= 0x7F) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
      shown += escaped.data();
    } else {
      shown += ch;
    }
  }
  return shown;
}
