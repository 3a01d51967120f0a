// SPDX-License-Identifier: MIT
#include "failing_slot_memory.h"

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "pairs/slot_memory.h"

namespace {

// Stands in for the functions that obtain, resize and release slot storage. Each obtain and resize
// first passes granted(), which counts the request and may refuse it; storage then comes from
// systemSlots or, when lazily is set, from an anonymous mapping. What is handed out is entered in
// a fixed table, the only place that tells a mapped grant from an ordinary one and how long it is.
// The failingSlotMemory functions steer and question this through plain globals shared by the
// whole program.
long requestCount = 0;
long refusedFrom = 0;  // 0: none
bool refuseLater = false;
std::size_t largestGranted = std::numeric_limits<std::size_t>::max();
// Also set by refuse(), so that a refusal chosen in code is not replaced by the environment's at
// the next request.
bool environmentRead = false;
bool lazily = false;
const Pair* latest = nullptr;
std::function<void(const Pair*)> releaseNote;

#if defined(_WIN32)
// No lazily mapped storage here: the C library's is all there is.
constexpr bool canMap = false;
Pair* mapSlots(std::size_t /*n*/) { return nullptr; }
Pair* remapSlots(Pair* /*slots*/, std::size_t /*from*/, std::size_t /*to*/) { return nullptr; }
void unmapSlots(Pair* /*slots*/, std::size_t /*n*/) {}
std::size_t pageSize() { return 4096; }
std::size_t residentPages(const Pair* /*slots*/, std::size_t /*n*/) { return 0; }
#else
constexpr bool canMap = true;

// Without this test n * sizeof(Pair) could wrap round, and a huge request would be granted a small
// mapping.
bool fits(std::size_t n) { return n <= std::numeric_limits<std::size_t>::max() / sizeof(Pair); }

Pair* mapSlots(std::size_t n) {
  if (!fits(n)) {
    return nullptr;
  }
  void* mapped = mmap(nullptr, n * sizeof(Pair), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
#ifdef MADV_NOHUGEPAGE
  // Page by page, so that the pages touched are those written to and no more.
  madvise(mapped, n * sizeof(Pair), MADV_NOHUGEPAGE);
#endif
  return static_cast<Pair*>(mapped);
}

std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

std::size_t residentPages(const Pair* slots, std::size_t n) {
  // Rounded up to whole pages: 5000 bytes on pages of 4096 give (5000 + 4095) / 4096 = 2.
  const std::size_t pages = (n * sizeof(Pair) + pageSize() - 1) / pageSize();
  std::vector<unsigned char> resident(pages);
  // NOLINTNEXTLINE(*-const-cast): mincore only looks at the pages
  if (mincore(const_cast<Pair*>(slots), n * sizeof(Pair), resident.data()) != 0) {
    return 0;
  }
  // mincore fills one byte for each page, and only its lowest bit tells whether the page is
  // resident.
  return static_cast<std::size_t>(
      std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return (page & 1U) != 0; }));
}

Pair* remapSlots(Pair* slots, std::size_t from, std::size_t to) {
  if (!fits(to)) {
    return nullptr;
  }
  // The storage may move to another address. When the call fails, the old mapping stays as it was,
  // so the caller still holds it.
  void* moved = mremap(slots, from * sizeof(Pair), to * sizeof(Pair), MREMAP_MAYMOVE);
  return moved != MAP_FAILED ? static_cast<Pair*>(moved) : nullptr;
}

void unmapSlots(Pair* slots, std::size_t n) { munmap(slots, n * sizeof(Pair)); }
#endif

// The storage granted and not yet released; a fixed table, so that keeping it allocates nothing.
struct Grant {
  const Pair* slots = nullptr;
  std::size_t count = 0;
  bool mapped = false;
};
std::array<Grant, 64> grants{};

// A free entry has null slots, so grantOf(nullptr) finds room for a new grant. Whoever looks up
// real storage must rule out null first.
Grant* grantOf(const Pair* slots) {
  for (Grant& grant : grants) {
    if (grant.slots == slots) {
      return &grant;
    }
  }
  return nullptr;
}

// Storage it cannot record is refused if mapped, since only the record tells how to give it back.
Pair* record(Pair* slots, std::size_t count, bool mapped) {
  // With the table full, ordinary storage is still handed out, but unrecorded: slotsHeld gives 0
  // for it and latest does not change.
  Grant* const free = slots != nullptr ? grantOf(nullptr) : nullptr;
  if (free != nullptr) {
    *free = {slots, count, mapped};
    latest = slots;
  } else if (slots != nullptr && mapped) {
    unmapSlots(slots, count);
    return nullptr;
  }
  return slots;
}

void forget(const Pair* slots) {
  if (Grant* grant = grantOf(slots); grant != nullptr && slots != nullptr) {
    *grant = {};
  }
}

void readEnvironment() {
  if (environmentRead) {
    return;
  }
  environmentRead = true;
  const char* setting = std::getenv("PAIRTABLE_FAIL_SLOT_REQUEST");
  if (setting != nullptr) {
    char* end = nullptr;
    refusedFrom = std::strtol(setting, &end, 10);
    // strtol leaves end at the first character after the number: "3+" gives refusedFrom 3 and
    // refuses later ones too, while "3" refuses the third alone.
    refuseLater = std::strcmp(end, "+") == 0;
  }
}

bool granted(std::size_t n) {
  readEnvironment();
  // Refused requests count as well, so the numbering does not depend on the outcome.
  ++requestCount;
  const bool refused =
      refusedFrom > 0 && (requestCount == refusedFrom || (refuseLater && requestCount > refusedFrom));
  return !refused && n <= largestGranted;
}

}  // namespace

namespace failingSlotMemory {

void refuse(long nth, bool andLater) {
  environmentRead = true;
  // Turned into an absolute number: after 5 requests, refuse(2) sets 7, and the request counted as
  // 7 is refused.
  refusedFrom = nth > 0 ? requestCount + nth : 0;
  refuseLater = andLater;
}

void refuseAbove(std::size_t slots) { largestGranted = slots; }

long requestsMade() { return requestCount; }

bool mapLazily(bool on) {
  lazily = on && canMap;
  // Turning it off succeeds everywhere; turning it on succeeds only where canMap is true.
  return lazily == on;
}

std::size_t slotsHeld(const Pair* slots) {
  const Grant* grant = slots != nullptr ? grantOf(slots) : nullptr;
  return grant != nullptr ? grant->count : 0;
}

std::size_t pagesTouched(const Pair* slots) {
  const Grant* grant = slots != nullptr ? grantOf(slots) : nullptr;
  return grant != nullptr && grant->mapped ? residentPages(slots, grant->count) : 0;
}

std::size_t pagesFor(std::size_t slots) { return (slots * sizeof(Pair) + pageSize() - 1) / pageSize(); }

const Pair* lastGranted() { return latest; }

void beforeRelease(std::function<void(const Pair* released)> note) { releaseNote = std::move(note); }

}  // namespace failingSlotMemory

Pair* obtainSlots(std::size_t n) noexcept {
  if (!granted(n)) {
    return nullptr;
  }
  return lazily ? record(mapSlots(n), n, true) : record(systemSlots::obtain(n), n, false);
}

Pair* resizeSlots(Pair* slots, std::size_t n) noexcept {
  if (!granted(n)) {
    return nullptr;
  }
  const Grant* grant = slots != nullptr ? grantOf(slots) : nullptr;
  // A copy, because forget() below clears the entry itself.
  const Grant old = grant != nullptr ? *grant : Grant{};
  // Existing storage keeps its kind whatever lazily says now; only a resize from null follows the
  // current setting.
  const bool mapped = slots != nullptr ? old.mapped : lazily;
  Pair* moved = nullptr;
  if (!mapped) {
    moved = systemSlots::resize(slots, n);
  } else {
    moved = slots != nullptr ? remapSlots(slots, old.count, n) : mapSlots(n);
  }
  if (moved != nullptr) {
    // Forgotten before it is recorded again: this frees an entry for the new grant, and if the
    // storage did not move, the other order would wipe out the new record. After a failed resize
    // the old record stands.
    forget(slots);
    record(moved, n, mapped);
  }
  return moved;
}

void releaseSlots(Pair* slots) noexcept {
  // The note runs while the storage and its record still exist, so it can ask slotsHeld or
  // pagesTouched about them.
  if (releaseNote && slots != nullptr) {
    releaseNote(slots);
  }
  const Grant* grant = slots != nullptr ? grantOf(slots) : nullptr;
  if (grant != nullptr && grant->mapped) {
    unmapSlots(slots, grant->count);
  } else {
    systemSlots::release(slots);
  }
  forget(slots);
}
