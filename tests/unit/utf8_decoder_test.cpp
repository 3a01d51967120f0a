// SPDX-License-Identifier: MIT
// The one UTF-8 decoder: what each byte gives, that every shortest form and nothing else is a
// character, and that reading text whole (forward and backward) finds what the decoder finds.
#include "text/utf8_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "text/utf8.h"

namespace {

std::string hexByte(std::uint8_t byte) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "x%02X", static_cast<unsigned>(byte));
  return text.data();
}

std::string codePoint(char32_t point) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(point));
  return text.data();
}

// What each byte gave, in order and separated by " | ": the bytes of a character it cut off,
// then the character it ended ("U+00E9"), the byte kept alone ("x80") or "..." for more needed;
// then "end:" and the bytes the end of the input cut off.
std::string trace(const std::string& bytes) {
  Utf8Decoder decoder;
  std::string out;
  const auto kept = [&out](const Utf8Decoder::Cut& cut) {
    for (const std::uint8_t byte : cut.view()) {
      out += hexByte(byte) + " ";
    }
  };
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    const Utf8Decoder::Step step = decoder.push(byte);
    if (!out.empty()) {
      out += " | ";
    }
    kept(step.cut);
    switch (step.kind) {
      case Utf8Decoder::Kind::character:
        out += codePoint(step.point);
        break;
      case Utf8Decoder::Kind::invalid:
        out += hexByte(byte);
        break;
      case Utf8Decoder::Kind::more:
        out += "...";
        break;
    }
  }
  EXPECT_EQ(decoder.midCharacter(), out.ends_with("..."));
  const Utf8Decoder::Cut atEnd = decoder.end();
  if (!atEnd.empty()) {
    out += " | end: ";
    kept(atEnd);
    out.pop_back();
  }
  EXPECT_FALSE(decoder.midCharacter());
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  std::string trace;
};

class Utf8Decoding : public testing::TestWithParam<Case> {};

TEST_P(Utf8Decoding, GivesWhatEachByteMakes) { EXPECT_EQ(trace(GetParam().bytes), GetParam().trace); }

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decoding,
    testing::Values(
        // Characters, at the edges of each length.
        Case{"ascii", "az", "U+0061 | U+007A"}, Case{"nul", std::string(1, '\0'), "U+0000"},
        Case{"delete", "\x7F", "U+007F"}, Case{"first two byte", "\xC2\x80", "... | U+0080"},
        Case{"last two byte", "\xDF\xBF", "... | U+07FF"},
        Case{"first three byte", "\xE0\xA0\x80", "... | ... | U+0800"},
        Case{"last before the surrogates", "\xED\x9F\xBF", "... | ... | U+D7FF"},
        Case{"first after the surrogates", "\xEE\x80\x80", "... | ... | U+E000"},
        Case{"last three byte", "\xEF\xBF\xBF", "... | ... | U+FFFF"},
        Case{"first four byte", "\xF0\x90\x80\x80", "... | ... | ... | U+10000"},
        Case{"last code point", "\xF4\x8F\xBF\xBF", "... | ... | ... | U+10FFFF"},
        // Invalid at the byte that makes them so, each of their bytes kept.
        Case{"overlong two byte", "\xC0\xAF", "xC0 | xAF"},
        Case{"overlong two byte c1", "\xC1\xBF", "xC1 | xBF"},
        Case{"overlong three byte", "\xE0\x9F\xBF", "... | xE0 x9F | xBF"},
        Case{"overlong four byte", "\xF0\x8F\xBF\xBF", "... | xF0 x8F | xBF | xBF"},
        Case{"surrogate", "\xED\xA0\x80", "... | xED xA0 | x80"},
        Case{"beyond the last code point", "\xF4\x90\x80\x80", "... | xF4 x90 | x80 | x80"},
        Case{"lead of nothing", "\xF5\x80", "xF5 | x80"}, Case{"ff and fe", "\xFF\xFE", "xFF | xFE"},
        Case{"lone continuations", "\x80\xBF", "x80 | xBF"},
        // A byte that cannot continue a character ends it and starts anew.
        Case{"cut by ascii", "\xE2\x82z", "... | ... | xE2 x82 U+007A"},
        Case{"cut by escape", "\xC3\x1B", "... | xC3 U+001B"},
        Case{"cut by a lead", "\xC3\xC3\xA9", "... | xC3 ... | U+00E9"},
        Case{"cut by a byte no character starts with", "\xE2\xFF", "... | xE2 xFF"},
        Case{"cut at the third byte", "\xF0\x9F\x41", "... | ... | xF0 x9F U+0041"},
        Case{"cut at the fourth byte", "\xF0\x9F\x98\xC3\xA9", "... | ... | ... | xF0 x9F x98 ... | U+00E9"},
        Case{"cut by the end", "ab\xF0\x9F\x98", "U+0061 | U+0062 | ... | ... | ... | end: xF0 x9F x98"},
        Case{"whole again after a cut", "\xE0\x80\xC3\xA9", "... | xE0 x80 | ... | U+00E9"}),
    CaseName{});

// Every code point but the surrogates, as the encoder writes it: one character, at its last byte.
TEST(Utf8Decoding, ReadsEveryCodePointAtItsLastByte) {
  Utf8Decoder decoder;
  for (char32_t point = 0; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) {
      continue;
    }
    const Utf8Bytes encoded = encodeUtf8(point);
    for (std::size_t i = 0; i + 1 < encoded.length; ++i) {
      const Utf8Decoder::Step step = decoder.push(static_cast<std::uint8_t>(encoded.bytes.at(i)));
      ASSERT_TRUE(step.cut.empty() && step.kind == Utf8Decoder::Kind::more) << codePoint(point);
    }
    const Utf8Decoder::Step last =
        decoder.push(static_cast<std::uint8_t>(encoded.bytes.at(encoded.length - 1)));
    ASSERT_TRUE(last.cut.empty() && last.kind == Utf8Decoder::Kind::character) << codePoint(point);
    ASSERT_EQ(last.point, point);
  }
}

// The decoder breaks a character off at its first byte that no shortest form of any code point
// has there: every prefix of one, up to three bytes, waits for more, and every other breaks.
TEST(Utf8Decoding, BreaksOffAtTheFirstByteNoCharacterHasThere) {
  std::set<std::string> prefixes;
  for (char32_t point = 0x80; point <= 0x10FFFF; ++point) {
    if (point < 0xD800 || point > 0xDFFF) {
      const Utf8Bytes encoded = encodeUtf8(point);
      for (std::size_t length = 1; length < encoded.length; ++length) {
        prefixes.emplace(encoded.bytes.data(), length);
      }
    }
  }
  // The prefixes to extend, by one byte each: every lead, then every prefix that waited.
  std::vector<std::string> waiting{""};
  std::size_t tried = 0;
  while (!waiting.empty()) {
    const std::string prefix = waiting.back();
    waiting.pop_back();
    for (int value = 0x80; value <= 0xFF; ++value) {
      const auto byte = static_cast<std::uint8_t>(value);
      Utf8Decoder decoder;
      for (const char ch : prefix) {
        decoder.push(static_cast<std::uint8_t>(ch));
      }
      const std::string longer = prefix + static_cast<char>(value);
      const Utf8Decoder::Step step = decoder.push(byte);
      const bool waits = step.cut.empty() && step.kind == Utf8Decoder::Kind::more;
      ++tried;
      ASSERT_EQ(waits, prefixes.contains(longer)) << "after " << prefix.size() << " bytes, " << hexByte(byte);
      if (waits) {
        waiting.push_back(longer);
      }
    }
  }
  EXPECT_GT(tried, 65536U);
}

// Texts read whole, a character (or a byte that forms none) at a time, forward and backward.
struct TextCase {
  const char* what;
  std::string text;
  std::vector<std::size_t> lengths;  // of each character or byte, in order
};

class Utf8Text : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8Text, IsReadTheSameForwardAndBackward) {
  const TextCase& c = GetParam();
  std::vector<std::size_t> forward;
  for (std::size_t at = 0; at < c.text.size();) {
    const Utf8Character found = utf8CharacterAt(c.text, at);
    ASSERT_GT(found.length, 0U);
    forward.push_back(found.length);
    at += found.length;
  }
  EXPECT_EQ(forward, c.lengths);
  std::vector<std::size_t> backward;
  for (std::size_t at = c.text.size(); at > 0;) {
    const std::size_t start = utf8CharacterStartBefore(c.text, at);
    ASSERT_LT(start, at);
    backward.insert(backward.begin(), at - start);
    at = start;
  }
  EXPECT_EQ(backward, c.lengths);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Text,
    testing::Values(TextCase{"ascii", "abc", {1, 1, 1}},
                    TextCase{"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {1, 2, 3, 4}},
                    TextCase{"cut by the end", "a\xF0\x9F\x98", {1, 1, 1, 1}},
                    TextCase{"cut by a lead", "\xE2\x82\xC3\xA9", {1, 1, 2}},
                    TextCase{"continuations after a character", "\xC3\xA9\x80\x80\x80", {2, 1, 1, 1}},
                    TextCase{"four continuations after a lead", "\xF0\x9F\x98\x80\x80", {4, 1}},
                    TextCase{"surrogate", "\xED\xA0\x80z", {1, 1, 1, 1}},
                    TextCase{"overlong", "\xE0\x80\xAF", {1, 1, 1}},
                    TextCase{"beyond the last code point", "\xF4\x90\x80\x80", {1, 1, 1, 1}}),
    CaseName{});

TEST(Utf8Text, GivesNothingAtTheEnd) {
  EXPECT_EQ(utf8CharacterAt("ab", 2).length, 0U);
  EXPECT_EQ(utf8CharacterAt("ab", 7).length, 0U);
  EXPECT_EQ(utf8CharacterStartBefore("ab", 0), 0U);
  EXPECT_EQ(utf8CharacterStartBefore("a\xC3\xA9", 9), 1U);
}

TEST(Utf8Text, GivesTheCodePointOfAValidCharacter) {
  const Utf8Character euro = utf8CharacterAt("x\xE2\x82\xAC", 1);
  EXPECT_TRUE(euro.valid);
  EXPECT_EQ(euro.point, U'\u20AC');
  EXPECT_FALSE(utf8CharacterAt("x\xE2\x82", 1).valid);
}

}  // namespace
