// SPDX-License-Identifier: MIT
#include "text/character_width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "console/input/key_codes.h"
#include "support/case_name.h"

namespace {

// Checks characterWidth in two ways. A table of chosen code points fixes the widths that matter by
// hand, and a sweep on GNU systems then compares each printable code point with wcwidth under a
// UTF-8 locale. The sweep tolerates a mismatch only inside the ranges of the deliberate list, and
// fails as well when a listed range no longer holds a mismatch, so the list can't outlive its
// reason.
struct WidthCase {
  const char* what;
  char32_t point;
  int columns;
};

class CharacterWidths : public testing::TestWithParam<WidthCase> {};

TEST_P(CharacterWidths, AreTheColumnsATerminalGivesThem) {
  EXPECT_EQ(characterWidth(GetParam().point), GetParam().columns);
}

// Neighbours on either side of a rule stand together: 0x115F takes 2 columns and 0x1160 takes 0,
// so a Hangul consonant with its vowel fills 2 + 0 = 2.
INSTANTIATE_TEST_SUITE_P(
    Points, CharacterWidths,
    testing::Values(
        WidthCase{"ascii letter", U'a', 1}, WidthCase{"latin small e acute", 0xE9, 1},
        WidthCase{"first hangul leading consonant", 0x1100, 2},
        WidthCase{"last hangul leading consonant", 0x115F, 2},
        WidthCase{"hangul vowel that joins it", 0x1160, 0}, WidthCase{"first cjk ideograph", 0x4E00, 2},
        WidthCase{"last cjk ideograph", 0x9FFF, 2},
        WidthCase{"unassigned point of the ideograph plane", 0x2FFF0, 2},
        WidthCase{"last emoticon", 0x1F64F, 2}, WidthCase{"first transport symbol rocket", 0x1F680, 2},
        WidthCase{"melting face", 0x1FAE0, 2}, WidthCase{"check mark button", 0x2705, 2},
        WidthCase{"high voltage", 0x26A1, 2}, WidthCase{"watch", 0x231A, 2},
        WidthCase{"thermometer shown as text", 0x1F321, 1}, WidthCase{"eye shown as text", 0x1F441, 1},
        WidthCase{"candle shown as text", 0x1F56F, 1}, WidthCase{"combining acute accent", 0x301, 0},
        WidthCase{"variation selector 16", 0xFE0F, 0}, WidthCase{"zero width joiner", 0x200D, 0},
        WidthCase{"enclosing keycap", 0x20E3, 0}, WidthCase{"soft hyphen", 0xAD, 1},
        WidthCase{"arabic number sign", 0x600, 1}, WidthCase{"lone regional indicator", 0x1F1E6, 1},
        WidthCase{"fullwidth a", 0xFF41, 2}, WidthCase{"halfwidth katakana", 0xFF76, 1},
        WidthCase{"last code point", key::lastCodePoint, 1}),
    CaseName());

#ifdef __GLIBC__
// Where this table and the C library part, on purpose: the Unicode data's own width there.
struct Difference {
  // Both ends belong to the range.
  char32_t first;
  char32_t last;
  const char* why;
};
const std::vector<Difference> deliberate{
    {0x3248, 0x324F, "circled numbers on black squares: ambiguous, so narrow outside East Asian fonts"},
    {0x4DC0, 0x4DFF, "Yijing hexagram symbols: neutral width"},
};

bool isDeliberate(char32_t point) {
  return std::ranges::any_of(deliberate,
                             [point](const Difference& d) { return point >= d.first && point <= d.last; });
}

#endif

TEST(CharacterWidthTable, AgreesWithTheCLibraryForEveryPrintableCodePoint) {
#ifdef __GLIBC__
  // Copied, because a later setlocale call may overwrite the string that the pointer leads to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth answers by the current LC_CTYPE; a failed call changes nothing, so skipping here needs
  // no restoring.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "no C.UTF-8 locale";
  }
  std::vector<std::string> disagreements;
  // One flag per range: a single point that differs keeps the whole entry.
  std::vector<bool> differenceSeen(deliberate.size(), false);
  for (char32_t point = 0; point <= key::lastCodePoint; ++point) {
    const int theirs = ::wcwidth(static_cast<wchar_t>(point));
    if (!key::isPrintable(static_cast<int>(point)) || theirs < 0) {
      continue;  // never in a line, or unassigned to the C library
    }
    const int ours = characterWidth(point);
    if (ours == theirs) {
      continue;
    }
    if (isDeliberate(point)) {
      for (std::size_t i = 0; i < deliberate.size(); ++i) {
        differenceSeen[i] =
            differenceSeen[i] || (point >= deliberate[i].first && point <= deliberate[i].last);
      }
    } else if (disagreements.size() < 20) {
      // Capped at 20, so that one wrong run can't flood the report. The point is printed in
      // decimal: 0x301 appears as 769.
      disagreements.push_back(std::to_string(point) + ": ours " + std::to_string(ours) +
                              ", the C library's " + std::to_string(theirs));
    }
  }
  // The locale belongs to the whole process, so later tests would inherit the change.
  std::setlocale(LC_CTYPE, before.c_str());
  EXPECT_EQ(disagreements, std::vector<std::string>{});
  for (std::size_t i = 0; i < deliberate.size(); ++i) {
    EXPECT_TRUE(differenceSeen[i]) << deliberate[i].why << ": the C library agrees now; take it off the list";
  }
#else
  GTEST_SKIP() << "compared with the GNU C library's widths only";
#endif
}

}  // namespace
