// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>

struct Pair;

// Slot storage for test programs, linked in place of the real one, that refuses requests on
// demand. Requests are counted from 1: each obtain and each resize is one.
//
// A program can also be told from its environment: PAIRTABLE_FAIL_SLOT_REQUEST=N refuses the
// Nth request, and N+ that one and every later one.
namespace failingSlotMemory {

// Refuses the request that comes nth from now (1 is the next one); with andLater, every one after
// it too. 0 refuses none.
void refuse(long nth, bool andLater = false);
// Refuses every request for more slots than this.
void refuseAbove(std::size_t slots);
// How many requests have been made so far.
long requestsMade();
// With on, grants storage from memory mapped without reserving it, which costs nothing until it
// is touched: a table of the largest capacity can be had. Storage keeps the kind it was granted as.
// False where there is no such storage.
bool mapLazily(bool on);
// How many slots the storage at slots holds, as last granted; 0 for any other address.
std::size_t slotsHeld(const Pair* slots);
// How many pages of the lazily mapped storage at slots have been touched (are resident); 0 for
// any other storage.
std::size_t pagesTouched(const Pair* slots);
// How many pages the storage for n slots spans.
std::size_t pagesFor(std::size_t slots);
// The storage granted last, by an obtain or a resize; nullptr before any.
const Pair* lastGranted();
// Called with each storage just before it is released; an empty function calls nothing.
void beforeRelease(std::function<void(const Pair* released)> note);

}  // namespace failingSlotMemory
