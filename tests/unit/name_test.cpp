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

// Checks what a name may hold at three levels: a single byte through nameMayHoldByte, a whole word
// through nameMayBe, and a word taken from a stream through readWord. Two loops first go through
// all byte values and then all characters from U+0080 up, against rules spelled out in the tests
// themselves. The case tables after them add what those loops cannot produce, such as malformed
// sequences, and then what readWord leaves in the field and in the stream. The cases share no
// state, so their order does not matter.
struct ByteRange {
  unsigned first;
  unsigned last;
  bool mayHold;
  const char* what;
};

TEST(NameBytes, NoC0ControlNorDel) {
  // Both ends of a row are inclusive, and the rows cover 00 to FF without gap or overlap. The last
  // row expects true even for 80 to 9F, because a byte judged alone has no neighbours to tell
  // whether it belongs to a character: 9B passes here, yet nameMayBe must refuse the word "a", 9B,
  // "2Jb".
  const std::vector<ByteRange> ranges = {{0x00, 0x00, false, "NUL"},
                                         {0x01, 0x1F, false, "a C0 control"},
                                         {0x20, 0x7E, true, "printable ASCII"},
                                         {0x7F, 0x7F, false, "DEL"},
                                         {0x80, 0xFF, true, "a byte of UTF-8, Latin-1 or neither"}};
  // The counter is wider than a byte on purpose: an unsigned char would wrap from FF to 0 and the
  // loop would never end.
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    const ByteRange* range = nullptr;
    for (const ByteRange& r : ranges) {
      if (byte >= r.first && byte <= r.last) {
        range = &r;
      }
    }
    // An assertion rather than an expectation, since the next check dereferences range.
    ASSERT_NE(range, nullptr) << "no row for byte " << byte;
    EXPECT_EQ(nameMayHoldByte(static_cast<unsigned char>(byte)), range->mayHold)
        << "byte " << std::hex << byte << " (" << range->what << ")";
  }
}

// Every character from U+0080 to U+10FFFF in UTF-8, alone and between letters: only the C1
// controls and the direction controls are refused.
TEST(NameCharacters, OnlyC1AndDirectionControlsAreRefused) {
  // Holds only for c from 0x80 up, as there is no one-byte branch; the loop below starts there.
  // U+009B gives C0 | 2 = C2 and 80 | 1B = 9B.
  const auto encode = [](char32_t c) {
    std::string bytes;
    if (c < 0x800) {
      bytes = {static_cast<char>(0xC0 | (c >> 6U)), static_cast<char>(0x80 | (c & 0x3FU))};
    } else if (c < 0x10000) {
      // U+202E gives E0 | 2 = E2, then 80 | 0 = 80, then 80 | 2E = AE, the same bytes as the
      // right-to-left override in the tables below.
      bytes = {static_cast<char>(0xE0 | (c >> 12U)), static_cast<char>(0x80 | ((c >> 6U) & 0x3FU)),
               static_cast<char>(0x80 | (c & 0x3FU))};
    } else {
      // U+10FFFF gives F4 8F BF BF, the largest code point in the table below.
      bytes = {static_cast<char>(0xF0 | (c >> 18U)), static_cast<char>(0x80 | ((c >> 12U) & 0x3FU)),
               static_cast<char>(0x80 | ((c >> 6U) & 0x3FU)), static_cast<char>(0x80 | (c & 0x3FU))};
    }
    return bytes;
  };
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    // Surrogates have no valid UTF-8 form, so the rule for characters does not apply to them;
    // their bytes are tried by hand in the cases below.
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    // The first range needs no lower bound because c starts at 0x80. The other two are the
    // embeddings and overrides with their pop, and the isolates with theirs. Close neighbours such
    // as U+200F and U+206A must pass.
    const bool refused = (c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    // Stops at the first wrong character, where an expectation could report over a million of
    // them.
    ASSERT_EQ(nameMayBe(encode(c)), !refused) << "U+" << std::hex << unsigned{c};
    ASSERT_EQ(nameMayBe("a" + encode(c) + "b"), !refused)
        << "U+" << std::hex << unsigned{c} << " between letters";
  }
}

struct BytesCase {
  const char* what;
  std::string word;
  bool mayBe;
};

// Words given byte by byte, to pin down where a character starts and ends. In C2 C2 80 the first
// C2 is stray and kept, but C2 80 is U+0080, so the word is refused. In E2 80 9B the 9B belongs to
// a valid character and passes, while in C0 9B it stands alone, since C0 starts no valid
// character, and is refused.
class NameBytesWord : public testing::TestWithParam<BytesCase> {};

TEST_P(NameBytesWord, RefusesWhatATerminalWouldObey) {
  EXPECT_EQ(nameMayBe(GetParam().word), GetParam().mayBe);
}

// Bytes 80 to 9F outside a valid character are what an 8-bit terminal obeys; other stray bytes are
// kept. The direction controls are written as escapes, which is what the lint's warning is about.
// NOLINTBEGIN(misc-misleading-bidirectional)
INSTANTIATE_TEST_SUITE_P(
    Words, NameBytesWord,
    testing::Values(BytesCase{"a raw csi",
                              "a\x9B"
                              "2Jb",
                              false},
                    BytesCase{"a raw next line at the end", "m\x85", false},
                    BytesCase{"an overlong csi", "c\xC0\x9B", false},
                    BytesCase{"an overlong slash", "\xC0\xAF", true},
                    BytesCase{"an overlong three-byte form", "\xE0\x80\xAF", false},
                    BytesCase{"an encoded high surrogate", "d\xED\xA0\x80", false},
                    BytesCase{"an encoded low surrogate with no byte below a0", "\xED\xB0\xB0", true},
                    BytesCase{"a code point past 10ffff", "e\xF4\x90\x80\x80", false},
                    BytesCase{"a four-byte form too large by its lead", "\xF5\xA0\xA0\xA0", true},
                    BytesCase{"a cut euro sign", "f\xE2\x82", false},
                    BytesCase{"a cut euro sign before a letter", "\xE2\x82x", false},
                    BytesCase{"a lone continuation byte", "\x80", false},
                    BytesCase{"latin-1 e acute and a raw csi", "caf\xE9\x9B", false},
                    BytesCase{"latin-1 text", "caf\xE9", true}, BytesCase{"a lone c2", "x\xC2", true},
                    BytesCase{"a lone lead byte before a c1 control", "\xC2\xC2\x80", false},
                    BytesCase{"a quotation mark ending in 9b", "\xE2\x80\x9Bq", true},
                    BytesCase{"the largest code point", "\xF4\x8F\xBF\xBF", true},
                    BytesCase{"a right-to-left override", "g\xE2\x80\xAEh", false},
                    BytesCase{"a left-to-right embedding", "\xE2\x80\xAA", false},
                    BytesCase{"a pop directional formatting", "\xE2\x80\xAC", false},
                    BytesCase{"a left-to-right isolate", "i\xE2\x81\xA6j", false},
                    BytesCase{"a pop directional isolate", "\xE2\x81\xA9", false},
                    BytesCase{"a right-to-left mark, which reorders nothing by itself", "\xE2\x80\x8F", true},
                    BytesCase{"a zero width joiner in an emoji",
                              "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", true},
                    BytesCase{"a zero width non-joiner", "\xD9\x85\xE2\x80\x8C\xD9\x8A", true},
                    BytesCase{"the character after the isolates", "\xE2\x81\xAA", true},
                    BytesCase{"the empty word", "", true}),
    CaseName());
// NOLINTEND(misc-misleading-bidirectional)

struct WordCase {
  const char* what;
  // A std::string, not a char pointer, so that the case with a NUL inside the word keeps the bytes
  // after it.
  std::string input;
  WordRead read;
  // Empty for a refused word: with 20 letters and then an escape byte, not even the letters before
  // it may be left in the field.
  const char* name;
  // Begins with the blank that ended the word, which readWord leaves in the stream.
  const char* rest;  // what the next read would see
};

class WordRefusal : public testing::TestWithParam<WordCase> {};

// A refused word is consumed whole, so the next read starts after it.
TEST_P(WordRefusal, TakesOrRefusesTheWholeWord) {
  const WordCase& c = GetParam();
  std::istringstream in(c.input);
  NameField field{};
  // Filled with a visible character and no terminator, so the empty name expected after a refusal,
  // and the end of a taken one, must have been written by readWord.
  field.fill('x');
  EXPECT_EQ(readWord(in, field), c.read);
  EXPECT_STREQ(field.data(), c.name);
  // A refusal is told by the return value alone; the stream stays usable without a call to
  // clear().
  EXPECT_FALSE(in.fail());
  // Reads the buffer directly, so blanks count: after "ding", 07, " 3" the rest must be " 3". An
  // istream_iterator would skip the blank and hide whether it had been consumed.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.rest);
}

// NOLINTBEGIN(misc-misleading-bidirectional): escapes of the direction controls tested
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
        WordCase{"latin-1 bytes", "caf\xE9 14", WordRead::taken, "caf\xE9", " 14"},
        WordCase{"a lone c2 at the end of the word", "x\xC2 15", WordRead::taken, "x\xC2", " 15"},
        WordCase{"a vertical tab, a blank, ends the word", "x\x0By 16", WordRead::taken, "x", "\x0By 16"},
        WordCase{"a raw csi",
                 "a\x9B"
                 "2Jb 17",
                 WordRead::refused, "", " 17"},
        WordCase{"a right-to-left override", "g\xE2\x80\xAEh 18", WordRead::refused, "", " 18"},
        WordCase{"a raw csi beyond the 20th byte", "abcdefghijklmnopqrst\x9B 19", WordRead::refused, "",
                 " 19"}),
    CaseName());
// NOLINTEND(misc-misleading-bidirectional)

}  // namespace
