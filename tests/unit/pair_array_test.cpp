// SPDX-License-Identifier: MIT
#include "pairs/pair_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/capture.h"
#include "support/case_name.h"
#include "support/failing_slot_memory.h"
#include "support/flush_counter.h"
#include "support/table_entries.h"

namespace {

// Exercises PairArray through its public calls and compares the contents, counts or printed bytes
// with expected ones. Tests mostly hold the array in a Table, which captures the lines printed by
// construction and destruction, and fill it with setAll, which ignores the outcome of setPair, so
// a pair that found no slot shows only when the contents are compared. The storage tests share
// global state in failingSlotMemory: requestsMade is read before and after a step so that only the
// difference counts, and refuse and mapLazily stay in force until they are switched back.
void setAll(PairArray& array, const Entries& entries) {
  for (const auto& [name, value] : entries) {
    Pair pair{};
    pair.setName(name.c_str());
    pair.setValue(value);
    array.setPair(pair);
  }
}

std::string streamListing(const PairArray& array) {
  std::ostringstream out;
  out << array;
  return out.str();
}

// Builds an array quietly: the trace lines of construction are tested on their own.
struct Table {
  std::string trace;
  PairArray* array = nullptr;
  // The array is on the heap so that its construction can run inside the capture while the object
  // outlives it. Filling happens after the capture has ended.
  explicit Table(std::int32_t capacity, const Entries& entries = {}) {
    trace = capturedStdout([&] { array = new PairArray(capacity); });
    setAll(*array, entries);
  }
  ~Table() {
    capturedStdout([&] { delete array; });
  }
  // The table owns the array through a plain pointer, so a copied Table would delete the same
  // array twice.
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // A const Table still gives a modifiable PairArray: const protects the pointer, not the pairs
  // behind it.
  PairArray& operator*() const { return *array; }
  PairArray* operator->() const { return array; }
};

TEST(PairArrayTrace, EachConstructionAndDestructionPrintsItsLine) {
  // The array dies when the lambda returns, still within the capture, so its destructor line is
  // part of the expected text.
  EXPECT_EQ(capturedStdout([] { const PairArray empty; }),
            "Defualt constructor is done!\nDestructor is done\n");
  EXPECT_EQ(capturedStdout([] { const PairArray sized(3); }), "constructor is done!\nDestructor is done\n");
  // Built outside the capture below, so that only the copy's own lines are compared.
  const Table source(2, {{"a", 1}});
  EXPECT_EQ(capturedStdout([&] { const PairArray copy(*source); }),
            "copy constructor is done\nDestructor is done\n");
}

TEST(PairArrayTrace, OtherOperationsPrintNothing) {
  const Table source(2, {{"a", 1}});
  Table target(1);
  const std::string shown = capturedStdout([&] {
    *target = *source;
    // Passing the array itself raises its own capacity by one. The assignment gave it 2 slots with
    // one pair, this makes 3, and "b" and "c" then fill them, so neither call is refused for lack
    // of room.
    target->addSlot(*target);
    Pair pair{};
    pair.setName("b");
    target->setPair(pair);
    target->insert("c", 3);
    static_cast<void>(target->valueByName("a"));
    static_cast<void>(target->nameByValue(1));
    std::int32_t value = 0;
    target->get("a", value);
    target->init(4);
  });
  EXPECT_EQ(shown, "");
}

TEST(PairArray, DefaultConstructedIsEmptyWithoutStorage) {
  {
    const std::string built = capturedStdout([&] {
      const PairArray empty;
      EXPECT_EQ(empty.getCapacity(), 0);
      EXPECT_EQ(empty.getCount(), 0);
      EXPECT_EQ(empty.pairs().data(), nullptr);
    });
    // Finding this line shows that destruction also runs to its message when there is no storage.
    EXPECT_NE(built.find("Destructor is done\n"), std::string::npos);
  }
}

TEST(PairArray, CapacityZeroHoldsNothingUntilAddSlot) {
  Table table(0);
  setAll(*table, {{"a", 1}});
  EXPECT_EQ(table->getCount(), 0);
  EXPECT_EQ(streamListing(*table), "");
  // The compact listing ends its line even with no pairs, while the streamed one writes nothing.
  EXPECT_EQ(capturedStdout([&] { printCompact(*table); }), "\n");

  // Capacity goes from 0 to 1, so of the two pairs set next "a" takes the slot and "b" is dropped.
  table->addSlot(*table);
  setAll(*table, {{"a", 1}, {"b", 2}});
  EXPECT_EQ(table->getCapacity(), 1);
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 1}}));
}

TEST(PairArray, FullArrayIgnoresNewNamesButReplacesPresentOnes) {
  Table table(2, {{"a", 1}, {"b", 2}});
  setAll(*table, {{"c", 3}});
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 1}, {"b", 2}}));

  // A present name is replaced in its own slot even when the array is full, so the order of the
  // pairs does not change.
  setAll(*table, {{"a", 9}});
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 9}, {"b", 2}}));
}

TEST(PairArray, NamesMatchWithCaseAndWholeWord) {
  Table table(4, {{"Ab", 1}, {"ab", 2}, {"abc", 3}});
  EXPECT_EQ(entriesOf(*table), (Entries{{"Ab", 1}, {"ab", 2}, {"abc", 3}}));
  EXPECT_EQ(table->valueByName("ab"), 2);
  // No pair here has the value 0, so a result of 0 can only mean that the name was not found. "a"
  // is a prefix of stored names and "abcd" extends one, and neither may match.
  EXPECT_EQ(table->valueByName("a"), 0);
  EXPECT_EQ(table->valueByName("abcd"), 0);
}

TEST(PairArray, ListingsAreExact) {
  const Table table(2, {{"a", 1}, {"b", 2}});
  // Each pair in the stream is followed by an empty line; the compact form puts a space after each
  // pair, the last one included.
  EXPECT_EQ(streamListing(*table), "a = 1\n\nb = 2\n\n");
  EXPECT_EQ(capturedStdout([&] { printCompact(*table); }), "a=1 b=2 \n");

  // The lowest 32-bit value has no positive counterpart, so formatting that simply negates it
  // would overflow. It is written as a subtraction because 2147483648 does not fit a 32-bit int.
  const Table negative(1, {{"n", -2147483647 - 1}});
  EXPECT_EQ(capturedStdout([&] { printCompact(*negative); }), "n=-2147483648 \n");
}

TEST(PairArray, NameByValueGivesFirstHolderOrNoName) {
  const Table table(4, {{"x", 7}, {"y", 7}, {"no", 5}});
  // "x" and "y" both hold 7; the one in the earlier slot is returned.
  EXPECT_STREQ(table->nameByValue(7), "x");

  // A pair named "no" is found: what comes back is its own field, not noName.
  const char* found = table->nameByValue(5);
  // On character pointers EXPECT_NE and EXPECT_EQ compare addresses, not text. The address is what
  // tells a stored name from the result for a missing value.
  EXPECT_NE(found, noName);
  EXPECT_STREQ(found, "no");
  EXPECT_EQ(found, table->pairs()[2].name.data());

  EXPECT_EQ(table->nameByValue(8), noName);
}

TEST(PairArray, ValueZeroLooksAbsentToValueByNameButNotToGet) {
  const Table table(2, {{"zero", 0}});
  EXPECT_EQ(table->valueByName("zero"), 0);
  EXPECT_EQ(table->valueByName("none"), 0);

  // 55 is neither the stored value nor 0, so the checks show that get writes the value when it
  // succeeds and leaves it alone when it fails.
  std::int32_t value = 55;
  EXPECT_TRUE(table->get("zero", value));
  EXPECT_EQ(value, 0);

  value = 55;
  EXPECT_FALSE(table->get("none", value));
  EXPECT_EQ(value, 55);
}

TEST(PairArray, InsertReportsWhichWayItWent) {
  struct Step {
    const char* name;
    std::int32_t value;
    std::int32_t result;
  };
  Table table(2);
  // The order matters with two slots: "a" takes the first, its second insert replaces 1 with 4,
  // "b" takes the last slot, "c" finds none, and "b" can still be replaced although the array is
  // full.
  for (const Step& step : {Step{"a", 1, PairArray::pairAppended}, Step{"a", 4, PairArray::valueReplaced},
                           Step{"b", 2, PairArray::pairAppended}, Step{"c", 3, PairArray::notStored},
                           Step{"b", 5, PairArray::valueReplaced}}) {
    EXPECT_EQ(table->insert(step.name, step.value), step.result) << step.name;
  }
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 4}, {"b", 5}}));
}

TEST(PairArray, InsertRefusesNamesLongerThanTwenty) {
  Table table(2);
  // These are 21 letters, one too many: the name is refused rather than cut, and the count stays
  // 0. The 20 letters below are accepted.
  EXPECT_EQ(table->insert("abcdefghijklmnopqrstu", 1), PairArray::notStored);
  EXPECT_EQ(table->getCount(), 0);
  EXPECT_EQ(table->insert("abcdefghijklmnopqrst", 1), PairArray::pairAppended);
  // A longer text never matches a stored name of twenty characters.
  EXPECT_EQ(table->valueByName("abcdefghijklmnopqrstu"), 0);
}

TEST(PairArrayCopy, SelfAssignmentChangesNothing) {
  Table table(2, {{"a", 1}});
  // Both sides of the assignment are one object, so an implementation that released or cleared the
  // target before reading the source would lose "a".
  PairArray& same = *table;
  EXPECT_EQ(capturedStdout([&] { *table = same; }), "");
  EXPECT_TRUE(table->assign(same));
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 1}}));
  EXPECT_EQ(table->getCapacity(), 2);
}

TEST(PairArrayCopy, AssignmentReplacesContentsAndStaysIndependent) {
  Table source(3, {{"a", 1}, {"b", 2}});
  // The target starts with one slot and a pair of its own, so the assignment has to make room for
  // two pairs and also drop "old".
  Table target(1, {{"old", 9}});

  *target = *source;
  EXPECT_EQ(target->getCapacity(), 3);
  EXPECT_EQ(entriesOf(*target), (Entries{{"a", 1}, {"b", 2}}));

  // Each side is changed after the copy: "c" fits the third slot of the source, and neither the
  // new 10 nor the new 20 may show up in the other array.
  setAll(*source, {{"a", 10}, {"c", 3}});
  setAll(*target, {{"b", 20}});
  EXPECT_EQ(entriesOf(*source), (Entries{{"a", 10}, {"b", 2}, {"c", 3}}));
  EXPECT_EQ(entriesOf(*target), (Entries{{"a", 1}, {"b", 20}}));
}

TEST(PairArrayCopy, AssignmentIntoDefaultConstructedArray) {
  const Table source(2, {{"a", 1}});
  std::string shown = capturedStdout([&] {
    PairArray target;
    target = *source;
    EXPECT_EQ(entriesOf(target), (Entries{{"a", 1}}));
  });
  // No copy constructor line appears, so the assignment must not go through a copy-constructed
  // temporary.
  EXPECT_EQ(shown, "Defualt constructor is done!\nDestructor is done\n");
}

TEST(PairArrayCopy, CopyConstructionIsIndependent) {
  Table source(2, {{"a", 1}});
  capturedStdout([&] {
    PairArray copy(*source);
    EXPECT_EQ(copy.getCapacity(), 2);
    setAll(copy, {{"b", 2}});
    setAll(*source, {{"a", 5}});
    EXPECT_EQ(entriesOf(copy), (Entries{{"a", 1}, {"b", 2}}));
  });
  EXPECT_EQ(entriesOf(*source), (Entries{{"a", 5}}));
}

TEST(PairArrayGrowth, AddSlotRaisesCapacityByOneAndKeepsPairs) {
  Table table(1, {{"a", 1}});
  table->addSlot(*table);
  table->addSlot(*table);
  EXPECT_EQ(table->getCapacity(), 3);
  // Two added slots make the capacity 3, so "b" and "c" fit beside "a" and "d" is dropped.
  setAll(*table, {{"b", 2}, {"c", 3}, {"d", 4}});
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST(PairArrayGrowth, ManyAddSlotsKeepEveryPairInItsSlot) {
  Table table(0);
  Entries expected;
  for (std::int32_t i = 0; i < 1000; ++i) {
    table->addSlot(*table);
    const std::string name = std::to_string(i) + "n";
    // Each round fills the slot it has just added, so a slot that was counted but not usable would
    // end the test here. The names differ by their number, so none replaces an earlier pair.
    ASSERT_EQ(table->insert(name.c_str(), i), PairArray::pairAppended);
    expected.emplace_back(name, i);
  }
  EXPECT_EQ(table->getCapacity(), 1000);
  EXPECT_EQ(entriesOf(*table), expected);
}

// Growth by a constant step would ask for storage at every few calls; doubling asks about log2 N
// times.
TEST(PairArrayGrowth, ManyAddSlotsAskForStorageLogarithmicallyOften) {
  for (const std::int32_t calls : {1'000, 100'000}) {
    Table table(0);
    const long before = failingSlotMemory::requestsMade();
    for (std::int32_t i = 0; i < calls; ++i) {
      table->addSlot(*table);
    }
    EXPECT_EQ(table->getCapacity(), calls);
    // The bound is met exactly by doubling from 1. For 1000 calls bit_width gives 10, and storage
    // for 1, 2, 4 and so on to 1024 takes 11 requests; for 100000 it gives 17, and reaching 131072
    // takes 18.
    EXPECT_LE(failingSlotMemory::requestsMade() - before,
              static_cast<long>(std::bit_width(unsigned(calls))) + 1)
        << calls << " calls";
  }
}

// Doubling from nothing: storage for 1, 2, then 4 slots, which the fourth slot already has.
TEST(PairArrayGrowth, TheFourthSlotFromNothingNeedsNoNewStorage) {
  Table table(0);
  for (int call = 1; call <= 4; ++call) {
    const long before = failingSlotMemory::requestsMade();
    table->addSlot(*table);
    // Capacity counts the slots added, not those held: after the third call it is 3 while the
    // storage already has room for 4.
    EXPECT_EQ(table->getCapacity(), call);
    EXPECT_EQ(failingSlotMemory::requestsMade() - before, call <= 3 ? 1 : 0) << "call " << call;
  }
}

// The storage a table fills is always storage it holds, however it came by its capacity.
TEST(PairArrayGrowth, CapacityNeverExceedsTheStorageHeld) {
  Table table(10, {{"old", 1}});
  const Table source(2, {{"a", 1}, {"b", 2}});
  // Capacity drops from 10 to 2 here, whether or not the table keeps its larger storage. Growth
  // from this point must go by what is really held.
  ASSERT_TRUE(table->assign(*source));
  const long before = failingSlotMemory::requestsMade();
  Entries expected = {{"a", 1}, {"b", 2}};
  // The loop runs until capacity is 11, one more than the table ever had, so at least one new
  // request is needed even if the ten slots were kept.
  while (table->getCapacity() <= 10) {
    table->addSlot(*table);
    // Checked before the insert, so that a capacity larger than the storage ends the test instead
    // of writing past the end.
    ASSERT_LE(std::size_t(table->getCapacity()), failingSlotMemory::slotsHeld(table->pairs().data()))
        << "capacity " << table->getCapacity();
    const std::string name = "n" + std::to_string(table->getCapacity());
    ASSERT_EQ(table->insert(name.c_str(), table->getCapacity()), PairArray::pairAppended);
    expected.emplace_back(name, table->getCapacity());
  }
  EXPECT_GT(failingSlotMemory::requestsMade() - before, 0) << "grown past what the storage held";
  EXPECT_EQ(entriesOf(*table), expected);
}

// The largest capacity has no room above it: an added slot changes nothing, and asks for nothing.
TEST(PairArrayGrowth, AddSlotAtTheLargestCapacityKeepsIt) {
  constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
  if (!failingSlotMemory::mapLazily(true)) {  // about 50 GiB of address space, none of it touched
    GTEST_SKIP() << "no lazily mapped storage here";
  }
  {
    Table table(largest, {{"a", 1}});
    // Only the huge table is to be mapped lazily. The switch goes back before the ASSERT below,
    // which leaves the test at once when it fails.
    failingSlotMemory::mapLazily(false);
    ASSERT_EQ(table->getCapacity(), largest) << "the storage could not be had";
    Table small(1);
    const long before = failingSlotMemory::requestsMade();
    table->addSlot(*table);
    EXPECT_EQ(table->getCapacity(), largest);
    // The new capacity comes from the argument, not from the array being changed: the largest
    // value plus one would overflow, so the small array keeps its single slot.
    small->addSlot(*table);
    EXPECT_EQ(small->getCapacity(), 1);
    EXPECT_EQ(failingSlotMemory::requestsMade() - before, 0);
    EXPECT_EQ(entriesOf(*table), (Entries{{"a", 1}}));
  }
  failingSlotMemory::mapLazily(false);
}

TEST(PairArrayGrowth, AddSlotFromSmallerSourceNeverDropsBelowCount) {
  Table table(3, {{"a", 1}, {"b", 2}, {"c", 3}});
  const Table small(0);
  // The source's capacity plus one would be 1, which would cut off two of the three pairs, so the
  // capacity stays at the count. With the larger source below, 5 plus one gives 6.
  table->addSlot(*small);
  EXPECT_EQ(table->getCapacity(), 3);
  EXPECT_EQ(entriesOf(*table), (Entries{{"a", 1}, {"b", 2}, {"c", 3}}));

  const Table larger(5);
  table->addSlot(*larger);
  EXPECT_EQ(table->getCapacity(), 6);
}

TEST(PairArrayInit, EmptiesAndSetsCapacity) {
  Table table(1, {{"a", 1}});
  EXPECT_TRUE(table->init(2));
  EXPECT_EQ(table->getCount(), 0);
  EXPECT_EQ(table->getCapacity(), 2);
  setAll(*table, {{"x", 1}, {"y", 2}});
  EXPECT_EQ(entriesOf(*table), (Entries{{"x", 1}, {"y", 2}}));
}

TEST(PairArrayInit, NegativeCapacityGivesAnEmptyArray) {
  const Table negative(-5);
  EXPECT_EQ(negative.trace, "constructor is done!\n");
  EXPECT_EQ(negative->getCapacity(), 0);

  Table table(1, {{"a", 1}});
  // A refused capacity still empties the array: false comes back, and the earlier pair and its
  // slot are gone.
  EXPECT_FALSE(table->init(-1));
  EXPECT_EQ(table->getCapacity(), 0);
  EXPECT_EQ(table->getCount(), 0);
}

// The storage for a capacity is asked for once: the table built from it takes it as it is.
TEST(PairArrayStorage, IsAskedForOnceAndTakenByTheTable) {
  // Clears any refusal still set, so that the request below can be granted.
  failingSlotMemory::refuse(0);
  const long before = failingSlotMemory::requestsMade();
  PairArray::Storage storage = PairArray::obtain(3);
  ASSERT_TRUE(storage.held());
  EXPECT_EQ(storage.capacity(), 3);
  // Noted before the table exists. Finding the same address in the table later proves that the
  // storage was handed over and not copied into a new block.
  const Pair* const granted = failingSlotMemory::lastGranted();
  const std::string trace = capturedStdout([&] {
    PairArray table(std::move(storage));
    EXPECT_EQ(table.getCapacity(), 3);
    // Still the one request made by obtain: building the table adds none. The three inserts then
    // use all three slots, and "d" finds no room.
    EXPECT_EQ(failingSlotMemory::requestsMade() - before, 1);
    for (const char* name : {"a", "b", "c"}) {
      EXPECT_EQ(table.insert(name, 1), PairArray::pairAppended) << name;
    }
    EXPECT_EQ(table.insert("d", 1), PairArray::notStored);
    EXPECT_EQ(table.pairs().data(), granted);
  });
  EXPECT_EQ(trace, "constructor is done!\nDestructor is done\n");
}

// One request for storage and its expected outcome. refuseNext makes the request fail although the
// capacity is valid, and heldCapacity is what capacity() must then report.
struct StorageCase {
  const char* what;
  std::int32_t capacity;
  bool refuseNext;
  bool held;
  std::int32_t heldCapacity;
};

class PairArrayStorageOf : public testing::TestWithParam<StorageCase> {};

TEST_P(PairArrayStorageOf, IsHeldOnlyWhenItCanBeHad) {
  const StorageCase& c = GetParam();
  failingSlotMemory::refuse(c.refuseNext ? 1 : 0);
  const PairArray::Storage storage = PairArray::obtain(c.capacity);
  // The refusal may not have been used up, as a capacity that needs no storage makes no use of it,
  // so it is cleared before anything else asks.
  failingSlotMemory::refuse(0);
  EXPECT_EQ(storage.held(), c.held);
  EXPECT_EQ(storage.capacity(), c.heldCapacity);
}

// Capacity 0 is reported for three of these cases, so only held() separates a request for nothing,
// which succeeds, from a negative or refused one.
INSTANTIATE_TEST_SUITE_P(Capacities, PairArrayStorageOf,
                         testing::Values(StorageCase{"negative", -1, false, false, 0},
                                         StorageCase{"zero, which needs none", 0, true, true, 0},
                                         StorageCase{"ten", 10, false, true, 10},
                                         StorageCase{"ten, refused", 10, true, false, 0}),
                         CaseName());

// Storage that was not had gives an empty table, with no request of its own.
TEST(PairArrayStorage, NotHeldGivesAnEmptyTable) {
  failingSlotMemory::refuse(1);
  PairArray::Storage storage = PairArray::obtain(5);
  failingSlotMemory::refuse(0);
  // Read after the refused request, so that the comparison at the end covers only the table's
  // construction and its insert.
  const long before = failingSlotMemory::requestsMade();
  capturedStdout([&] {
    PairArray table(std::move(storage));
    EXPECT_EQ(table.getCapacity(), 0);
    EXPECT_EQ(table.insert("a", 1), PairArray::notStored);
  });
  EXPECT_EQ(failingSlotMemory::requestsMade(), before);
}

// Lookups compare names as fixed-width words, which holds only while every filled slot keeps its
// name zero-padded to the end of the field, however the slot came to be written.
bool everyNamePadded(const PairArray& array) {
  return std::all_of(array.pairs().begin(), array.pairs().end(), [](const Pair& pair) {
    const auto* const end = std::find(pair.name.begin(), pair.name.end(), '\0');
    // The first test is needed because all_of is true for an empty range: a name with no
    // terminator would otherwise pass as padded.
    return end != pair.name.end() && std::all_of(end, pair.name.end(), [](char ch) { return ch == '\0'; });
  });
}

TEST(PairArrayNames, StayZeroPaddedThroughEveryWayASlotIsWritten) {
  Table table(1, {{"abcdefghijklmnopqrst", 1}});
  ASSERT_TRUE(everyNamePadded(*table)) << "appended";
  setAll(*table, {{"abcdefghijklmnopqrst", 2}});
  EXPECT_TRUE(everyNamePadded(*table)) << "replaced";
  // Capacity climbs from 1 to 41, which takes the table through several new blocks of storage, and
  // each short name goes into a slot not filled before.
  for (int i = 0; i < 40; ++i) {
    table->addSlot(*table);  // grown storage: the slots beyond the old ones hold anything
    table->insert(("n" + std::to_string(i)).c_str(), i);
  }
  EXPECT_TRUE(everyNamePadded(*table)) << "appended into grown storage";
  Table copy(0);
  ASSERT_TRUE(copy->assign(*table));
  EXPECT_TRUE(everyNamePadded(*copy)) << "assigned";
  capturedStdout([&] {
    const PairArray constructed(*table);
    EXPECT_TRUE(everyNamePadded(constructed)) << "copy constructed";
  });
  // The first slot held a twenty-letter name before. If init keeps the storage, "b" is written
  // over it, and any letters left behind the terminator would show here.
  copy->init(2);
  copy->insert("b", 1);
  EXPECT_TRUE(everyNamePadded(*copy)) << "after init";
}

TEST(PairArrayNames, ALongerOrShorterNameNeverMatches) {
  // The stored lengths are chosen so that the lookups can miss by one character on either side: 19
  // and 21 around the name of 20, and 7 and 9 around the name of 8.
  const Table table(3, {{"abcdefghijklmnopqrst", 1}, {"abcdefgh", 2}, {"", 3}});
  EXPECT_EQ(table->valueByName("abcdefghijklmnopqrst"), 1);
  EXPECT_EQ(table->valueByName("abcdefghijklmnopqrs"), 0);
  EXPECT_EQ(table->valueByName("abcdefghijklmnopqrstu"), 0);
  EXPECT_EQ(table->valueByName("abcdefgh"), 2);
  EXPECT_EQ(table->valueByName("abcdefghi"), 0);
  EXPECT_EQ(table->valueByName("abcdefg"), 0);
  EXPECT_EQ(table->valueByName(""), 3);
  std::int32_t value = 0;
  EXPECT_FALSE(table->get("abcdefghijklmnopqrstuvwxyz", value));
}

// A pair whose listing entry ("name = value" and two line ends) is length bytes long, 10 to 36,
// with a name of its own: the index in letters, at least three of them.
std::pair<std::string, std::int32_t> entryOfLength(std::size_t length, std::size_t index) {
  // The fixed parts take 5 bytes (" = " and two line ends) and the name at least 3, which leaves
  // length - 8 for the value, up to 11. Length 10 gives the value 10 and a name of 3; length 36
  // gives 11 characters of value and a name of 20. A length below 8 would wrap around.
  const std::size_t digits = std::min<std::size_t>(11, length - 8);
  std::int32_t value = 5;
  if (digits == 11) {
    // The minus sign and ten digits make 11 characters, the longest a 32-bit value can be.
    value = -1'000'000'000;
  } else if (digits > 1) {
    value = 1;
    for (std::size_t d = 1; d < digits; ++d) {
      value *= 10;
    }
  }
  std::string name(length - 5 - digits, 'a');
  // Writes the index in base 26 from the right over the 'a' filling: 28 in a name of three letters
  // becomes "abc". Three letters tell 17576 indexes apart; beyond that the upper digits are lost
  // and names would repeat.
  for (auto at = name.rbegin(); index > 0 && at != name.rend(); ++at, index /= 26) {
    *at = static_cast<char>('a' + index % 26);
  }
  return {name, value};
}

// Lists the entries and checks every byte, the listing's one flush, and that no slot storage
// was asked for.
void expectExactListing(const Entries& entries, const std::string& what) {
  Table table(static_cast<std::int32_t>(entries.size()), entries);
  // The capacity equals the number of entries, so a smaller count means that two names were equal
  // and one pair replaced the other. The expected text would then be wrong.
  ASSERT_EQ(table->getCount(), static_cast<std::int32_t>(entries.size())) << what;
  std::string expected;
  for (const auto& [name, value] : entries) {
    expected += name + " = " + std::to_string(value) + "\n\n";
  }
  FlushCountingBuffer counter;
  std::ostream out(&counter);
  const long before = failingSlotMemory::requestsMade();
  out << *table;
  EXPECT_EQ(failingSlotMemory::requestsMade(), before) << what;
  EXPECT_EQ(counter.flushes, 1) << what;
  EXPECT_EQ(counter.str().size(), expected.size()) << what;
  // Compared inside EXPECT_TRUE so that a failure does not print both listings in full; the size
  // check above still reports its numbers.
  EXPECT_TRUE(counter.str() == expected) << what;
}

// Listings are gathered in pieces: every way the longest entries can fall against a piece's end,
// as a first entry or two of every length shift them.
TEST(PairArrayListing, EntriesOfTheLongestKindAtEveryOffset) {
  constexpr std::size_t longest = maxNameLength + 3 + 11 + 2;  // the longest entry
  // With a maximum name of 20, longest is 36, and the 36 consecutive shifts from 36 to 71 move the
  // later entries through every offset modulo their own length.
  for (std::size_t shift = longest; shift < 2 * longest; ++shift) {
    Entries entries;
    // Keeps both leading entries within the 10 to 36 bytes that entryOfLength accepts: shift 36
    // splits into 26 and 10, and shift 71 into 36 and 35.
    const std::size_t first = std::min(longest, shift - 10);
    entries.push_back(entryOfLength(first, entries.size()));
    entries.push_back(entryOfLength(shift - first, entries.size()));
    while (entries.size() < 600) {  // past a piece of 16 KiB, and several of 4 KiB
      entries.push_back(entryOfLength(longest, entries.size()));
    }
    expectExactListing(entries, "shift " + std::to_string(shift));
  }
}

// Listings exactly as long as a piece of any likely size, the last entry the longest.
TEST(PairArrayListing, ListingsThatEndExactlyOnAPieceBoundary) {
  constexpr std::size_t longest = maxNameLength + 3 + 11 + 2;  // the longest entry
  for (const std::size_t total :
       {std::size_t{4096}, std::size_t{8192}, std::size_t{16384}, std::size_t{32768}, std::size_t{65536}}) {
    Entries entries;
    std::size_t left = total - longest;
    // Stops with 37 to 72 bytes left, so that each half is 18 to 36 bytes long and valid for
    // entryOfLength. For 4096, 4060 bytes remain after reserving the last entry; 111 long entries
    // leave 64, split into 32 and 32.
    while (left > 2 * longest) {
      entries.push_back(entryOfLength(longest, entries.size()));
      left -= longest;
    }
    entries.push_back(entryOfLength(left / 2, entries.size()));
    // Takes the odd byte when left is odd, so that the sum stays exact.
    entries.push_back(entryOfLength(left - left / 2, entries.size()));
    entries.push_back(entryOfLength(longest, entries.size()));
    std::size_t length = 0;
    for (const auto& [name, value] : entries) {
      length += name.size() + 3 + std::to_string(value).size() + 2;
    }
    // Recounts the bytes from the entries themselves: if the split were off by one, the listing
    // would no longer end on the boundary and the test would prove nothing.
    ASSERT_EQ(length, total);
    expectExactListing(entries, std::to_string(total) + " bytes");
  }
}

TEST(PairArrayListing, FlushesOnceWhenComplete) {
  Table table(2000);
  for (std::int32_t i = 0; i < 2000; ++i) {  // more than one piece of the listing's buffer
    table->insert(("name" + std::to_string(i)).c_str(), -i);
  }
  FlushCountingBuffer counter;
  std::ostream out(&counter);
  out << *table;
  EXPECT_EQ(counter.flushes, 1);
  std::string expected;
  for (std::int32_t i = 0; i < 2000; ++i) {
    expected += "name" + std::to_string(i) + " = " + std::to_string(-i) + "\n\n";
  }
  EXPECT_EQ(counter.str(), expected);

  FlushCountingBuffer single;
  std::ostream alone(&single);
  // A single pair ends with one line end and flushes by itself, so a listing that sent its pairs
  // through this operator would flush 2000 times, not once.
  alone << table->pairs().front();
  EXPECT_EQ(single.flushes, 1) << "a Pair written on its own flushes";
  EXPECT_EQ(single.str(), "name0 = 0\n");
}

}  // namespace
