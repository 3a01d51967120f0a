// SPDX-License-Identifier: MIT
#include "pairs/name_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pairs/pair_array.h"
#include "support/capture.h"
#include "support/case_name.h"

namespace {

// A table of names and the texts looked up in it. Names may repeat: the scan must give the
// first slot in order whose name is equal.
struct LookupCase {
  std::string what;
  std::vector<std::string> names;
  std::vector<std::string> lookups;
};

std::optional<std::size_t> modelFind(const std::vector<std::string>& names, const std::string& wanted) {
  if (wanted.size() > maxNameLength) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == wanted) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<Pair> slotsOf(const std::vector<std::string>& names) {
  std::vector<Pair> slots(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    slots[i].setName(names[i].c_str());
  }
  return slots;
}

constexpr std::string_view letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const std::string stem = "abcdefghijklmnopqrstuvwxyz";

// number written in `length` letters.
std::string lettered(std::size_t number, std::size_t length) {
  std::string text(length, letters[0]);
  for (std::size_t d = length; d-- > 0; number /= letters.size()) {
    text[d] = letters[number % letters.size()];
  }
  return text;
}

// Every name shares its first `shared` bytes; what follows is 1 to 3 letters long, or less
// when the name's room ends. Looked up: every name, and names that share as much but are not
// there, one byte shorter or longer than a name of the table, or longer than any name.
LookupCase sharingPrefix(std::size_t shared) {
  const std::string prefix = stem.substr(0, shared);
  const std::size_t room = maxNameLength - shared;
  LookupCase result{"names sharing " + std::to_string(shared) + " bytes", {}, {}};
  std::set<std::string> seen;
  for (std::size_t i = 0; result.names.size() < 300 && i < 3000; ++i) {
    const std::string name = prefix + lettered(i, 1 + i % std::min<std::size_t>(room, 3));
    if (seen.insert(name).second) {
      result.names.push_back(name);
    }
  }
  result.lookups = result.names;
  const std::string& last = result.names.back();
  result.lookups.insert(result.lookups.end(),
                        {prefix, prefix + "!", prefix + "!!", last.substr(0, last.size() - 1), last + "0",
                         (prefix + "!!!!!!!!!!!!!!!!!!!!").substr(0, maxNameLength),
                         prefix + std::string(maxNameLength + 1 - shared, '0')});
  return result;
}

// Names of one length that differ in their last byte only, high bytes among them.
LookupCase differingInTheLastByte(std::size_t length) {
  const std::string front = stem.substr(0, length - 1);
  LookupCase result{"names of " + std::to_string(length) + " bytes differing in the last", {}, {}};
  for (int byte = 0x21; byte <= 0xff; byte += 2) {
    result.names.push_back(front + static_cast<char>(byte));
  }
  result.lookups = result.names;
  result.lookups.insert(result.lookups.end(), {front, front + "\"", front + "\xfe", front + "!!"});
  return result;
}

// The 20-byte name looked for, and names that differ from it in one of the three 8-byte words
// a name is compared in, and in no other: bytes 0-7 (word 0), 16-19 (word 1's overlap with
// nothing but word 2, so word 2 alone) or 8-11 (word 1 alone).
const std::string wanted = "wanted-name-is-here!";

std::string differingIn(std::size_t word, std::size_t number) {
  std::string name = wanted;
  switch (word) {
    case 0:
      name.replace(0, 8, lettered(number, 8));
      break;
    case 1:
      name.replace(8, 4, lettered(number, 4));
      break;
    default:
      name.replace(16, 4, lettered(number, 4));
      break;
  }
  return name;
}

// A table of size slots in which the first, middle and last differ from the wanted name in word
// `sampled` and every other in word `rest` (the kinds mixed when rest is 3), and the wanted name
// stands at each of `at`.
LookupCase differingInOneWord(std::string what, std::size_t size, std::size_t sampled, std::size_t rest,
                              const std::vector<std::size_t>& at) {
  LookupCase result{std::move(what), {}, {}};
  for (std::size_t i = 0; i < size; ++i) {
    const bool sample = i == 0 || i == size / 2 || i + 1 == size;
    result.names.push_back(differingIn(sample ? sampled : rest == 3 ? i % 3 : rest, i));
  }
  for (const std::size_t slot : at) {
    result.names[slot] = wanted;
  }
  result.lookups = {wanted,
                    differingIn(0, size),
                    differingIn(1, size),
                    differingIn(2, size),
                    result.names[size / 3],
                    wanted.substr(0, maxNameLength - 1)};
  return result;
}

// 120 slots that defeat every word, so that the scan compares whole names from there on, then
// names that differ from the wanted one in the two bytes from `at` alone, the wanted name among
// them.
LookupCase afterTheWordsAreGivenUp(std::size_t at) {
  LookupCase result{"words given up, then names differing in bytes " + std::to_string(at) + " and " +
                        std::to_string(at + 1),
                    {},
                    {}};
  for (std::size_t i = 0; i < 120; ++i) {
    result.names.push_back(differingIn(i % 3, i));
  }
  for (std::size_t i = 0; result.names.size() < 1200; ++i) {
    std::string name = wanted;
    name.replace(at, 2, lettered(i, 2));
    if (name != wanted) {
      result.names.push_back(name);
    }
    if (result.names.size() == 1101) {
      result.names.push_back(wanted);
    }
  }
  std::string absent = wanted;
  absent.replace(at, 2, "!!");
  result.lookups = {wanted, absent, result.names[700]};
  return result;
}

std::vector<LookupCase> lookupCases() {
  std::vector<LookupCase> cases;
  for (std::size_t shared = 0; shared < maxNameLength; ++shared) {
    cases.push_back(sharingPrefix(shared));
  }
  for (std::size_t length = 1; length <= maxNameLength; ++length) {
    cases.push_back(differingInTheLastByte(length));
  }
  for (const std::size_t at : {0U, 3U, 6U, 11U, 14U, 18U}) {
    cases.push_back(afterTheWordsAreGivenUp(at));
  }
  // Where the slots that pass the chosen word are few, many, or every one: the wanted name first,
  // early, after many passing slots, last, and twice.
  const std::vector<std::size_t> everywhere = {1999, 1200, 700, 150, 9, 1};
  for (std::size_t sampled = 0; sampled < 3; ++sampled) {
    for (std::size_t rest = 0; rest < 4; ++rest) {
      const std::string kinds =
          "samples differ in word " + std::to_string(sampled) + ", the rest in " +
          (rest == 3 ? std::string("all three by turns") : "word " + std::to_string(rest));
      for (const std::vector<std::size_t>& at :
           {std::vector<std::size_t>{0}, std::vector<std::size_t>{5}, std::vector<std::size_t>{1500},
            std::vector<std::size_t>{1999}, std::vector<std::size_t>{}, everywhere}) {
        std::string where = at.empty() ? "nowhere" : "at " + std::to_string(at.back());
        if (at.size() > 1) {
          where += " and after";
        }
        cases.push_back(differingInOneWord(kinds + ", wanted " + where, 2000, sampled, rest, at));
      }
    }
  }
  return cases;
}

class NameScan : public testing::TestWithParam<LookupCase> {};

TEST_P(NameScan, FindsTheFirstEqualNameAsAPlainSearchDoes) {
  const LookupCase& lookup = GetParam();
  const std::vector<Pair> slots = slotsOf(lookup.names);
  for (const std::string& text : lookup.lookups) {
    const Pair* const found = findName(slots, text.c_str());
    const std::optional<std::size_t> expected = modelFind(lookup.names, text);
    if (expected) {
      EXPECT_EQ(found, &slots[*expected]) << '"' << text << "\" at " << *expected;
    } else {
      EXPECT_EQ(found, nullptr) << '"' << text << "\" is not there, found at " << (found - slots.data());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, NameScan, testing::ValuesIn(lookupCases()), CaseName{});

// However soon the scan gives the chosen word up, the slot just after it is still looked at: the
// wanted name at each of the first slots of a table where every word passes many slots.
TEST(NameScanFallback, TheWantedNameAtEachEarlySlotIsFound) {
  for (std::size_t at = 0; at < 200; ++at) {
    const LookupCase lookup = differingInOneWord("mixed", 400, 3, 3, {at});
    const std::vector<Pair> slots = slotsOf(lookup.names);
    EXPECT_EQ(findName(slots, wanted.c_str()), &slots[at]) << "wanted at " << at;
  }
}

TEST(NameScanEmpty, AnEmptyTableHoldsNoName) {
  EXPECT_EQ(findName({}, ""), nullptr);
  EXPECT_EQ(findName({}, "a"), nullptr);
}

// The table's own lookups share the scan: a table of names that share 16 bytes, filled and then
// asked for every name, and replaced in its slot by insert.
TEST(NameScanInTable, EveryLookupOfATableFindsTheSlotOfTheName) {
  const LookupCase lookup = sharingPrefix(16);
  PairArray* table = nullptr;
  capturedStdout([&] { table = new PairArray(static_cast<std::int32_t>(lookup.names.size())); });
  for (std::size_t i = 0; i < lookup.names.size(); ++i) {
    ASSERT_EQ(table->insert(lookup.names[i].c_str(), static_cast<std::int32_t>(i)), PairArray::pairAppended);
  }
  for (std::size_t i = 0; i < lookup.names.size(); ++i) {
    const char* const name = lookup.names[i].c_str();
    std::int32_t value = -1;
    EXPECT_TRUE(table->get(name, value)) << name;
    EXPECT_EQ(value, static_cast<std::int32_t>(i)) << name;
    EXPECT_EQ(table->valueByName(name), static_cast<std::int32_t>(i)) << name;
    EXPECT_EQ(table->insert(name, -static_cast<std::int32_t>(i)), PairArray::valueReplaced) << name;
    EXPECT_EQ(table->pairs()[i].value, -static_cast<std::int32_t>(i)) << name;
  }
  EXPECT_EQ(table->getCount(), static_cast<std::int32_t>(lookup.names.size()));
  capturedStdout([&] { delete table; });  // NOLINT(cppcoreguidelines-owning-memory)
}

}  // namespace
