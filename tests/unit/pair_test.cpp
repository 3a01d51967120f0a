// SPDX-License-Identifier: MIT
#include "pairs/pair.h"
#include "pairs/pair_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/capture.h"
#include "support/case_name.h"
#include "support/flush_counter.h"

namespace {

constexpr std::int32_t earlierValue = 99;

struct ReadCase {
  const char* input;
  bool ok;
  const char* name;
  std::int32_t value;
  const char* rest;  // what the next read would see
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class PairInputForm : public testing::TestWithParam<ReadCase> {};

TEST_P(PairInputForm, ReadsOneNameAndOneValue) {
  const ReadCase& c = GetParam();
  std::istringstream in(c.input);
  Pair pair{};
  pair.setValue(earlierValue);

  const std::string shown = capturedStdout([&] { in >> pair; });

  EXPECT_EQ(shown, "oper vvoda");
  EXPECT_EQ(static_cast<bool>(in), c.ok);
  EXPECT_STREQ(pair.name.data(), c.name);
  EXPECT_EQ(pair.value, c.value);
  in.clear();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairInputForm,
    testing::Values(
        ReadCase{"alpha 42", true, "alpha", 42, ""}, ReadCase{"beta\n-7\nnext", true, "beta", -7, "\nnext"},
        ReadCase{"  \n\t plus +5", true, "plus", 5, ""},
        ReadCase{"max 2147483647", true, "max", 2147483647, ""},
        ReadCase{"min -2147483648", true, "min", -2147483647 - 1, ""},
        ReadCase{"digits 12abc", true, "digits", 12, "abc"},
        ReadCase{"abcdefghijklmnopqrst 1", true, "abcdefghijklmnopqrst", 1, ""},
        // Failures keep the value and leave what was not taken.
        ReadCase{"gamma xyz", false, "gamma", earlierValue, "xyz"},
        ReadCase{"over 2147483648 x", false, "over", earlierValue, " x"},
        ReadCase{"under -2147483649", false, "under", earlierValue, ""},
        ReadCase{"sign -", false, "sign", earlierValue, ""},
        ReadCase{"solo", false, "solo", earlierValue, ""}, ReadCase{"", false, "", earlierValue, ""},
        ReadCase{" \n \n", false, "", earlierValue, ""},
        // A word too long for a name is consumed whole and fails at once.
        ReadCase{"abcdefghijklmnopqrstu 5", false, "", earlierValue, " 5"},
        ReadCase{"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n7", false, "", earlierValue, "\n7"}),
    [](const testing::TestParamInfo<ReadCase>& param) {
      const std::string name = nameFromLabel(param.param.input);
      return !name.empty() ? name : *param.param.input == '\0' ? "nothing" : "white_space";
    });

// A NUL byte would end the name where it stands, making different words one name: a word that
// holds one is refused whole, wherever the NUL is, and fails at once.
TEST(PairInputFormNul, AWordHoldingANulIsRefused) {
  using namespace std::string_literals;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"inside", "a\0b 1\nnext"s},
      {"alone", "\0 1\nnext"s},
      {"at the end", "ab\0 1\nnext"s},
      {"as the 20th byte", "abcdefghijklmnopqrs\0 1\nnext"s},
      {"several", "a\0\0\0b 1\nnext"s}};
  for (const auto& [what, input] : cases) {
    std::istringstream in(input);
    Pair pair{};
    pair.setValue(earlierValue);
    capturedStdout([&] { in >> pair; });
    EXPECT_FALSE(in) << what;
    EXPECT_STREQ(pair.name.data(), "") << what;
    EXPECT_EQ(pair.value, earlierValue) << what;
    in.clear();
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), " 1\nnext") << what;
  }
}

TEST(PairInputFormTypeAhead, SecondPairOnTheLineIsReadWithoutWaiting) {
  std::istringstream in("x1 2 y3 4\n");
  Pair pair{};

  const std::string shown = capturedStdout([&] {
    in >> pair;
    EXPECT_STREQ(pair.name.data(), "x1");
    EXPECT_EQ(pair.value, 2);
    in >> pair;
  });

  EXPECT_TRUE(in);
  EXPECT_STREQ(pair.name.data(), "y3");
  EXPECT_EQ(pair.value, 4);
  EXPECT_EQ(shown, "oper vvodaoper vvoda");
}

TEST(PairInputFormFailure, FailedStreamStaysFailedForTheRecord) {
  std::istringstream in("gamma xyz\ndelta 5\n");
  Pair pair{};
  pair.setValue(earlierValue);

  const std::string shown = capturedStdout([&] {
    in >> pair;
    in >> pair;
  });

  EXPECT_FALSE(in);
  EXPECT_STREQ(pair.name.data(), "");
  EXPECT_EQ(pair.value, earlierValue);
  EXPECT_EQ(shown, "oper vvodaoper vvoda");
}

TEST(PairRecord, FreshPairIsEmptyNameAndZero) {
  const Pair pair{};
  EXPECT_STREQ(pair.name.data(), "");
  EXPECT_EQ(pair.value, 0);
}

TEST(PairRecord, SetNameKeepsAtMostTwentyCharacters) {
  Pair pair{};
  EXPECT_EQ(&pair.setName("abcdefghijklmnopqrstuvwxyz"), &pair);
  EXPECT_STREQ(pair.name.data(), "abcdefghijklmnopqrst");
  pair.setName("ab");
  EXPECT_STREQ(pair.name.data(), "ab");
}

TEST(PairOutputForm, WritesNameValueLineAndFlushes) {
  struct Case {
    const char* name;
    std::int32_t value;
    const char* line;
  };
  for (const Case& c :
       {Case{"alpha", 42, "alpha = 42\n"}, Case{"b", -5, "b = -5\n"},
        Case{"min", -2147483647 - 1, "min = -2147483648\n"},
        Case{"abcdefghijklmnopqrst", -2147483647 - 1, "abcdefghijklmnopqrst = -2147483648\n"}}) {
    FlushCountingBuffer buffer;
    std::ostream out(&buffer);
    Pair pair{};
    pair.setName(c.name);
    pair.setValue(c.value);

    EXPECT_EQ(&(out << pair), &out);
    EXPECT_EQ(buffer.str(), c.line);
    EXPECT_EQ(buffer.flushes, 1);
  }
}

// Every count of digits and both sides of each power of ten, signs, and the extremes: each
// written as the standard conversion writes it, and nothing past its end but what the room
// allows.
TEST(PairOutputForm, ValuesOfEveryLengthAreWrittenInDecimal) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int32_t>::max(),
                                      std::numeric_limits<std::int32_t>::min()};
  for (std::int64_t power = 1; power <= 1'000'000'000; power *= 10) {
    for (const std::int64_t near : {power - 1, power, power + 1, 2 * power, 5 * power - 3}) {
      values.push_back(near);
      values.push_back(-near);
    }
  }
  values.insert(values.end(), {123456789, 987654321, 1234567890, 2100000009, 42'000'000, -40'000'001});
  for (const std::int64_t wide : values) {
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
      continue;
    }
    const auto value = static_cast<std::int32_t>(wide);
    Pair pair{};
    pair.setName("v");
    pair.setValue(value);
    std::array<char, pairRoom> room{};
    char* const end = formatPair(room.data(), pair, compactEntry);
    ASSERT_LE(end, room.data() + room.size()) << value;
    EXPECT_EQ(std::string(room.data(), static_cast<std::size_t>(end - room.data())),
              "v=" + std::to_string(value) + " ")
        << value;
  }
}

// Each value is written as two groups of four digits looked up whole: k * 10001 puts every group
// in both halves, alone and after the one or two digits above 10^8, of either sign.
TEST(PairOutputForm, EveryGroupOfFourDigitsIsWrittenInEitherHalf) {
  Pair pair{};
  pair.setName("v");
  for (std::int32_t group = 0; group < 10'000; ++group) {
    for (const std::int32_t value : {group, group * 10'001, -group * 10'001, 1'000'000'000 + group * 10'001,
                                     -1'000'000'000 - group * 10'001}) {
      pair.setValue(value);
      std::array<char, pairRoom> room{};
      char* const end = formatPair(room.data(), pair, compactEntry);
      ASSERT_EQ(std::string(room.data(), static_cast<std::size_t>(end - room.data())),
                "v=" + std::to_string(value) + " ");
    }
  }
}

// The longest pair, a name of 20 characters and the value of most characters, in every shape the
// listings write it, fits the room their writers set aside for each pair.
TEST(PairOutputForm, TheLongestPairFitsItsRoomInEveryShape) {
  Pair pair{};
  pair.setName("abcdefghijklmnopqrst");
  pair.setValue(-2147483647 - 1);
  for (const PairShape& shape : {pairLine, listedPair, compactEntry}) {
    std::array<char, pairRoom> room{};
    char* const end = formatPair(room.data(), pair, shape);
    ASSERT_LE(end, room.data() + room.size());
    EXPECT_EQ(std::string(room.data(), static_cast<std::size_t>(end - room.data())),
              "abcdefghijklmnopqrst" + std::string(shape.between) + "-2147483648" + std::string(shape.after));
  }
}

#ifdef PAIRTABLE_WIDE_NAME_READ
// A name read in one piece together with the rest of its slot and the start of the next: for
// every length, and for a field with no terminator at all, only the characters before the first
// terminator are the name, whatever the bytes after it, the slot's padding, its value and the
// next slot hold.
TEST(PairOutputForm, ANameReadWithTheSlotAfterItIsOnlyTheName) {
  if (!wideNameReadAvailable()) {
    GTEST_SKIP() << "this processor has no AVX2 or no BMI1";
  }
  const std::string bytes =
      "\x01\x80\xff"
      "a~Z9_";
  for (const int filler : {0x01, 0x80, int{'x'}, 0x00}) {
    for (std::size_t length = 0; length <= maxNameLength + 1; ++length) {
      for (const std::int32_t value : {std::numeric_limits<std::int32_t>::min(), 0, 7, 123456789}) {
        std::array<Pair, 2> slots{};
        std::memset(static_cast<void*>(slots.data()), filler, sizeof slots);  // the padding as well
        std::string name;
        for (std::size_t i = 0; i < length && i < maxNameLength; ++i) {
          name += bytes[i % bytes.size()];
        }
        std::copy(name.begin(), name.end(), slots[0].name.begin());
        if (length <= maxNameLength) {
          slots[0].name[length] = '\0';
        }
        slots[0].value = value;
        for (const PairShape& shape : {listedPair, compactEntry}) {
          std::array<char, pairRoom> room{};
          char* const end = formatFollowedPair(room.data(), slots.data(), shape);
          ASSERT_LE(end, room.data() + room.size());
          EXPECT_EQ(std::string(room.data(), static_cast<std::size_t>(end - room.data())),
                    name + std::string(shape.between) + std::to_string(value) + std::string(shape.after))
              << "length " << length << ", filler " << filler;
        }
      }
    }
  }
}
#endif

// Input that ends in the middle of a word ends the stream as well as the word, so that whoever
// reads next knows the input had ended.
TEST(WordInput, EndingInsideAWordSetsEndOfFile) {
  std::istringstream in("  word");
  NameField field{};
  EXPECT_EQ(readWord(in, field), WordRead::taken);
  EXPECT_STREQ(field.data(), "word");
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());

  std::istringstream longer("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(readWord(longer, field), WordRead::refused);
  EXPECT_TRUE(longer.eof());
}

}  // namespace
