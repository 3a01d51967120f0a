// SPDX-License-Identifier: MIT
// The bytes of both listings and of a Pair's output form, which are formatted a word at a time
// into large pieces: every name length, the values at the limits, streams that take the pieces
// in small bits or refuse them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "pairs/pair_array.h"
#include "support/capture.h"
#include "support/flush_counter.h"

namespace {

constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
constexpr std::array<std::int32_t, 9> values{lowest, lowest + 1, -1, 0, 1, 9, 10, highest - 1, highest};

// A name of the given length whose bytes include those a word-at-a-time search for the
// terminator could mistake for it: 0x01 (just above zero), 0x80 and 0xff (high bit set).
std::string nameOfLength(std::size_t length) {
  const std::string bytes =
      "\x01\x80\xff"
      "a~Z9_";
  std::string name;
  for (std::size_t i = 0; i < length; ++i) {
    name += bytes[i % bytes.size()];
  }
  return name;
}

std::string lineOf(const std::string& name, std::int32_t value) {
  return name + " = " + std::to_string(value) + "\n";
}

std::string entryOf(const std::string& name, std::int32_t value) {
  return name + "=" + std::to_string(value) + " ";
}

// A table built quietly, its trace lines tested elsewhere.
struct QuietTable {
  PairArray* array = nullptr;
  explicit QuietTable(std::int32_t capacity) {
    capturedStdout([&] { array = new PairArray(capacity); });
  }
  ~QuietTable() {
    capturedStdout([&] { delete array; });
  }
  QuietTable(const QuietTable&) = delete;
  QuietTable& operator=(const QuietTable&) = delete;
};

std::string streamListing(const PairArray& array) {
  std::ostringstream out;
  out << array;
  return out.str();
}

TEST(PairListingBytes, EveryNameLengthWithValuesAtTheLimits) {
  constexpr std::size_t valueCount = values.size();
  const QuietTable table(static_cast<std::int32_t>((maxNameLength + 1) * valueCount));
  std::string listing;
  std::string compact;
  for (std::size_t length = 0; length <= maxNameLength; ++length) {
    for (std::size_t v = 0; v < valueCount; ++v) {
      // Names must differ; the value's index in front keeps each length's names apart.
      std::string name = nameOfLength(length);
      if (length > 0) {
        name[0] = static_cast<char>('A' + v);
      }
      if (length == 0 && v > 0) {
        continue;  // one empty name only
      }
      ASSERT_EQ(table.array->insert(name.c_str(), values[v]), PairArray::pairAppended) << length << " " << v;
      listing += lineOf(name, values[v]) + "\n";
      compact += entryOf(name, values[v]);
    }
  }
  EXPECT_EQ(streamListing(*table.array), listing);
  EXPECT_EQ(capturedStdout([&] { printCompact(*table.array); }), compact + "\n");
}

// A slot's name may be read together with the start of the slot after it, but the last slot of a
// table that fills its storage has none after it: a read past the storage shows in the address
// sanitizer's build.
TEST(PairListingBytes, ATableFilledToTheEndOfItsStorage) {
  const QuietTable table(3);
  std::string listing;
  std::string compact;
  for (const auto& [name, value] : {std::pair{"a", lowest}, std::pair{"bb", 0}, std::pair{"ccc", highest}}) {
    ASSERT_EQ(table.array->insert(name, value), PairArray::pairAppended);
    listing += lineOf(name, value) + "\n";
    compact += entryOf(name, value);
  }
  EXPECT_EQ(streamListing(*table.array), listing);
  EXPECT_EQ(capturedStdout([&] { printCompact(*table.array); }), compact + "\n");
}

// A Pair read from input holds its terminator, but whatever stood in the field before may follow
// it: only the characters before the first terminator are the name.
TEST(PairListingBytes, APairAloneShowsOnlyWhatPrecedesItsTerminator) {
  for (const char after : {'\x01', '\x80', 'x', '\0'}) {
    for (std::size_t length = 0; length <= maxNameLength; ++length) {
      for (const std::int32_t value : {lowest, highest}) {
        Pair pair{};
        std::fill(pair.name.begin(), pair.name.end(), after);
        const std::string name = nameOfLength(length);
        std::copy(name.begin(), name.end(), pair.name.begin());
        pair.name[length] = '\0';
        pair.value = value;

        FlushCountingBuffer buffer;
        std::ostream out(&buffer);
        out << pair;
        EXPECT_EQ(buffer.str(), lineOf(name, value)) << "length " << length << ", then " << int(after);
        EXPECT_EQ(buffer.flushes, 1);
      }
    }
  }
}

// A field with no terminator in its first 20 characters shows those 20.
TEST(PairListingBytes, ANameIsNeverLongerThanTwenty) {
  Pair pair{};
  std::fill(pair.name.begin(), pair.name.end(), 'n');
  std::ostringstream out;
  out << pair;
  EXPECT_EQ(out.str(), lineOf(std::string(maxNameLength, 'n'), 0));
}

// Enough pairs of every name length to fill several of the listing's pieces.
struct LongListing {
  QuietTable table{0};
  std::string listing;
  explicit LongListing(std::size_t pieces) {
    std::int32_t i = 0;
    while (listing.size() < pieces * listingPieceSize) {
      table.array->addSlot(*table.array);
      const std::string name = std::to_string(i) + std::string(static_cast<std::size_t>(i) % 14, 'k');
      EXPECT_EQ(table.array->insert(name.c_str(), lowest + i), PairArray::pairAppended);
      listing += lineOf(name, lowest + i) + "\n";
      ++i;
    }
  }
};

// A stream buffer of a few bytes, so that what reaches it is cut at every few characters,
// through the middle of pairs, and must still join up into the listing.
class SmallPieces : public std::streambuf {
 public:
  std::string received;
  int flushes = 0;

  SmallPieces() { setp(room.data(), room.data() + room.size()); }

 protected:
  int_type overflow(int_type ch) override {
    pass();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      received += traits_type::to_char_type(ch);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override {
    pass();
    ++flushes;
    return 0;
  }

 private:
  void pass() {
    received.append(pbase(), pptr());
    setp(room.data(), room.data() + room.size());
  }
  std::array<char, 7> room{};
};

TEST(PairListingPieces, ListingSplitAnywhereArrivesWholeAndFlushedOnce) {
  const LongListing many(2);
  SmallPieces buffer;
  std::ostream out(&buffer);
  out << *many.table.array;
  EXPECT_TRUE(out);
  EXPECT_EQ(buffer.received, many.listing);
  EXPECT_EQ(buffer.flushes, 1);
}

// A stream buffer that takes `limit` bytes and then refuses everything, counting the refusals.
class FailsAfter : public std::streambuf {
 public:
  explicit FailsAfter(std::size_t bytes) : limit(bytes) {}
  std::string received;
  int refusals = 0;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize size) override {
    const std::size_t room = limit - received.size();
    if (room == 0) {
      ++refusals;
      return 0;
    }
    const std::size_t taken = std::min(room, static_cast<std::size_t>(size));
    received.append(bytes, taken);
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type ch) override {
    const char one = traits_type::to_char_type(ch);
    return xsputn(&one, 1) == 1 ? traits_type::not_eof(ch) : traits_type::eof();
  }

 private:
  std::size_t limit;
};

TEST(PairListingPieces, AFailingStreamEndsTheListing) {
  const LongListing many(2);
  for (const std::size_t limit : {std::size_t{0}, std::size_t{100}, listingPieceSize + 13}) {
    FailsAfter buffer(limit);
    std::ostream out(&buffer);
    out << *many.table.array;
    EXPECT_TRUE(out.bad()) << limit;
    EXPECT_EQ(buffer.received, many.listing.substr(0, limit));
    EXPECT_EQ(buffer.refusals, limit == 0 ? 1 : 0) << "the listing went on into a failed stream";
  }

  FailsAfter unused(0);
  std::ostream failed(&unused);
  failed.setstate(std::ios::badbit);
  failed << *many.table.array;
  EXPECT_EQ(unused.refusals, 0) << "a stream that has failed already is not written";
}

TEST(PairListingPieces, CompactListingAcrossPieces) {
  const LongListing many(2);
  std::string compact;
  for (const Pair& pair : many.table.array->pairs()) {
    compact += entryOf(pair.name.data(), pair.value);
  }
  EXPECT_EQ(capturedStdout([&] { printCompact(*many.table.array); }), compact + "\n");
}

// A buffer for std::cout that records what it was offered; its first write fails, the others
// succeed.
class FirstWriteFails : public std::streambuf {
 public:
  std::string offered;
  int writes = 0;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize size) override {
    offered.append(bytes, static_cast<std::size_t>(size));
    return ++writes == 1 ? 0 : size;
  }
  int_type overflow(int_type ch) override {
    const char byte = traits_type::to_char_type(ch);
    return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
  }
};

// Standard output, for the listing's length, a buffer whose first write fails: the next piece
// would be taken again, so the listing itself must stop there.
TEST(PairListingPieces, AFailedWriteEndsTheCompactListing) {
  const LongListing many(2);
  const std::string lastValue = "=" + std::to_string(many.table.array->pairs().back().value) + " ";
  std::string compact;
  for (const Pair& pair : many.table.array->pairs()) {
    compact += entryOf(pair.name.data(), pair.value);
  }
  ASSERT_GT(compact.rfind(lastValue), listingPieceSize) << "the last pair must be past the first piece";

  FirstWriteFails failing;
  std::cout.flush();
  std::streambuf* const own = std::cout.rdbuf(&failing);
  printCompact(*many.table.array);
  std::cout.rdbuf(own);
  EXPECT_GE(failing.writes, 1);
  EXPECT_EQ(failing.offered.find(lastValue), std::string::npos) << "the listing went on after a failed write";
}

}  // namespace
