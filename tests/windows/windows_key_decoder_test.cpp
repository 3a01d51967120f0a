// SPDX-License-Identifier: MIT
// The Windows console's key records to keys: one table of records, each with the keys it must
// give, in the codes the POSIX decoder gives for the same keys.
#include "console/windows/windows_key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/input/key_codes.h"
#include "support/case_name.h"

namespace {

KeyEvent down(std::uint16_t vk, char16_t character = 0, std::uint16_t repeat = 1) {
  return {true, repeat, vk, character, false};
}
KeyEvent up(std::uint16_t vk, char16_t character = 0) { return {false, 1, vk, character, false}; }
KeyEvent withAlt(KeyEvent event) {
  event.alt = true;
  return event;
}
KeyEvent withCtrl(KeyEvent event) {
  event.ctrl = true;
  return event;
}
KeyEvent enhanced(KeyEvent event) {
  event.enhanced = true;
  return event;
}

// Alt+0233 as a real console sends it: the keypad's records while Alt is held, then the
// character on Alt's key-up.
std::vector<KeyEvent> altNumpad(const std::vector<std::uint16_t>& keypad, char16_t character) {
  std::vector<KeyEvent> events{withAlt(down(virtualKey::menu))};
  for (const std::uint16_t vk : keypad) {
    events.push_back(withAlt(down(vk)));
    events.push_back(withAlt(up(vk)));
  }
  events.push_back(up(virtualKey::menu, character));
  return events;
}

struct EventCase {
  const char* what;
  std::vector<KeyEvent> events;
  std::vector<int> keys;  // a held key appears as often as it repeats
};

std::vector<int> decode(const std::vector<KeyEvent>& events) {
  KeyEventDecoder decoder;
  std::vector<int> keys;
  for (const KeyEvent& event : events) {
    if (const auto press = decoder.take(event)) {
      keys.insert(keys.end(), press->times, press->code);
    }
  }
  return keys;
}

class KeyEvents : public testing::TestWithParam<EventCase> {};

TEST_P(KeyEvents, GiveTheKeysOfThePosixDecoder) { EXPECT_EQ(decode(GetParam().events), GetParam().keys); }

constexpr std::uint16_t vkA = 0x41;
constexpr std::uint16_t vkS = 0x53;
constexpr std::uint16_t vkB = 0x42;
constexpr std::uint16_t vkE = 0x45;
constexpr std::uint16_t vkNumpad0 = 0x60;
constexpr std::uint16_t vkNumpad2 = 0x62;
constexpr std::uint16_t vkNumpad3 = 0x63;
constexpr std::uint16_t vkOemAcute = 0xDD;  // the dead acute accent of many European layouts

INSTANTIATE_TEST_SUITE_P(Table, KeyEvents,
                         testing::
                             Values(
                                 EventCase{"letter down and up", {down(vkA, 'a'), up(vkA, 'a')}, {'a'}},
                                 EventCase{"upper case after shift",
                                           {down(virtualKey::shift), down(vkS, 'S'), up(vkS, 'S'),
                                            up(virtualKey::shift)},
                                           {'S'}},
                                 EventCase{"enter", {down(virtualKey::enter, 13)}, {key::enter}},
                                 EventCase{
                                     "escape as on windows", {down(virtualKey::escape, 27)}, {key::escape}},
                                 EventCase{
                                     "escape as under wine", {down(virtualKey::escape, 0)}, {key::escape}},
                                 EventCase{"backspace", {down(virtualKey::back, 8)}, {key::backspace}},
                                 EventCase{"tab", {down(virtualKey::tab, 9)}, {key::tab}},
                                 EventCase{"arrows",
                                           {down(virtualKey::up), down(virtualKey::down),
                                            down(virtualKey::right), down(virtualKey::left)},
                                           {key::up, key::down, key::right, key::left}},
                                 EventCase{
                                     "ctrl or alt with left and right by a word",
                                     {withCtrl(down(virtualKey::left)), withCtrl(down(virtualKey::right)),
                                      enhanced(withAlt(down(virtualKey::left))),
                                      withCtrl(down(virtualKey::up))},
                                     {key::wordLeft, key::wordRight, key::wordLeft, key::up}},
                                 EventCase{"editing keys",
                                           {down(virtualKey::home), down(virtualKey::end),
                                            down(virtualKey::pageUp), down(virtualKey::pageDown),
                                            down(virtualKey::insert), down(virtualKey::del)},
                                           {key::home, key::end, key::pageUp, key::pageDown, key::insert,
                                            key::del}},
                                 EventCase{"function keys",
                                           {down(virtualKey::f1), down(0x74), down(virtualKey::f12)},
                                           {key::f1, key::function(5), key::f12}},
                                 EventCase{"modifiers alone are no keys",
                                           {down(virtualKey::shift), down(virtualKey::control),
                                            down(virtualKey::menu), down(virtualKey::capsLock),
                                            down(virtualKey::leftShift), down(virtualKey::rightMenu),
                                            down(virtualKey::leftWindows), down(virtualKey::numLock),
                                            down(virtualKey::scrollLock)},
                                           {}},
                                 EventCase{
                                     "ctrl with a letter", {down(virtualKey::control), down(vkA, 1)}, {1}},
                                 EventCase{"ctrl-s is a key", {down(vkS, 19)}, {19}},
                                 EventCase{"e acute with no virtual key", {down(0, u'\u00e9')}, {0xE9}},
                                 EventCase{"euro sign", {down(0, u'\u20ac')}, {0x20AC}},
                                 EventCase{"surrogate pair",
                                           {down(0, 0xD83D), up(0, 0xD83D), down(0, 0xDE00), up(0, 0xDE00)},
                                           {0x1F600}},
                                 EventCase{"two high surrogates keep only the second",
                                           {down(0, 0xD83D), down(0, 0xD83D), down(0, 0xDE00)},
                                           {0x1F600}},
                                 EventCase{"a lone low surrogate shows nothing",
                                           {down(0, 0xDE00)},
                                           {key::invalidCharacter}},
                                 EventCase{"a high surrogate broken off by a key",
                                           {down(0, 0xD83D), down(vkA, 'a')},
                                           {'a'}},
                                 EventCase{
                                     "the last code point", {down(0, 0xDBFF), down(0, 0xDFFF)}, {0x10FFFF}},
                                 EventCase{"the first code point beyond the plane",
                                           {down(0, 0xD800), down(0, 0xDC00)},
                                           {0x10000}},
                                 EventCase{"a low surrogate after a whole pair",
                                           {down(0, 0xD83D), down(0, 0xDE00), down(0, 0xDE00)},
                                           {0x1F600, key::invalidCharacter}},
                                 EventCase{"a named key between the halves",
                                           {down(0, 0xD83D), down(virtualKey::up), down(0, 0xDE00)},
                                           {key::up, key::invalidCharacter}},
                                 EventCase{"held key repeats", {down(vkA, 'a', 3)}, {'a', 'a', 'a'}},
                                 EventCase{
                                     "held arrow repeats", {down(virtualKey::up, 0, 2)}, {key::up, key::up}},
                                 EventCase{"alt with a letter", {withAlt(down(vkB, 'b'))}, {key::alt('b')}},
                                 EventCase{"alt with a lone low surrogate",
                                           {withAlt(down(0, 0xDE00))},
                                           {key::invalidCharacter}},
                                 EventCase{
                                     "alt with the numeric keypad",
                                     altNumpad({vkNumpad0, vkNumpad2, vkNumpad3, vkNumpad3}, u'\u00e9'),
                                     {0xE9}},
                                 EventCase{
                                     "alt with the keypad and num lock off",
                                     altNumpad({virtualKey::insert, virtualKey::down, virtualKey::pageDown,
                                                virtualKey::pageDown},
                                               u'\u00e9'),
                                     {0xE9}},
                                 EventCase{"a pasted character beyond the plane, half on each alt key-up",
                                           [] {
                                             std::vector<KeyEvent> events = altNumpad({vkNumpad2}, 0xD83D);
                                             const std::vector<KeyEvent> second =
                                                 altNumpad({vkNumpad3}, 0xDE00);
                                             events.insert(events.end(), second.begin(), second.end());
                                             return events;
                                           }(),
                                           {0x1F600}},
                                 EventCase{"alt with an arrow of its own is the arrow",
                                           {withAlt(down(virtualKey::menu)),
                                            withAlt(enhanced(down(virtualKey::up))), up(virtualKey::menu)},
                                           {key::up}},
                                 EventCase{"a keypad digit without alt is the digit",
                                           {down(vkNumpad2, '2')},
                                           {'2'}},
                                 EventCase{"a dead key, then the character it composes",
                                           {down(vkOemAcute), up(vkOemAcute), down(vkE, u'\u00e9'),
                                            up(vkE, u'\u00e9')},
                                           {0xE9}},
                                 EventCase{"ctrl with a punctuation key of no character",
                                           {withCtrl(down(vkOemAcute))},
                                           {key::unknownKey}},
                                 EventCase{"a key of no character of ours", {down(0x13)}, {key::unknownKey}},
                                 EventCase{"a record repeated no times", {down(vkA, 'a', 0)}, {}}),
                         CaseName());

}  // namespace
