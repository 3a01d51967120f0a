#include "failing_slot_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "slot_memory.h"

namespace {

long requestCount = 0;
long refusedFrom = 0;  // 0: none
bool refuseLater = false;
std::size_t largestGranted = std::numeric_limits<std::size_t>::max();
bool environmentRead = false;

void readEnvironment() {
  if (environmentRead) {
    return;
  }
  environmentRead = true;
  const char* setting = std::getenv("PAIRTABLE_FAIL_SLOT_REQUEST");
  if (setting != nullptr) {
    char* end = nullptr;
    refusedFrom = std::strtol(setting, &end, 10);
    refuseLater = std::strcmp(end, "+") == 0;
  }
}

bool granted(std::size_t n) {
  readEnvironment();
  ++requestCount;
  const bool refused =
      refusedFrom > 0 && (requestCount == refusedFrom || (refuseLater && requestCount > refusedFrom));
  return !refused && n <= largestGranted;
}

}  // namespace

namespace failingSlotMemory {

void refuse(long nth, bool andLater) {
  environmentRead = true;
  refusedFrom = nth > 0 ? requestCount + nth : 0;
  refuseLater = andLater;
}

void refuseAbove(std::size_t slots) { largestGranted = slots; }

long requestsMade() { return requestCount; }

}  // namespace failingSlotMemory

Pair* obtainSlots(std::size_t n) noexcept { return granted(n) ? systemSlots::obtain(n) : nullptr; }

Pair* resizeSlots(Pair* slots, std::size_t n) noexcept {
  return granted(n) ? systemSlots::resize(slots, n) : nullptr;
}

void releaseSlots(Pair* slots) noexcept { systemSlots::release(slots); }
