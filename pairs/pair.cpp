// SPDX-License-Identifier: MIT
#include "pairs/pair.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>

#include "pairs/pair_format.h"
#include "pairs/print.h"

Pair& Pair::setName(const char* text) noexcept {
  const std::size_t length = strnlen(text, maxNameLength);
  // The whole field is written, terminators after the name, so every copy of a slot copies
  // defined characters.
  std::fill(std::copy_n(text, length, name.begin()), name.end(), '\0');
  return *this;
}

void Pair::setValue(std::int32_t newValue) noexcept { value = newValue; }

std::istream& operator>>(std::istream& in, Pair& pair) {
  print("%s", pairPrompt);
  flushOutput();  // the prompt must be visible whatever stream the pair comes from

  if (readWord(in, pair.name) == WordRead::refused) {
    in.setstate(std::ios::failbit);
    return in;
  }
  // A temporary, because a failed extraction would store 0 or a limit.
  std::int32_t value = 0;
  if (in >> value) {
    pair.setValue(value);
  }
  return in;
}

std::ostream& operator<<(std::ostream& out, const Pair& pair) {
  std::array<char, pairRoom> line{};
  const char* const end = formatPair(line.data(), pair, pairLine);
  return out.write(line.data(), end - line.data()).flush();
}
