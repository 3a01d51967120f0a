// SPDX-License-Identifier: MIT
// The pure pieces of standard output on Windows: whether a write error means the reader has gone,
// the UTF-16 the console is given, and the CR LF of its files.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/output/output_error.h"
#include "console/windows/line_ends.h"
#include "console/windows/utf16_converter.h"
#include "support/case_name.h"

namespace {

struct GoneCase {
  const char* what;
  OutputError error;
  bool gone;
};

class ReaderGone : public testing::TestWithParam<GoneCase> {};

TEST_P(ReaderGone, IsTheErrorsOfAClosedReaderOnly) {
  const GoneCase& c = GetParam();
  EXPECT_EQ(readerHasGone(c.error), c.gone);
  EXPECT_EQ(errnoOf(c.error) == EPIPE, c.gone);
}

using Source = OutputError::Source;

INSTANTIATE_TEST_SUITE_P(
    EveryCode, ReaderGone,
    testing::Values(GoneCase{"posix epipe", {Source::errnoValue, EPIPE}, true},
                    GoneCase{"posix eio", {Source::errnoValue, EIO}, false},
                    GoneCase{"posix enospc", {Source::errnoValue, ENOSPC}, false},
                    GoneCase{"posix eagain", {Source::errnoValue, EAGAIN}, false},
                    GoneCase{"posix ebadf", {Source::errnoValue, EBADF}, false},
                    GoneCase{"windows broken pipe 109", {Source::windowsError, 109}, true},
                    GoneCase{"windows no data 232", {Source::windowsError, 232}, true},
                    GoneCase{"windows pipe not connected 233", {Source::windowsError, 233}, true},
                    // 32 is EPIPE's number, but to Windows a sharing violation
                    GoneCase{"windows sharing violation 32", {Source::windowsError, 32}, false},
                    GoneCase{"windows access denied 5", {Source::windowsError, 5}, false},
                    GoneCase{"windows invalid handle 6", {Source::windowsError, 6}, false},
                    GoneCase{"windows disk full 112", {Source::windowsError, 112}, false},
                    GoneCase{"windows bad pipe 230", {Source::windowsError, 230}, false},
                    GoneCase{"windows pipe busy 231", {Source::windowsError, 231}, false},
                    GoneCase{"windows write fault 29", {Source::windowsError, 29}, false},
                    GoneCase{"no error", {}, false}),
    CaseName{});

TEST(OutputErrorNames, KeepThePlatformsErrnoAndNameWindowsOnesAsInputOutput) {
  EXPECT_EQ(errnoOf({Source::errnoValue, ENOSPC}), ENOSPC);
  EXPECT_EQ(errnoOf({Source::windowsError, 112}), EIO);
}

// The UTF-16 of text, as given to the console in pieces cut at the places given.
std::u16string converted(const std::string& text, const std::vector<std::size_t>& cuts, bool finish = true) {
  Utf16Converter converter;
  std::u16string units;
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(text.size());
  for (const std::size_t end : ends) {
    std::vector<char16_t> room(Utf16Converter::unitsFor(end - from));
    const std::size_t got = converter.convert({text.data() + from, end - from}, room);
    units.append(room.data(), got);
    from = end;
  }
  if (finish) {
    std::vector<char16_t> last(1);
    units.append(last.data(), converter.finish(last));
  }
  return units;
}

struct ConversionCase {
  const char* what;
  std::string bytes;
  std::u16string units;
};

class Utf16Conversion : public testing::TestWithParam<ConversionCase> {};

// Whole, and cut at every place: a cut never changes what the console is given.
TEST_P(Utf16Conversion, IsTheSameWhereverThePiecesAreCut) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(converted(c.bytes, {}), c.units);
  for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
    EXPECT_EQ(converted(c.bytes, {cut}), c.units) << "cut after byte " << cut;
  }
  for (std::size_t cut = 1; cut + 1 < c.bytes.size(); ++cut) {
    EXPECT_EQ(converted(c.bytes, {cut, cut + 1}), c.units) << "one byte alone at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16Conversion,
    testing::Values(ConversionCase{"ascii", "name = 3\n", u"name = 3\n"},
                    ConversionCase{"two byte", "caf\xC3\xA9", u"caf\u00E9"},
                    ConversionCase{"three byte cjk", "\xE5\x90\x8D\xE5\x89\x8D", u"\u540D\u524D"},
                    ConversionCase{"four byte as a surrogate pair", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
                    ConversionCase{"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                    ConversionCase{"first code point of two units", "\xF0\x90\x80\x80", u"\U00010000"},
                    ConversionCase{"last code point of one unit", "\xEF\xBF\xBF", u"\uFFFF"},
                    ConversionCase{"the last high surrogate's first pair", "\xF4\x8F\xB0\x80", u"\U0010FC00"},
                    ConversionCase{"lone continuation", "a\x80z", u"a\uFFFDz"},
                    ConversionCase{"cut character before ascii", "\xE5\x90z", u"\uFFFDz"},
                    ConversionCase{"cut character at the very end", "ab\xF0\x9F\x98", u"ab\uFFFD"},
                    ConversionCase{"overlong two byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    ConversionCase{"overlong three byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                    ConversionCase{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    ConversionCase{"beyond the last code point", "\xF4\x90\x80\x80",
                                   u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    ConversionCase{"byte no character starts with", "\xFF\xFE", u"\uFFFD\uFFFD"},
                    ConversionCase{"two leads in a row", "\xC3\xC3\xA9", u"\uFFFD\u00E9"}),
    CaseName{});

// A character cut at a piece's end is not shown until its rest comes.
TEST(Utf16Conversion, HoldsACutCharacterBackUntilItsRest) {
  Utf16Converter converter;
  std::vector<char16_t> room(8);
  EXPECT_EQ(converter.convert({"x\xF0\x9F", 3}, room), 1U);
  EXPECT_TRUE(converter.waiting());
  ASSERT_EQ(converter.convert({"\x98\x80", 2}, room), 2U);
  EXPECT_EQ(std::u16string(room.data(), 2), u"\U0001F600");
  EXPECT_FALSE(converter.waiting());
  EXPECT_EQ(converter.finish(room), 0U);
}

// 250 names of CJK characters, in the pieces that standard output is written in: nothing lost
// or replaced at any piece's edge.
TEST(Utf16Conversion, KeepsEveryCharacterOfAListingWrittenInPieces) {
  std::string listing;
  std::u16string expected;
  for (int i = 0; i < 250; ++i) {
    listing += "\xE5\x90\x8D\xE5\x89\x8D = " + std::to_string(i) + "\n\n";
    expected += u"\u540D\u524D = ";
    for (const char digit : std::to_string(i)) {
      expected += static_cast<char16_t>(digit);
    }
    expected += u"\n\n";
  }
  for (const std::size_t piece : {1U, 7U, 2048U, 4096U}) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece; at < listing.size(); at += piece) {
      cuts.push_back(at);
    }
    EXPECT_EQ(converted(listing, cuts), expected) << "pieces of " << piece;
  }
}

// A character cut at the very end is one U+FFFD, and gone: what comes next starts afresh.
TEST(Utf16Conversion, EndsACutCharacterAtTheFinish) {
  Utf16Converter converter;
  std::vector<char16_t> room(8);
  EXPECT_EQ(converter.convert({"\xF0\x9F", 2}, room), 0U);
  ASSERT_EQ(converter.finish(room), 1U);
  EXPECT_EQ(room[0], Utf16Converter::replacement);
  EXPECT_FALSE(converter.waiting());
  ASSERT_EQ(converter.convert({"\x98z", 2}, room), 2U);
  EXPECT_EQ(std::u16string(room.data(), 2), u"\uFFFDz");
}

TEST(Utf16Conversion, RefusesRoomTooSmallForTheWorstCase) {
  Utf16Converter converter;
  std::vector<char16_t> room(2);
  EXPECT_EQ(converter.convert({"abc", 3}, room), 0U);
}

// The room the worst case needs, exactly: a piece after a cut character's start, whose first
// byte breaks it off (U+FFFD and the byte), then characters of four bytes cut at the end. One
// unit less is refused, and what was refused is converted in the room it asks for.
TEST(Utf16Conversion, TakesExactlyTheRoomItAsksFor) {
  const std::string piece = "z\xF0\x9F\x98\x80\xF0\x9F\x98";
  for (std::size_t length = 1; length <= piece.size(); ++length) {
    Utf16Converter refused;
    std::vector<char16_t> small(Utf16Converter::unitsFor(length) - 1);
    std::vector<char16_t> room(Utf16Converter::unitsFor(length));
    std::vector<char16_t> start(Utf16Converter::unitsFor(3));
    ASSERT_EQ(refused.convert({"\xF0\x9F\x98", 3}, start), 0U);
    EXPECT_EQ(refused.convert({piece.data(), length}, small), 0U) << "one unit short, " << length << " bytes";
    EXPECT_TRUE(refused.waiting()) << "a refused piece changes nothing";
    EXPECT_GT(refused.convert({piece.data(), length}, room), 0U) << length << " bytes";
  }
}

struct LineEndCase {
  const char* what;
  std::string bytes;
  std::string written;
};

class CrLfLineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(CrLfLineEnds, AreWhatATextFileOfWindowsHolds) {
  const LineEndCase& c = GetParam();
  std::string out(2 * c.bytes.size(), '\0');
  out.resize(withCrLf(c.bytes, out));
  EXPECT_EQ(out, c.written);
}

INSTANTIATE_TEST_SUITE_P(Texts, CrLfLineEnds,
                         testing::Values(LineEndCase{"none", "oper vvoda", "oper vvoda"},
                                         LineEndCase{"each line", "a = 1\n\n", "a = 1\r\n\r\n"},
                                         LineEndCase{"a cr already there", "x\r\n", "x\r\r\n"},
                                         LineEndCase{"only line ends", "\n\n\n", "\r\n\r\n\r\n"}),
                         CaseName{});

}  // namespace
