// SPDX-License-Identifier: MIT
// The key decoder fed arbitrary bytes and quiet moments: it never crashes, gives only codes from
// its documented ranges, and leaves nothing half-read once the line has gone quiet. Pauses
// shorter than the Escape delay change no key. And the same input read as a series of keys, each
// sent as a terminal sends it, gives those very keys: a printable byte its own code, a UTF-8
// character its code point, one escape sequence one key, whether or not the bytes come apart.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/input/key_decoder.h"
#include "key_checks.h"
#include "support/key_script.h"

namespace {

constexpr int lastPauseMs = KeyDecoder::escapeDelayMs - 1;  // the longest that changes nothing

void give(const KeyDecoder::Keys& given, std::vector<int>& keys) {
  keys.insert(keys.end(), given.begin(), given.end());
}

// Arbitrary bytes and pauses, as key reads and as line reads wait for them: only codes of the
// documented ranges or bytes kept, nothing half-read at the end, and never more keys than bytes.
void checkInvariants(std::span<const std::uint8_t> script, int escapeDelay) {
  KeyDecoder decoder;
  decoder.useEscapeDelay(escapeDelay);
  std::size_t keys = 0;
  const auto take = [&](int key) {
    expect(documented(key) || key::isRawByte(key));
    ++keys;
  };
  const std::size_t pushed = keyScript::play(decoder, script, take);
  keyScript::play(decoder, keyScript::longQuiet, take);
  expect(!decoder.midKey());
  expect(keys <= pushed);  // every key is made of at least one byte
}

// The script's bytes give the same keys with its pauses cut short of the Escape delay as with no
// pauses at all.
void checkShortPausesChangeNothing(std::span<const std::uint8_t> script) {
  KeyDecoder plain;
  KeyDecoder paused;
  std::vector<int> plainKeys;
  std::vector<int> pausedKeys;
  int waited = 0;  // since the last byte
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == keyScript::pauseMark && i + 2 < script.size() && script[i + 1] == keyScript::pauseMark) {
      const int pause = std::min<int>(script[i + 2], lastPauseMs - waited);
      waited += pause;
      give(paused.timePassed(pause), pausedKeys);
      i += 2;
      continue;
    }
    waited = 0;
    give(plain.push(script[i]), plainKeys);
    give(paused.push(script[i]), pausedKeys);
  }
  give(plain.timePassed(KeyDecoder::escapeDelayMs), plainKeys);
  give(paused.timePassed(KeyDecoder::escapeDelayMs), pausedKeys);
  expect(plainKeys == pausedKeys);
}

// What a key sent must come out as.
struct Expected {
  enum class Kind : std::uint8_t {
    exactly,         // code
    namedOrUnknown,  // one key of a sequence whose key the check does not name
    invalidBytes,    // one key or more, each a byte kept
  };
  Kind kind = Kind::exactly;
  int code = 0;
};

// One key as the terminal sends it: its bytes, each with the pause before it, and then, for an
// Escape alone, the quiet that makes it one.
struct SentKey {
  std::vector<std::uint8_t> bytes;
  std::vector<int> pausesBefore;
  bool quietAfter = false;
};

struct Sequence {
  const char* bytes;
  int code;
};

// Sequences as terminals send them: xterm's and VT220's, with modifiers, the Linux console's,
// and some that name no key.
constexpr std::array<Sequence, 36> sequences{{
    {"\x1B[A", key::up},
    {"\x1B[B", key::down},
    {"\x1B[C", key::right},
    {"\x1B[D", key::left},
    {"\x1B[H", key::home},
    {"\x1B[F", key::end},
    {"\x1BOA", key::up},
    {"\x1BOD", key::left},
    {"\x1BOH", key::home},
    {"\x1BOP", key::f1},
    {"\x1BOS", key::function(4)},
    {"\x1B[1;5A", key::up},
    {"\x1B[1;2D", key::left},
    {"\x1BO5P", key::f1},
    {"\x1B[1~", key::home},
    {"\x1B[2~", key::insert},
    {"\x1B[3~", key::del},
    {"\x1B[4~", key::end},
    {"\x1B[5~", key::pageUp},
    {"\x1B[6~", key::pageDown},
    {"\x1B[7~", key::home},
    {"\x1B[8~", key::end},
    {"\x1B[11~", key::f1},
    {"\x1B[15~", key::function(5)},
    {"\x1B[17~", key::function(6)},
    {"\x1B[21~", key::function(10)},
    {"\x1B[23~", key::function(11)},
    {"\x1B[24~", key::f12},
    {"\x1B[3;5~", key::del},
    {"\x1B[[A", key::f1},
    {"\x1B[[E", key::function(5)},
    {"\x1B[99~", key::unknownKey},
    {"\x1B[?25h", key::unknownKey},
    {"\x1B[2J", key::unknownKey},
    {"\x1B[ q", key::unknownKey},
    {"\x1B[1;9Z", key::unknownKey},
}};

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;

void appendUtf8(std::vector<std::uint8_t>& bytes, char32_t point) {
  const auto p = static_cast<std::uint32_t>(point);
  if (p < 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(p));
  } else if (p < 0x800) {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xC0U | (p >> 6U)),
                               static_cast<std::uint8_t>(0x80U | (p & 0x3FU))});
  } else if (p < 0x10000) {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xE0U | (p >> 12U)),
                               static_cast<std::uint8_t>(0x80U | ((p >> 6U) & 0x3FU)),
                               static_cast<std::uint8_t>(0x80U | (p & 0x3FU))});
  } else {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xF0U | (p >> 18U)),
                               static_cast<std::uint8_t>(0x80U | ((p >> 12U) & 0x3FU)),
                               static_cast<std::uint8_t>(0x80U | ((p >> 6U) & 0x3FU)),
                               static_cast<std::uint8_t>(0x80U | (p & 0x3FU))});
  }
}

// A byte that no UTF-8 character starts with.
std::uint8_t strayByte(Choices& choices, bool afterLead) {
  // After an unfinished lead, a continuation byte would finish it: then only those no character
  // holds at all.
  constexpr std::array<std::uint8_t, 13> neverValid{0xC0, 0xC1, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
                                                    0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  if (afterLead || choices.byte() < 0x80) {
    return neverValid.at(choices.below(neverValid.size()));
  }
  return static_cast<std::uint8_t>(0x80 + choices.below(0x40));
}

// Bytes that form no character: a stray byte, a lead cut short, or a form that UTF-8 rules out
// (overlong, a surrogate, beyond U+10FFFF). Sets endsInLead when a continuation byte would go on
// with it.
std::vector<std::uint8_t> invalidBytes(Choices& choices, bool afterLead, bool& endsInLead) {
  endsInLead = false;
  switch (choices.below(3)) {
    case 0:
      return {strayByte(choices, afterLead)};
    case 1: {
      std::vector<std::uint8_t> bytes;
      appendUtf8(bytes, codePointFrom(choices));
      bytes.resize(1 + choices.below(static_cast<std::uint32_t>(bytes.size() - 1)));
      endsInLead = true;
      return bytes;
    }
    default: {
      constexpr std::array<std::array<std::uint8_t, 2>, 3> ruledOut{
          {{0xE0, 0x80}, {0xED, 0xA0}, {0xF4, 0x90}}};
      const auto& form = ruledOut.at(choices.below(ruledOut.size()));
      return {form[0], static_cast<std::uint8_t>(form[1] + choices.below(0x20)), 0x80};
    }
  }
}

// The next key to send, and what it must give. previous is the last byte sent so far.
SentKey nextKey(Choices& choices, std::optional<std::uint8_t> previous, bool afterLead, bool& endsInLead,
                Expected& expected) {
  SentKey sent;
  endsInLead = false;
  expected = {};
  switch (choices.below(8)) {
    case 0:  // printable ASCII
      expected.code = 0x20 + static_cast<int>(choices.below(0x5F));
      sent.bytes = {static_cast<std::uint8_t>(expected.code)};
      break;
    case 1: {  // a control byte, or DEL
      auto control = static_cast<std::uint8_t>(choices.below(0x21));
      if (control == 0x20 || control == esc) {
        control = 0x7F;
      }
      if (control == lineFeed && previous == carriageReturn) {
        control = 0x09;  // an LF straight after a CR may be taken as part of its line end
      }
      expected.code = control;
      sent.bytes = {control};
      break;
    }
    case 2: {
      const char32_t point = codePointFrom(choices);
      expected.code = static_cast<int>(point);
      appendUtf8(sent.bytes, point);
      break;
    }
    case 3: {
      const Sequence& sequence = sequences.at(choices.below(sequences.size()));
      expected.code = sequence.code;
      for (const char* at = sequence.bytes; *at != '\0'; ++at) {
        sent.bytes.push_back(static_cast<std::uint8_t>(*at));
      }
      break;
    }
    case 4: {  // any well-formed CSI: parameters, intermediates, a final byte
      expected.kind = Expected::Kind::namedOrUnknown;
      sent.bytes = {esc, '['};
      const std::uint32_t parameters = choices.below(6);
      for (std::uint32_t i = 0; i < parameters; ++i) {
        sent.bytes.push_back(static_cast<std::uint8_t>(0x30 + choices.below(0x10)));
      }
      const std::uint32_t intermediates = choices.below(3);
      for (std::uint32_t i = 0; i < intermediates; ++i) {
        sent.bytes.push_back(static_cast<std::uint8_t>(0x20 + choices.below(0x10)));
      }
      auto final = static_cast<std::uint8_t>(0x40 + choices.below(0x3F));
      if (final == '[' && parameters == 0 && intermediates == 0) {
        final = '~';  // ESC [ [ begins the Linux console's function keys
      }
      sent.bytes.push_back(final);
      // The start and end marks of a paste are no keys.
      const std::vector<std::uint8_t> tail(sent.bytes.begin() + 2, sent.bytes.end());
      for (const char* mark : {"200~", "201~"}) {
        if (tail.size() >= 4 && std::equal(tail.begin(), tail.begin() + 3, mark) && final == '~') {
          sent.bytes.at(2) = '9';
        }
      }
      break;
    }
    case 5: {  // Alt with a character: Escape straight before it
      sent.bytes = {esc};
      if (choices.byte() < 0x80) {
        auto character = static_cast<std::uint8_t>(0x20 + choices.below(0x5F));
        if (character == '[' || character == 'O') {
          character = 'x';  // those begin sequences
        }
        sent.bytes.push_back(character);
        expected.code = key::alt(character);
      } else {
        const char32_t point = codePointFrom(choices);
        appendUtf8(sent.bytes, point);
        expected.code = key::alt(static_cast<int>(point));
      }
      break;
    }
    case 6:
      sent.bytes = {esc};
      sent.quietAfter = true;
      expected.code = key::escape;
      break;
    default:
      sent.bytes = invalidBytes(choices, afterLead, endsInLead);
      expected.kind = Expected::Kind::invalidBytes;
      break;
  }
  for (std::size_t i = 0; i < sent.bytes.size(); ++i) {
    const std::uint8_t pause = choices.byte();
    sent.pausesBefore.push_back(pause < 0x80 ? 0 : pause % KeyDecoder::escapeDelayMs);
  }
  return sent;
}

// Plays the keys, with their pauses or without, and gives what came.
std::vector<int> play(const std::vector<SentKey>& sent, bool withPauses) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (const SentKey& one : sent) {
    for (std::size_t i = 0; i < one.bytes.size(); ++i) {
      if (withPauses && one.pausesBefore[i] > 0) {
        // Two waits in a row, as the reader's waits come, adding up to less than the delay.
        give(decoder.timePassed(one.pausesBefore[i] / 2), keys);
        give(decoder.timePassed(one.pausesBefore[i] - (one.pausesBefore[i] / 2)), keys);
      }
      give(decoder.push(one.bytes[i]), keys);
    }
    if (one.quietAfter) {
      give(decoder.timePassed(KeyDecoder::escapeDelayMs), keys);
    }
  }
  give(decoder.timePassed(KeyDecoder::escapeDelayMs), keys);
  expect(!decoder.midKey());
  return keys;
}

bool matches(const std::vector<int>& keys, const std::vector<Expected>& expected) {
  std::size_t at = 0;
  for (const Expected& one : expected) {
    switch (one.kind) {
      case Expected::Kind::exactly:
        if (at == keys.size() || keys[at++] != one.code) {
          return false;
        }
        break;
      case Expected::Kind::namedOrUnknown:
        if (at == keys.size() || !namedOrUnknown(keys[at++])) {
          return false;
        }
        break;
      case Expected::Kind::invalidBytes:
        if (at == keys.size() || !key::isRawByte(keys[at])) {
          return false;
        }
        while (at < keys.size() && key::isRawByte(keys[at])) {
          ++at;
        }
        break;
    }
  }
  return at == keys.size();
}

void checkSentKeys(std::span<const std::uint8_t> data) {
  Choices choices(data);
  std::vector<SentKey> sent;
  std::vector<Expected> expected;
  std::optional<std::uint8_t> previous;
  bool afterLead = false;
  while (!choices.empty()) {
    Expected one;
    bool endsInLead = false;
    sent.push_back(nextKey(choices, previous, afterLead, endsInLead, one));
    previous = sent.back().bytes.back();
    afterLead = endsInLead;
    // Invalid bytes in a row are one run: how the decoder groups them is its own matter.
    if (one.kind != Expected::Kind::invalidBytes || expected.empty() ||
        expected.back().kind != Expected::Kind::invalidBytes) {
      expected.push_back(one);
    }
  }
  expect(matches(play(sent, false), expected));
  expect(matches(play(sent, true), expected));
}

}  // namespace

// The input is a key script (bytes, and pauses of any length), and also the choices of a series
// of keys to send.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  checkInvariants(input, KeyDecoder::escapeDelayMs);
  checkInvariants(input, KeyDecoder::lineEscapeDelayMs);
  checkShortPausesChangeNothing(input);
  checkSentKeys(input);
  return 0;
}
