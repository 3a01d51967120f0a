// SPDX-License-Identifier: MIT
#include "pairs/slot_memory.h"

// The program's slot storage. A file of its own, so that a test program that defines these
// three links its own instead and this one stays out.

Pair* obtainSlots(std::size_t n) noexcept { return systemSlots::obtain(n); }

Pair* resizeSlots(Pair* slots, std::size_t n) noexcept { return systemSlots::resize(slots, n); }

void releaseSlots(Pair* slots) noexcept { systemSlots::release(slots); }
