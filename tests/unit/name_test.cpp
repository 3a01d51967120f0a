// SPDX-License-Identifier: MIT
#include "pairs/name.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

using namespace std::string_literals;

struct ByteRange {
  unsigned first;
  unsigned last;
  bool mayHold;
  const char* what;
};

// Every byte, after a byte that begins no C1 control.
const std::vector<ByteRange> anyByte = {{0x00, 0x00, false, "NUL"},
                                        {0x01, 0x1F, false, "a C0 control"},
                                        {0x20, 0x7E, true, "printable ASCII"},
                                        {0x7F, 0x7F, false, "DEL"},
                                        {0x80, 0xFF, true, "a byte of UTF-8, Latin-1 or neither"}};

// Every byte after C2, the lead byte of U+0080 to U+00BF.
const std::vector<ByteRange> afterC2 = {{0x00, 0x1F, false, "a C0 control"},
                                        {0x20, 0x7E, true, "printable ASCII"},
                                        {0x7F, 0x7F, false, "DEL"},
                                        {0x80, 0x9F, false, "the tail of a C1 control"},
                                        {0xA0, 0xFF, true, "the tail of a printable character, or no tail"}};

void expectEveryByte(unsigned char previous, const std::vector<ByteRange>& ranges) {
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    const ByteRange* range = nullptr;
    for (const ByteRange& r : ranges) {
      if (byte >= r.first && byte <= r.last) {
        range = &r;
      }
    }
    ASSERT_NE(range, nullptr) << "no row for byte " << byte;
    EXPECT_EQ(nameMayHold(previous, static_cast<unsigned char>(byte)), range->mayHold)
        << "byte " << std::hex << byte << " (" << range->what << ") after " << unsigned{previous};
  }
}

TEST(NameBytes, NoControlCharacterWhateverComesBefore) {
  // At the start, after ASCII, after the lead byte of é, after a UTF-8 continuation byte, after
  // the lead of a three-byte character, after a Latin-1 byte.
  for (const unsigned previous : {0x00U, unsigned{'a'}, 0xC3U, 0x80U, 0xE2U, 0xE9U}) {
    expectEveryByte(static_cast<unsigned char>(previous), anyByte);
  }
}

TEST(NameBytes, NoC1ControlAfterItsLeadByte) { expectEveryByte(0xC2, afterC2); }

struct WordCase {
  const char* what;
  std::string input;
  WordRead read;
  const char* name;
  const char* rest;  // what the next read would see
};

class WordRefusal : public testing::TestWithParam<WordCase> {};

// A refused word is consumed whole, so the next read starts after it.
TEST_P(WordRefusal, TakesOrRefusesTheWholeWord) {
  const WordCase& c = GetParam();
  std::istringstream in(c.input);
  NameField field{};
  field.fill('x');
  EXPECT_EQ(readWord(in, field), c.read);
  EXPECT_STREQ(field.data(), c.name);
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Words, WordRefusal,
    testing::Values(
        WordCase{"a title set by an operating system command", "\x1B]0;PWNED\x07x 1\n", WordRead::refused, "",
                 " 1\n"},
        WordCase{"a screen cleared and coloured", "\x1B[2J\x1B[31mred 2", WordRead::refused, "", " 2"},
        WordCase{"a bell at the end", "ding\x07 3", WordRead::refused, "", " 3"},
        WordCase{"a control after leading blanks", " \t\x01x 4", WordRead::refused, "", " 4"},
        WordCase{"a del",
                 "a\x7F"
                 "b 5",
                 WordRead::refused, "", " 5"},
        WordCase{"a nul", "a\0b 6"s, WordRead::refused, "", " 6"},
        WordCase{"a c1 csi",
                 "\xC2\x9B"
                 "31mred 7",
                 WordRead::refused, "", " 7"},
        WordCase{"a c1 next line in the middle", "na\xC2\x85me 8", WordRead::refused, "", " 8"},
        WordCase{"a c1 control after a lone lead byte", "\xC2\xC2\x80 9", WordRead::refused, "", " 9"},
        WordCase{"a control beyond the 20th byte", "abcdefghijklmnopqrst\x1B 10", WordRead::refused, "",
                 " 10"},
        // Not controls: kept as they are.
        WordCase{"utf-8 text", "caf\xC3\xA9 11", WordRead::taken, "caf\xC3\xA9", " 11"},
        WordCase{"a no-break space",
                 "a\xC2\xA0"
                 "b 12",
                 WordRead::taken,
                 "a\xC2\xA0"
                 "b",
                 " 12"},
        WordCase{"a quotation mark ending in 9b", "\xE2\x80\x9Bq 13", WordRead::taken, "\xE2\x80\x9Bq",
                 " 13"},
        WordCase{"latin-1 bytes", "caf\xE9\x9B 14", WordRead::taken, "caf\xE9\x9B", " 14"},
        WordCase{"a lone c2 at the end of the word", "x\xC2 15", WordRead::taken, "x\xC2", " 15"},
        WordCase{"a vertical tab, a blank, ends the word", "x\x0By 16", WordRead::taken, "x", "\x0By 16"}),
    CaseName());

}  // namespace
