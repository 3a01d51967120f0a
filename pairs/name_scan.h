// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "pair.h"

// The first slot, in order, whose name equals text; nullptr when none does, or when text is
// longer than a name. Every slot's name must be zero-padded to the end of its field, as
// Pair::setName leaves it.
//
// A scan runs at the speed of reading the slots whatever their names share: it compares one
// 8-byte word of each slot, one where the wanted name differs from a few sampled slots, and
// confirms the whole name only when that word is equal. A table whose slots keep passing that
// word (names built to defeat it) is scanned to its end comparing whole names, which costs
// about twice as much but never more.
[[nodiscard]] const Pair* findName(std::span<const Pair> slots, const char* text) noexcept;
