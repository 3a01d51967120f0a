// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "pairs/pair.h"

// The first slot, in order, whose name equals text; nullptr when none does, or when text is
// longer than a name. Every slot's name must be zero-padded to the end of its field, as
// Pair::setName leaves it.
//
// A scan runs at the speed of reading the slots whatever their names share: it compares one
// 8-byte word of each slot, one where the wanted name differs from a few sampled slots, and
// confirms the whole name only when that word is equal. A table whose slots keep passing that
// word (names built to defeat it) gets a second word, and should that fail too, is scanned to
// its end comparing whole names, four slots a branch: about twice the cost of reading them.
[[nodiscard]] const Pair* findName(std::span<const Pair> slots, const char* text) noexcept;
