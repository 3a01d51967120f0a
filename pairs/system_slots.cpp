// SPDX-License-Identifier: MIT
#include "pairs/slot_memory.h"

#include <cstdlib>

// malloc's family rather than new: calloc hands out zeroed pages lazily, so a large table costs
// memory only as it fills; realloc may grow it in place; and nothing throws. Pair is an
// aggregate of plain fields, so the allocation itself brings the slots into being.

namespace systemSlots {

Pair* obtain(std::size_t n) noexcept {
  return static_cast<Pair*>(std::calloc(n, sizeof(Pair)));  // NOLINT(*-no-malloc,*-owning-memory)
}

Pair* resize(Pair* slots, std::size_t n) noexcept {
  if (n > static_cast<std::size_t>(-1) / sizeof(Pair)) {
    return nullptr;
  }
  return static_cast<Pair*>(std::realloc(slots, n * sizeof(Pair)));  // NOLINT(*-no-malloc,*-owning-memory)
}

void release(Pair* slots) noexcept {
  std::free(slots);  // NOLINT(*-no-malloc,*-owning-memory)
}

}  // namespace systemSlots
