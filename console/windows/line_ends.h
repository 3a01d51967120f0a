// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>

// Windows text files end their lines with CR LF: every LF of bytes becomes CR LF in out, which
// holds twice as many bytes as bytes. Gives the bytes written.
constexpr std::size_t withCrLf(std::span<const char> bytes, std::span<char> out) {
  if (out.size() < 2 * bytes.size()) {
    return 0;
  }
  std::size_t at = 0;
  for (const char byte : bytes) {
    if (byte == '\n') {
      out[at++] = '\r';
    }
    out[at++] = byte;
  }
  return at;
}
