// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "pairs/pair.h"

// Where a table's slots come from. Each gives nullptr when the storage cannot be had, leaving
// what it was given as it was. Kept apart from PairArray so that a test program can link storage
// of its own in their place.

// Storage for n slots, each an empty name and 0.
Pair* obtainSlots(std::size_t n) noexcept;
// The slots moved into storage for n; those beyond the old size hold nothing meaningful.
Pair* resizeSlots(Pair* slots, std::size_t n) noexcept;
void releaseSlots(Pair* slots) noexcept;

// The storage itself, from the C library: the implementation of the three above, kept here so
// that a replacement can decide what to grant and still allocate the same way.
namespace systemSlots {
Pair* obtain(std::size_t n) noexcept;
Pair* resize(Pair* slots, std::size_t n) noexcept;
void release(Pair* slots) noexcept;
}  // namespace systemSlots
