// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pairs/pair_array.h"

// A table's pairs as plain values, in slot order, for comparing tables in tests.
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

inline Entries entriesOf(const PairArray& array) {
  Entries entries;
  for (const Pair& pair : array.pairs()) {
    entries.emplace_back(pair.name.data(), pair.value);
  }
  return entries;
}
