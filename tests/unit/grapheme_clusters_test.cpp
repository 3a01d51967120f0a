// SPDX-License-Identifier: MIT
// Grapheme clusters: every case of Unicode's own GraphemeBreakTest.txt (15.0, checked in, so
// that a newer unicode-data on the machine changes nothing here), read forward and backward,
// then the clusters a line editor meets most and the bytes that form no character.
#include "text/grapheme_clusters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "text/utf8.h"

namespace {

// Where the clusters end, read forward from the start.
std::vector<std::size_t> endsForward(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = nextClusterEnd(text, at);
    if (end <= at || end > text.size()) {
      ADD_FAILURE() << "no progress from " << at;
      break;
    }
    ends.push_back(end);
    at = end;
  }
  return ends;
}

// Where the clusters start, read backward from the end, in the text's order.
std::vector<std::size_t> startsBackward(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = text.size(); at > 0;) {
    const std::size_t start = previousClusterStart(text, at);
    if (start >= at) {
      ADD_FAILURE() << "no progress from " << at;
      break;
    }
    starts.insert(starts.begin(), start);
    at = start;
  }
  return starts;
}

// One line of the test file: its code points as UTF-8, and the byte offsets of its breaks.
struct BreakCase {
  std::string text;
  std::vector<std::size_t> breaks;  // 0 and the end among them
};

// "÷ 0020 × 0308 ÷ 0020 ÷" and so on: ÷ a break, × none, between code points in hexadecimal.
bool parseBreakCase(const std::string& line, BreakCase& parsed) {
  std::istringstream fields(line.substr(0, line.find('#')));
  std::string field;
  bool expectMark = true;
  while (fields >> field) {
    if (expectMark) {
      if (field == "\u00F7") {
        parsed.breaks.push_back(parsed.text.size());
      } else if (field != "\u00D7") {
        return false;
      }
    } else {
      std::size_t used = 0;
      const unsigned long point = std::stoul(field, &used, 16);
      if (used != field.size() || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return false;
      }
      const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(point));
      parsed.text.append(bytes.bytes.data(), bytes.length);
    }
    expectMark = !expectMark;
  }
  return !expectMark && !parsed.text.empty() && parsed.breaks.front() == 0 &&
         parsed.breaks.back() == parsed.text.size();
}

TEST(UnicodeGraphemeBreakTest, EveryCaseBreaksWhereUnicodeSaysForwardAndBackward) {
  std::ifstream file(PAIRTABLE_GRAPHEME_BREAK_TEST);
  ASSERT_TRUE(file) << "cannot read " << PAIRTABLE_GRAPHEME_BREAK_TEST;
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  EXPECT_EQ(line, "# GraphemeBreakTest-15.0.0.txt");
  std::size_t cases = 0;
  for (std::size_t number = 2; std::getline(file, line); ++number) {
    if (line.empty() || line.front() == '#') {
      continue;
    }
    BreakCase c;
    ASSERT_TRUE(parseBreakCase(line, c)) << "line " << number << ": " << line;
    ++cases;
    const std::vector<std::size_t> ends(c.breaks.begin() + 1, c.breaks.end());
    const std::vector<std::size_t> starts(c.breaks.begin(), c.breaks.end() - 1);
    EXPECT_EQ(endsForward(c.text), ends) << "line " << number << ": " << line;
    EXPECT_EQ(startsBackward(c.text), starts) << "line " << number << ": " << line;
  }
  EXPECT_GT(cases, 0U);
}

struct ClusterCase {
  const char* what;
  std::string text;
  std::vector<std::size_t> ends;  // of each cluster, in bytes
};

class GraphemeClusters : public testing::TestWithParam<ClusterCase> {};

TEST_P(GraphemeClusters, EndWhereAReaderSeesOneCharacterEnd) {
  const ClusterCase& c = GetParam();
  EXPECT_EQ(endsForward(c.text), c.ends);
  std::vector<std::size_t> starts{0};
  starts.insert(starts.end(), c.ends.begin(), c.ends.end() - 1);
  EXPECT_EQ(startsBackward(c.text), starts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GraphemeClusters,
    testing::Values(ClusterCase{"ascii", "ab", {1, 2}},
                    // man ZWJ woman ZWJ girl: one family
                    ClusterCase{"zwj family", "\U0001F468\u200D\U0001F469\u200D\U0001F467x", {18, 19}},
                    ClusterCase{"flag", "\U0001F1E9\U0001F1EA", {8}},
                    // Regional indicators pair from the first: three flags' worth, then one alone
                    ClusterCase{
                        "flags in a row", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE", {8, 16, 20}},
                    ClusterCase{"thumbs up with a skin tone", "\U0001F44D\U0001F3FDx", {8, 9}},
                    ClusterCase{"e and combining acute", "e\u0301t", {3, 4}},
                    ClusterCase{"accents on accents", "a\u0301\u0323\u0308b", {7, 8}},
                    ClusterCase{"hangul syllables", "\uD55C\uAE00", {3, 6}},
                    // HIEUH, A, NIEUN as jamo: one syllable, as the precomposed one is
                    ClusterCase{"hangul jamo", "\u1112\u1161\u11AB\u1100", {9, 12}},
                    ClusterCase{"cr lf", "a\r\nb", {1, 3, 4}}, ClusterCase{"lf cr", "\n\r", {1, 2}},
                    ClusterCase{"devanagari spacing mark", "\u0915\u093F", {6}},
                    ClusterCase{"arabic prepend",
                                "\u0600"
                                "1",
                                {3}},
                    ClusterCase{"zwj without an emoji before", "a\u200D\U0001F467", {4, 8}},
                    ClusterCase{"heart with vs16", "\u2764\uFE0F!", {6, 7}},
                    // Bytes that form no character stand alone, and end what comes before them.
                    ClusterCase{"a lone continuation after a mark", "e\u0301\x80", {3, 4}},
                    ClusterCase{"cut character",
                                "\xF0\x9F\x98"
                                "a",
                                {1, 2, 3, 4}},
                    ClusterCase{"invalid between indicators", "\U0001F1E9\xFF\U0001F1EA", {4, 5, 9}},
                    ClusterCase{"combining mark after an invalid byte", "\xC0\u0301", {1, 3}},
                    ClusterCase{"surrogate bytes", "\xED\xA0\x80", {1, 2, 3}}),
    CaseName{});

TEST(GraphemeClusters, StayInsideTheText) {
  EXPECT_EQ(nextClusterEnd("", 0), 0U);
  EXPECT_EQ(nextClusterEnd("ab", 2), 2U);
  EXPECT_EQ(nextClusterEnd("ab", 9), 2U);
  EXPECT_EQ(previousClusterStart("", 0), 0U);
  EXPECT_EQ(previousClusterStart("ab", 0), 0U);
  EXPECT_EQ(previousClusterStart("ab", 9), 1U);
}

// From a place inside a text, as a cursor stands: what lies before a cluster's start does not
// change where it ends, and a flag before the cursor is found whole.
TEST(GraphemeClusters, MoveFromTheMiddleOfAText) {
  const std::string flags = "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7";
  EXPECT_EQ(nextClusterEnd(flags, 8), 16U);
  EXPECT_EQ(previousClusterStart(flags, 16), 8U);
  EXPECT_EQ(previousClusterStart(flags, 8), 0U);
  const std::string family = "x\U0001F468\u200D\U0001F469\u200D\U0001F467";
  EXPECT_EQ(previousClusterStart(family, family.size()), 1U);
  EXPECT_EQ(nextClusterEnd(family, 1), family.size());
}

// Texts strung together from the pieces the rules treat apart, bytes that form no character
// among them, in runs longer than the test file's: backward reading finds the same clusters as
// forward reading, however far back its rules must look.
TEST(GraphemeClusters, AreTheSameReadForwardOrBackwardInAnyText) {
  const std::vector<std::string> pieces{
      "a",          "\r",     "\n",     "\x01",   "\u0301", "\u200D",   "\U0001F1E9", "\U0001F1EA",
      "\u0600",     "\u0903", "\u1100", "\u1161", "\u11A8", "\uAC00",   "\uAC01",     "\U0001F468",
      "\U0001F3FD", "\u2764", "\uFE0F", "\x80",   "\xC3",   "\xF0\x9F", "\xFF",       "\xED\xA0\x80"};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<std::size_t> length(1, 40);
  std::uniform_int_distribution<int> repeat(1, 3);
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);  // the same texts on every run
    std::string text;
    for (std::size_t count = length(random); count > 0; --count) {
      const std::string& piece = pieces.at(pick(random));
      for (int times = repeat(random) == 3 ? 9 : 1; times > 0; --times) {
        text += piece;
      }
    }
    const std::vector<std::size_t> ends = endsForward(text);
    std::vector<std::size_t> starts{0};
    starts.insert(starts.end(), ends.begin(), ends.end() - 1);
    ASSERT_EQ(startsBackward(text), starts) << "seed " << seed << ": " << testing::PrintToString(text);
  }
}

struct PropertyCase {
  const char* what;
  char32_t point;
  GraphemeBreak property;
};

class GraphemeBreakTable : public testing::TestWithParam<PropertyCase> {};

// The generated table at the edges of its runs and the values the rules treat apart.
TEST_P(GraphemeBreakTable, GivesTheProperty) {
  EXPECT_EQ(graphemeBreakOf(GetParam().point), GetParam().property);
}

INSTANTIATE_TEST_SUITE_P(
    Points, GraphemeBreakTable,
    testing::Values(PropertyCase{"nul", 0x0000, GraphemeBreak::control},
                    PropertyCase{"letter", 'a', GraphemeBreak::other},
                    PropertyCase{"cr", 0x000D, GraphemeBreak::cr},
                    PropertyCase{"lf", 0x000A, GraphemeBreak::lf},
                    PropertyCase{"combining acute", 0x0301, GraphemeBreak::extend},
                    PropertyCase{"zwj", 0x200D, GraphemeBreak::zwj},
                    PropertyCase{"first regional indicator", 0x1F1E6, GraphemeBreak::regionalIndicator},
                    PropertyCase{"last regional indicator", 0x1F1FF, GraphemeBreak::regionalIndicator},
                    PropertyCase{"copyright sign", 0x00A9, GraphemeBreak::extendedPictographic},
                    PropertyCase{"skin tone", 0x1F3FD, GraphemeBreak::extend},
                    PropertyCase{"hangul lv", 0xAC00, GraphemeBreak::lv},
                    PropertyCase{"hangul lvt", 0xAC01, GraphemeBreak::lvt},
                    PropertyCase{"last hangul syllable", 0xD7A3, GraphemeBreak::lvt},
                    PropertyCase{"after the syllables", 0xD7A4, GraphemeBreak::other},
                    PropertyCase{"last code point", 0x10FFFF, GraphemeBreak::other}),
    CaseName{});

}  // namespace
