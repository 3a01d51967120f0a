// SPDX-License-Identifier: MIT
// The Windows key-record decoder fed arbitrary records among keys typed as a real console sends
// them. Any record: codes from the documented ranges only, never a lone surrogate, no more presses
// than the records carry. The keys typed: a key-down character gives that character as often as
// it repeats, a surrogate pair one code point, a named key its code, Alt with the numeric keypad
// its character on Alt's key-up, and key-up records nothing; so no press is lost either.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/windows/windows_key_decoder.h"
#include "key_checks.h"

namespace {

constexpr std::size_t recordSize = 5;

// Five bytes a record: flags (key-down, Alt, Ctrl, enhanced, a repeat count of 0, and three high
// bits of the repeat count), the virtual-key code, the character's two bytes, and the repeat
// count's low byte.
KeyEvent recordFrom(Choices& choices) {
  std::array<std::uint8_t, recordSize> bytes{};
  for (std::uint8_t& byte : bytes) {
    byte = choices.byte();
  }
  KeyEvent event;
  event.keyDown = (bytes[0] & 1U) != 0;
  event.controlKeys = ((bytes[0] & 2U) != 0 ? controlKey::leftAlt : 0U) |
                      ((bytes[0] & 4U) != 0 ? controlKey::rightCtrl : 0U) |
                      ((bytes[0] & 8U) != 0 ? controlKey::enhanced : 0U);
  event.virtualKey = bytes[1];
  event.character = static_cast<char16_t>(bytes[2] | (bytes[3] << 8U));
  event.repeatCount =
      (bytes[0] & 16U) != 0 ? 0 : static_cast<std::uint16_t>(bytes[4] | ((bytes[0] & 0xE0U) << 3U));
  return event;
}

struct NamedKey {
  std::uint16_t virtualKey;
  int code;
};

constexpr std::array<NamedKey, 26> namedKeys{{
    {virtualKey::enter, key::enter},    {virtualKey::escape, key::escape},
    {virtualKey::back, key::backspace}, {virtualKey::tab, key::tab},
    {virtualKey::up, key::up},          {virtualKey::down, key::down},
    {virtualKey::right, key::right},    {virtualKey::left, key::left},
    {virtualKey::home, key::home},      {virtualKey::end, key::end},
    {virtualKey::pageUp, key::pageUp},  {virtualKey::pageDown, key::pageDown},
    {virtualKey::insert, key::insert},  {virtualKey::del, key::del},
    {virtualKey::f1, key::f1},          {0x71, key::function(2)},
    {0x72, key::function(3)},           {0x73, key::function(4)},
    {0x74, key::function(5)},           {0x75, key::function(6)},
    {0x76, key::function(7)},           {0x77, key::function(8)},
    {0x78, key::function(9)},           {0x79, key::function(10)},
    {0x7A, key::function(11)},          {virtualKey::f12, key::f12},
}};

constexpr std::uint16_t packet = 0xE7;  // what the console names a key of a pasted character

// A key that types a character and names no key of its own: a letter or a digit, or a paste.
std::uint16_t characterKey(Choices& choices) {
  const std::uint32_t pick = choices.below(37);
  if (pick == 36) {
    return packet;
  }
  return static_cast<std::uint16_t>(pick < 10 ? '0' + pick : 'A' + (pick - 10));
}

// A character of the Basic Multilingual Plane: not 0 and no surrogate.
char16_t basicCharacter(Choices& choices) {
  const std::uint32_t pick = 1 + choices.below(0xFFFF - 0x800);
  return static_cast<char16_t>(pick < 0xD800 ? pick : pick + 0x800);
}

std::array<char16_t, 2> surrogatesOf(char32_t point) {
  const std::uint32_t offset = static_cast<std::uint32_t>(point) - 0x10000;
  return {static_cast<char16_t>(0xD800 + (offset >> 10U)), static_cast<char16_t>(0xDC00 + (offset & 0x3FFU))};
}

KeyEvent record(bool keyDown, std::uint16_t vk, char16_t character, std::uint16_t repeat = 1) {
  KeyEvent event;
  event.keyDown = keyDown;
  event.virtualKey = vk;
  event.character = character;
  event.repeatCount = repeat;
  return event;
}

class Run {
 public:
  // A record of any kind: only the invariants hold it.
  void any(const KeyEvent& event) {
    carried += event.keyDown ? event.repeatCount : 1;
    if (const auto press = decoder.take(event)) {
      expect(documented(press->code));
      expect(press->times > 0);
      given += press->times;
    }
  }
  // A record that gives this press.
  void gives(const KeyEvent& event, int code, std::uint16_t times) {
    carried += event.keyDown ? event.repeatCount : 1;
    const auto press = decoder.take(event);
    expect(press.has_value() && press->code == code && press->times == times);
    given += times;
    owed += times;
  }
  // A record that gives nothing.
  void givesNothing(const KeyEvent& event) {
    carried += event.keyDown ? event.repeatCount : 1;
    expect(!decoder.take(event).has_value());
  }
  void checkTotals() const {
    expect(given <= carried);
    expect(given >= owed);
  }

 private:
  KeyEventDecoder decoder;
  std::size_t carried = 0;  // the presses the records can stand for
  std::size_t given = 0;
  std::size_t owed = 0;  // the presses the keys typed must give
};

void typeCharacter(Run& run, Choices& choices) {
  const std::uint16_t vk = characterKey(choices);
  const char16_t character = basicCharacter(choices);
  const auto repeat = static_cast<std::uint16_t>(1 + choices.below(0xFFFF));
  KeyEvent down = record(true, vk, character, repeat);
  // None, Alt, Ctrl, or AltGr (Right Alt with Left Ctrl): only Alt changes the key.
  static constexpr std::array<std::uint32_t, 4> held{0, controlKey::leftAlt, controlKey::leftCtrl,
                                                     controlKey::rightAlt | controlKey::leftCtrl};
  down.controlKeys = held.at(choices.below(held.size()));
  const bool alt = down.controlKeys == controlKey::leftAlt;
  run.gives(down, alt ? key::alt(character) : character, repeat);
  run.givesNothing(record(false, vk, character));
}

void typeBeyondTheBasicPlane(Run& run, Choices& choices) {
  const std::uint16_t vk = characterKey(choices);
  const auto point = static_cast<char32_t>(0x10000 + choices.below(key::lastCodePoint + 1 - 0x10000));
  const auto [high, low] = surrogatesOf(point);
  run.givesNothing(record(true, vk, high));
  run.gives(record(true, vk, low), static_cast<int>(point), 1);
  run.givesNothing(record(false, vk, high));
  run.givesNothing(record(false, vk, low));
}

void typeNamedKey(Run& run, Choices& choices) {
  const NamedKey& named = namedKeys.at(choices.below(namedKeys.size()));
  const auto repeat = static_cast<std::uint16_t>(1 + choices.below(0xFFFF));
  KeyEvent down = record(true, named.virtualKey, static_cast<char16_t>(choices.below(0x10000)), repeat);
  const bool ctrl = (choices.byte() & 1U) != 0;
  down.controlKeys = controlKey::enhanced | (ctrl ? controlKey::leftCtrl : 0U);  // the key of its own
  // Ctrl with Left or Right moves by a word.
  int code = named.code;
  if (ctrl && (code == key::left || code == key::right)) {
    code = code == key::left ? key::wordLeft : key::wordRight;
  }
  run.gives(down, code, repeat);
  run.givesNothing(record(false, named.virtualKey, down.character));
}

// Alt held, keypad digits typed, the character on Alt's key-up; beyond the Basic Multilingual
// Plane, as a paste comes, its two halves on two such key-ups.
void typeAltNumpad(Run& run, Choices& choices) {
  KeyEvent alt = record(true, virtualKey::menu, 0);
  alt.controlKeys = controlKey::leftAlt;
  run.givesNothing(alt);
  const std::uint32_t digits = 1 + choices.below(5);
  for (std::uint32_t i = 0; i < digits; ++i) {
    const auto vk = static_cast<std::uint16_t>(virtualKey::numpad0 + choices.below(10));
    KeyEvent digit = record(true, vk, 0);
    digit.controlKeys = controlKey::leftAlt;
    run.givesNothing(digit);
    digit.keyDown = false;
    run.givesNothing(digit);
  }
  if ((choices.byte() & 1U) != 0) {
    const char16_t character = basicCharacter(choices);
    run.gives(record(false, virtualKey::menu, character), character, 1);
    return;
  }
  const auto point = static_cast<char32_t>(0x10000 + choices.below(key::lastCodePoint + 1 - 0x10000));
  const auto [high, low] = surrogatesOf(point);
  run.givesNothing(record(false, virtualKey::menu, high));
  run.gives(record(false, virtualKey::menu, low), static_cast<int>(point), 1);
}

// A key let go, with whatever character: only Alt's key-up carries one that counts.
void releaseKey(Run& run, Choices& choices) {
  auto vk = static_cast<std::uint16_t>(choices.byte());
  if (vk == virtualKey::menu) {
    vk = virtualKey::shift;
  }
  run.givesNothing(record(false, vk, static_cast<char16_t>(choices.below(0x10000))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(std::span(data, size));
  Run run;
  while (!choices.empty()) {
    switch (choices.below(8)) {
      case 0:
        typeCharacter(run, choices);
        break;
      case 1:
        typeBeyondTheBasicPlane(run, choices);
        break;
      case 2:
        typeNamedKey(run, choices);
        break;
      case 3:
        typeAltNumpad(run, choices);
        break;
      case 4:
        releaseKey(run, choices);
        break;
      default:
        run.any(recordFrom(choices));
        break;
    }
  }
  run.checkTotals();
  return 0;
}
