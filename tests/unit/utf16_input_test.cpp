// SPDX-License-Identifier: MIT
#include "text/utf16_input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "support/case_name.h"
#include "text/byte_order_mark.h"

namespace {

using namespace std::string_literals;
using ByteOrder = Utf16Input::ByteOrder;

// Gives its bytes one at a time and shows none of them ahead, as C stdio's buffer under std::cin
// does: whoever reads through it cannot tell what more has come.
class ByteAtATime : public std::streambuf {
 public:
  // No get area is ever set up, so each peek goes to underflow() and each take to uflow(), and
  // in_avail() reports 0 through the default showmanyc().
  explicit ByteAtATime(std::string text) : bytes(std::move(text)) {}
  // Counts bytes consumed; a peek through underflow() does not move it.
  [[nodiscard]] std::size_t taken() const { return at; }
  // Leaves the position alone, so a source that has already reported its end gives the new bytes
  // on the next read.
  void append(const std::string& more) { bytes += more; }

 protected:
  // to_int_type keeps a 0xFF byte distinct from eof(); returning the plain char could end the text
  // early where char is signed, as in the row of two 0xFF bytes.
  int_type underflow() override {
    return at < bytes.size() ? traits_type::to_int_type(bytes[at]) : traits_type::eof();
  }
  // The inherited uflow() takes its byte by advancing the get area, and there is none here, so
  // this override moves the position itself. It stays put at the end, which keeps it within
  // bytes.size().
  int_type uflow() override {
    const int_type next = underflow();
    if (!traits_type::eq_int_type(next, traits_type::eof())) {
      ++at;
    }
    return next;
  }

 private:
  std::string bytes;
  std::size_t at = 0;
};

// Reads through istreambuf_iterator because formatted extraction would skip white space, and the
// rows compare spaces, CRs and NULs too.
std::string decoded(std::streambuf& source, ByteOrder order) {
  Utf16Input decoder(source, order);
  std::istream in(&decoder);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

struct DecodeCase {
  const char* what;
  // A std::string, not a C string, since UTF-16 text is full of NUL bytes; the rows use the s
  // suffix so that the literal's full length is kept.
  std::string bytes;
  ByteOrder order;
  std::string text;
};

class Utf16Decoding : public testing::TestWithParam<DecodeCase> {};

// Through a source that shows its bytes ahead (a file's buffer) and one that does not (stdio's).
TEST_P(Utf16Decoding, GivesTheTextAsUtf8) {
  const DecodeCase& c = GetParam();
  std::stringbuf buffered(c.bytes);
  EXPECT_EQ(decoded(buffered, c.order), c.text) << "read ahead";
  ByteAtATime unbuffered(c.bytes);
  EXPECT_EQ(decoded(unbuffered, c.order), c.text) << "a byte at a time";
}

// As UTF-16 this is D83D DE00: 0x3D shifted left by 10 is 0xF400, the low half adds 0x200, and
// 0x10000 on top gives 0x1F600. The little-endian rows hold it as 3D D8 00 DE.
const std::string grinning = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair
// Expected once for each unpaired surrogate or leftover odd byte, so a high surrogate followed by
// an odd byte gives two.
const std::string replacement = "\xEF\xBF\xBD";   // U+FFFD

// A code unit that fails to complete a pair is looked at afresh, not dropped: D83D D83D DE00 gives
// one replacement and then the whole pair. The long text is 300 times 8 bytes, 2400 in all.
// Literals are split after \0 where a digit follows, because "\01" would be one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16Decoding,
    testing::Values(
        DecodeCase{"ascii with a crlf",
                   "a\0 \0"
                   "1\0\r\0\n\0"s,
                   ByteOrder::littleEndian, "a 1\r\n"},
        DecodeCase{"two bytes of utf-8", "\xE9\0"s, ByteOrder::littleEndian, "\xC3\xA9"},
        DecodeCase{"three bytes of utf-8, a cr byte inside", "\x0D\x54"s, ByteOrder::littleEndian,
                   "\xE5\x90\x8D"},
        DecodeCase{"a ctrl-z byte inside", "\x1A\x4E"s, ByteOrder::littleEndian, "\xE4\xB8\x9A"},
        DecodeCase{"a surrogate pair", "\x3D\xD8\x00\xDE"s, ByteOrder::littleEndian, grinning},
        DecodeCase{"big-endian", "\x00q\xD8\x3D\xDE\x00\x54\x0D"s, ByteOrder::bigEndian,
                   "q" + grinning + "\xE5\x90\x8D"},
        DecodeCase{"nul", "\0\0x\0"s, ByteOrder::littleEndian, "\0x"s},
        DecodeCase{"the last code unit", "\xFF\xFF"s, ByteOrder::littleEndian, "\xEF\xBF\xBF"},
        DecodeCase{"the first and the last pair of the last high surrogate",
                   "\xFF\xDB\x00\xDC\xFF\xDB\xFF\xDF"s, ByteOrder::littleEndian,
                   "\xF4\x8F\xB0\x80\xF4\x8F\xBF\xBF"},
        DecodeCase{"the first pair", "\x00\xD8\x00\xDC"s, ByteOrder::littleEndian, "\xF0\x90\x80\x80"},
        DecodeCase{"a high surrogate before a letter", "\x3D\xD8x\0"s, ByteOrder::littleEndian,
                   replacement + "x"},
        DecodeCase{"a high surrogate before a pair", "\x3D\xD8\x3D\xD8\x00\xDE"s, ByteOrder::littleEndian,
                   replacement + grinning},
        DecodeCase{"a low surrogate alone", "\x00\xDEx\0"s, ByteOrder::littleEndian, replacement + "x"},
        DecodeCase{"a high surrogate at the end", "x\0\x3D\xD8"s, ByteOrder::littleEndian, "x" + replacement},
        DecodeCase{"an odd byte at the end", "x\0y"s, ByteOrder::littleEndian, "x" + replacement},
        DecodeCase{"a high surrogate and an odd byte", "\x3D\xD8y"s, ByteOrder::littleEndian,
                   replacement + replacement},
        // More than the decoder holds at once: pairs and three-byte characters cross its edges.
        DecodeCase{"a long text", repeated("\x3D\xD8\x00\xDE\x0D\x54x\0"s, 300), ByteOrder::littleEndian,
                   repeated(grinning + "\xE5\x90\x8Dx", 300)},
        DecodeCase{"nothing", "", ByteOrder::littleEndian, ""}),
    CaseName());

// A line from a pipe is read once it has come: the decoder takes no byte beyond the line's end
// from a source that cannot say whether more has come.
TEST(Utf16Decoding, TakesNoMoreThanTheReadNeeds) {
  ByteAtATime source("a\0\n\0b\0"s);
  Utf16Input decoder(source, ByteOrder::littleEndian);
  std::istream in(&decoder);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "a");
  // Two code units, the letter and the newline, at two bytes each. The two bytes of "b" must still
  // be in the source; waiting for them on a pipe would hold back a line that is already complete.
  EXPECT_EQ(source.taken(), 4U);
}

// The end of the source ends one read only: what comes after it is read by the next.
TEST(Utf16Decoding, ReadsOnAfterAnEnd) {
  ByteAtATime source("x\0"s);
  Utf16Input decoder(source, ByteOrder::littleEndian);
  std::istream in(&decoder);
  std::string word;
  // The word runs into the end of the source, which sets eofbit but not failbit, so this read
  // succeeds. The next fails because the stream is no longer good.
  EXPECT_TRUE(in >> word);
  EXPECT_FALSE(in >> word);
  source.append("y\0"s);
  // Drops the stream's own eofbit and failbit, without which the next extraction would fail before
  // asking the decoder. The decoder must not remember the end either.
  in.clear();
  EXPECT_TRUE(in >> word);
  EXPECT_EQ(word, "y");
}

struct MarkCase {
  const char* what;
  std::string start;
  TextEncoding encoding;
  std::string rest;  // what a read takes next
};

class ByteOrderMark : public testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMark, IsTakenWholeOrLeftWhole) {
  const MarkCase& c = GetParam();
  std::istringstream in(c.start);
  EXPECT_EQ(takeByteOrderMark(in), c.encoding);
  EXPECT_FALSE(in.fail());
  // Only an empty start may leave eofbit set; looking for a mark in a short but non-empty input
  // must not.
  EXPECT_EQ(in.eof(), c.start.empty());
  // Reads the buffer directly, so bytes missing after a partial match, or a mark left in place,
  // show up here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.rest);
}

// Partial marks have to be given back in full: EF BB before "5" returns both bytes, so looking one
// byte ahead is not enough. The literals are split because a hex escape takes in every hex digit
// that follows, and "\xEF5" would be a single escape.
INSTANTIATE_TEST_SUITE_P(Starts, ByteOrderMark,
                         testing::Values(MarkCase{"utf-8",
                                                  "\xEF\xBB\xBF"
                                                  "2\n",
                                                  TextEncoding::utf8, "2\n"},
                                         MarkCase{"utf-16 little-endian",
                                                  "\xFF\xFE"
                                                  "2\0"s,
                                                  TextEncoding::utf16LittleEndian, "2\0"s},
                                         MarkCase{"utf-16 big-endian",
                                                  "\xFE\xFF\0"
                                                  "2"s,
                                                  TextEncoding::utf16BigEndian,
                                                  "\0"
                                                  "2"s},
                                         MarkCase{"none", "2\n", TextEncoding::utf8, "2\n"},
                                         MarkCase{"the first byte of the utf-8 mark",
                                                  "\xEF"
                                                  "5\n",
                                                  TextEncoding::utf8,
                                                  "\xEF"
                                                  "5\n"},
                                         MarkCase{"two bytes of the utf-8 mark",
                                                  "\xEF\xBB"
                                                  "5\n",
                                                  TextEncoding::utf8,
                                                  "\xEF\xBB"
                                                  "5\n"},
                                         MarkCase{"the first byte of a utf-16 mark",
                                                  "\xFF"
                                                  "5\n",
                                                  TextEncoding::utf8,
                                                  "\xFF"
                                                  "5\n"},
                                         MarkCase{"a big-endian mark after a stray byte", "\xFE\xFE\xFF",
                                                  TextEncoding::utf8, "\xFE\xFE\xFF"},
                                         MarkCase{"the end of input", "", TextEncoding::utf8, ""}),
                         CaseName());

}  // namespace
