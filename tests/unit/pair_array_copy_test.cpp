// SPDX-License-Identifier: MIT
// Copy assignment, which keeps a target's storage when it already holds the source's capacity and
// otherwise takes fresh storage before giving up the old.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pairs/pair_array.h"
#include "support/capture.h"
#include "support/failing_slot_memory.h"
#include "support/table_entries.h"

namespace {

// Two tables built quietly: a source and a target, each with a capacity and pairs of its own.
class CopyInto : public testing::Test {
 protected:
  void build(std::int32_t sourceCapacity, const Entries& sourcePairs, std::int32_t targetCapacity,
             const Entries& targetPairs) {
    capturedStdout([&] {
      source = new PairArray(sourceCapacity);
      target = new PairArray(targetCapacity);
    });
    for (const auto& [name, value] : sourcePairs) {
      ASSERT_EQ(source->insert(name.c_str(), value), PairArray::pairAppended);
    }
    for (const auto& [name, value] : targetPairs) {
      ASSERT_EQ(target->insert(name.c_str(), value), PairArray::pairAppended);
    }
  }
  void TearDown() override {
    failingSlotMemory::refuse(0);
    failingSlotMemory::mapLazily(false);
    failingSlotMemory::beforeRelease({});
    capturedStdout([&] {
      delete source;
      delete target;
    });
  }

  // Storage requests made by action.
  static long requestsFor(const std::function<void()>& action) {
    const long before = failingSlotMemory::requestsMade();
    action();
    return failingSlotMemory::requestsMade() - before;
  }

  PairArray* source = nullptr;
  PairArray* target = nullptr;
};

const Entries sourcePairs{{"a", 1}, {"b", 2}};
const Entries targetPairs{{"old1", 7}, {"old2", 8}, {"old3", 9}, {"b", 5}};

TEST_F(CopyInto, ALargerTargetKeepsItsStorageAndShowsOnlyTheCopy) {
  build(3, sourcePairs, 10, targetPairs);
  const Pair* const storage = target->pairs().data();
  EXPECT_EQ(requestsFor([&] { EXPECT_TRUE(target->assign(*source)); }), 0) << "took storage it had";
  EXPECT_EQ(target->pairs().data(), storage);
  EXPECT_EQ(target->getCapacity(), 3);
  EXPECT_EQ(entriesOf(*target), sourcePairs);

  // The slots past the copy still hold the old pairs' bytes: nothing may see them.
  EXPECT_EQ(target->valueByName("old3"), 0);
  EXPECT_EQ(target->nameByValue(9), noName);
  EXPECT_EQ(target->insert("old3", 30), PairArray::pairAppended);
  EXPECT_EQ(target->insert("c", 4), PairArray::notStored) << "the copy's capacity is the source's";
  EXPECT_EQ(entriesOf(*target), (Entries{{"a", 1}, {"b", 2}, {"old3", 30}}));

  // Growing from there needs no storage either, and keeps the pairs.
  EXPECT_EQ(requestsFor([&] { target->addSlot(*target); }), 0);
  EXPECT_EQ(target->insert("c", 4), PairArray::pairAppended);
  EXPECT_EQ(entriesOf(*target), (Entries{{"a", 1}, {"b", 2}, {"old3", 30}, {"c", 4}}));
  EXPECT_EQ(entriesOf(*source), sourcePairs) << "the source changed with its copy";
}

TEST_F(CopyInto, ASmallerTargetTakesStorageForTheSourcesCapacity) {
  build(6, sourcePairs, 1, {{"old", 7}});
  EXPECT_EQ(requestsFor([&] { EXPECT_TRUE(target->assign(*source)); }), 1);
  EXPECT_EQ(target->getCapacity(), 6);
  EXPECT_EQ(entriesOf(*target), sourcePairs);
  for (const char* name : {"c", "d", "e", "f"}) {
    EXPECT_EQ(target->insert(name, 0), PairArray::pairAppended) << name;
  }
  EXPECT_EQ(target->insert("g", 0), PairArray::notStored);
  EXPECT_EQ(entriesOf(*source), sourcePairs);
}

TEST_F(CopyInto, ItselfChangesNothingAndAsksForNothing) {
  build(3, sourcePairs, 0, {});
  EXPECT_EQ(requestsFor([&] { *source = *source; }), 0);
  EXPECT_EQ(source->getCapacity(), 3);
  EXPECT_EQ(entriesOf(*source), sourcePairs);
}

TEST_F(CopyInto, RefusedStorageLeavesBothAsTheyWere) {
  build(6, sourcePairs, 4, targetPairs);
  failingSlotMemory::refuse(1, true);
  EXPECT_FALSE(target->assign(*source));
  *target = *source;  // operator= the same way, without a word
  failingSlotMemory::refuse(0);
  EXPECT_EQ(target->getCapacity(), 4);
  EXPECT_EQ(entriesOf(*target), targetPairs);
  EXPECT_EQ(target->insert("full", 1), PairArray::notStored);
  EXPECT_EQ(source->getCapacity(), 6);
  EXPECT_EQ(entriesOf(*source), sourcePairs);
}

TEST_F(CopyInto, RefusedStorageDoesNotStopACopyThatNeedsNone) {
  build(2, sourcePairs, 4, targetPairs);
  failingSlotMemory::refuse(1, true);
  EXPECT_TRUE(target->assign(*source));
  EXPECT_EQ(entriesOf(*target), sourcePairs);
}

// With storage that costs nothing until touched, what a copy touches shows: the filled slots
// only, however large the capacity, and nothing of the fresh storage while the old is still held
// (or the old pairs, the source and the copy would all be resident at once).
TEST_F(CopyInto, TouchesOnlyTheFilledSlots) {
  if (!failingSlotMemory::mapLazily(true)) {
    GTEST_SKIP() << "no lazily mapped storage here";
  }
  constexpr std::int32_t large = 1'000'000;
  build(large, sourcePairs, 0, {});
  ASSERT_TRUE(target->assign(*source));
  EXPECT_EQ(failingSlotMemory::pagesTouched(target->pairs().data()), 1U)
      << "of " << failingSlotMemory::pagesFor(large);
}

TEST_F(CopyInto, ReleasesTheOldStorageBeforeCopyingThePairs) {
  if (!failingSlotMemory::mapLazily(true)) {
    GTEST_SKIP() << "no lazily mapped storage here";
  }
  build(1000, sourcePairs, 1, {{"old", 7}});
  const Pair* const old = target->pairs().data();
  bool oldReleased = false;
  std::size_t freshTouched = 0;
  failingSlotMemory::beforeRelease([&](const Pair* released) {
    if (released == old) {
      oldReleased = true;
      freshTouched = failingSlotMemory::pagesTouched(failingSlotMemory::lastGranted());
    }
  });
  ASSERT_TRUE(target->assign(*source));
  EXPECT_TRUE(oldReleased);
  EXPECT_EQ(freshTouched, 0U) << "pairs copied while the old storage was still held";
  EXPECT_EQ(entriesOf(*target), sourcePairs);
}

TEST_F(CopyInto, AnEmptySourceEmptiesTheTarget) {
  build(0, {}, 4, targetPairs);
  EXPECT_TRUE(target->assign(*source));
  EXPECT_EQ(target->getCapacity(), 0);
  EXPECT_EQ(target->getCount(), 0);
  EXPECT_EQ(target->insert("x", 1), PairArray::notStored);
  std::ostringstream listing;
  listing << *target;
  EXPECT_EQ(listing.str(), "");
}

}  // namespace
