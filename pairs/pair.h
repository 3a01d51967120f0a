// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "pairs/name.h"

// One name/value record. A plain aggregate: a fresh Pair holds the empty name and 0.
struct Pair {
  NameField name{};
  std::int32_t value = 0;

  // Copies at most 20 characters of text and the terminator.
  Pair& setName(const char* text) noexcept;
  void setValue(std::int32_t newValue) noexcept;
};

inline constexpr const char* pairPrompt = "oper vvoda";

// Prints the prompt "oper vvoda" on standard output, then reads a name and a value from in.
// A word that is no name (longer than 20 characters, or holding a control character: name.h)
// fails the stream and leaves the name empty; a value that is not a decimal number in range fails the stream
// and leaves the value as it was.
std::istream& operator>>(std::istream& in, Pair& pair);

// Writes "name = value" and a line end, and flushes.
std::ostream& operator<<(std::ostream& out, const Pair& pair);
