// SPDX-License-Identifier: MIT
// The Windows console's key records to keys: one table of records, each with the keys it must
// give, in the codes the POSIX decoder gives for the same keys.
#include "console/windows/windows_key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/input/key_codes.h"
#include "support/case_name.h"

namespace {

// Builds console key records by hand, runs each case's list through a decoder of its own and
// compares the keys that come out with an expected list. The small builders make one record and
// add modifier bits to it; the stroke builders further down join them into whole presses,
// modifiers included. Order matters throughout, because the decoder remembers things between
// records, such as the first half of a surrogate pair. Both tables use the same case type and the
// same decode loop: the first goes mostly through single records and edge cases, the second
// through complete strokes on several keyboard layouts.
KeyEvent down(std::uint16_t vk, char16_t character = 0, std::uint16_t repeat = 1) {
  return {true, repeat, vk, character, 0};
}
// A release with a repeat count of one. The character defaults to zero, but several cases fill it
// in: an ordinary release repeats its key's character and must give no second key, while the
// release of Alt after keypad digits is the one record that brings the character.
KeyEvent up(std::uint16_t vk, char16_t character = 0) { return {false, 1, vk, character, 0}; }
// Takes the record by value and ORs the bits in, so calls can be nested and their bits add up:
// enhanced(withAlt(down(virtualKey::left))) carries both flags. It sets only the state bits; the
// modifier's own key-down and key-up have to be added as separate records where a case needs them.
KeyEvent holding(std::uint32_t controlKeys, KeyEvent event) {
  event.controlKeys |= controlKeys;
  return event;
}
// Left Alt only. Strokes with the right Alt key go through stroke::alt or stroke::altGr, which set
// the other bit.
KeyEvent withAlt(KeyEvent event) { return holding(controlKey::leftAlt, event); }
KeyEvent withCtrl(KeyEvent event) { return holding(controlKey::leftCtrl, event); }
// The console sets this bit for the arrows of the separate cursor block and leaves it off for
// those of the numeric keypad. With Alt held that tells an arrow meant as an arrow from a keypad
// key entering a digit with Num Lock off: the Up case with this bit expects key::up, while
// virtualKey::down inside altNumpad expects nothing.
KeyEvent enhanced(KeyEvent event) { return holding(controlKey::enhanced, event); }

// Alt+0233 as a real console sends it: the keypad's records while Alt is held, then the
// character on Alt's key-up.
std::vector<KeyEvent> altNumpad(const std::vector<std::uint16_t>& keypad, char16_t character) {
  // The key-down of Alt already carries the Alt bit, since the state in a record includes the key
  // it reports.
  std::vector<KeyEvent> events{withAlt(down(virtualKey::menu))};
  // The keypad keys come with no character and must give no keys themselves. For {vkNumpad0,
  // vkNumpad2, vkNumpad3, vkNumpad3} the list holds ten records, two for Alt and two for each of
  // the four keys, and the expected result is the single code 0xE9.
  for (const std::uint16_t vk : keypad) {
    events.push_back(withAlt(down(vk)));
    events.push_back(withAlt(up(vk)));
  }
  // By now the Alt bit is gone, and the character stands on a key-up. A decoder that skipped
  // releases altogether would lose it, and one that still counted Alt as held would give key::alt
  // of the character instead of the plain character.
  events.push_back(up(virtualKey::menu, character));
  return events;
}

// One row of either table. The keys are int because they hold named keys as well as whole code
// points, and 0x1F600 does not fit in a char16_t. An empty list of keys is an expectation too: the
// records must give nothing at all.
struct EventCase {
  const char* what;
  std::vector<KeyEvent> events;
  std::vector<int> keys;  // a held key appears as often as it repeats
};

// One decoder takes the whole list, so what it keeps from one record is there for the next, as
// surrogate halves need. It is made anew on each call, so a case that ends with a half still
// pending cannot disturb the one after it.
std::vector<int> decode(const std::vector<KeyEvent>& events) {
  KeyEventDecoder decoder;
  std::vector<int> keys;
  for (const KeyEvent& event : events) {
    // An empty result means that this record completes no key, as with a lone modifier or the
    // first half of a pair. It is not an error, and the loop goes on.
    if (const auto press = decoder.take(event)) {
      // Writes a repeated key out in full, so that a wrong count shows up as a difference in the
      // list: down(vkA, 'a', 3) becomes 'a', 'a', 'a'. A count of zero would add nothing.
      keys.insert(keys.end(), press->times, press->code);
    }
  }
  return keys;
}

// An empty fixture whose name keeps this table's tests apart from those of Layouts, as both are
// instantiated under the prefix Table.
class KeyEvents : public testing::TestWithParam<EventCase> {};

// Comparing whole vectors checks order and number as well as codes, so one stray key from a
// modifier or a release fails the case.
TEST_P(KeyEvents, GiveTheKeysOfThePosixDecoder) { EXPECT_EQ(decode(GetParam().events), GetParam().keys); }

// The virtual-key code of a letter equals its upper-case ASCII code whatever is typed. Case lies
// in the character alone: vkS goes with 'S' after Shift here and would be the same code for 's'.
constexpr std::uint16_t vkA = 0x41;
constexpr std::uint16_t vkS = 0x53;
constexpr std::uint16_t vkB = 0x42;
constexpr std::uint16_t vkE = 0x45;
// Keypad digits are numbered upwards from 0x60, so 0x62 is 2 and 0x63 is 3. With Num Lock off the
// same keys report as Insert, Down and Page Down, which is why the keypad case appears twice in
// the table.
constexpr std::uint16_t vkNumpad0 = 0x60;
constexpr std::uint16_t vkNumpad2 = 0x62;
constexpr std::uint16_t vkNumpad3 = 0x63;
constexpr std::uint16_t vkOemAcute = 0xDD;  // the dead acute accent of many European layouts

// A pair combines as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): 0xD83D and 0xDE00 give
// 0x10000 + 0xF400 + 0x200 = 0x1F600, and the cases with 0x10000 and 0x10FFFF are the two ends of
// that range. A waiting high half is dropped silently when another key or another high half comes,
// and is used up once paired; a low half with nothing waiting gives key::invalidCharacter, even
// with Alt. Escape appears with character 27 and with 0, so it has to be recognised by its virtual
// key.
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
                                             // Two complete Alt strokes, each bringing one half on
                                             // its final key-up. Between the halves come Alt's
                                             // key-down and a keypad digit's two records, and
                                             // these must leave the waiting high half alone. An
                                             // arrow in the same place does drop it, as the case
                                             // with a named key between the halves shows.
                                             std::vector<KeyEvent> events = altNumpad({vkNumpad2}, 0xD83D);
                                             // Kept in a named vector because the insertion below
                                             // needs begin and end of the same object; two
                                             // separate calls would give iterators into different
                                             // temporaries.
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

// Whole key strokes as the console sends them on real keyboard layouts, every record from the
// first modifier down to the last one up. The records follow Microsoft's documentation:
// "KEY_EVENT_RECORD structure" (Windows Console reference) for what a record holds and the bits
// of dwControlKeyState; "About Keyboard Input" (Win32 Keyboard and Mouse Input) for AltGr, which
// the system sends as Left Ctrl with Right Alt and which Ctrl+Alt stands in for, and for dead
// keys, which give no character themselves, the composed character coming with the next key (a
// space giving the accent alone); "Virtual-Key Codes" for the codes; and the layouts of "Windows
// keyboard layouts" (Microsoft Globalization) for where US, US-International, German, French
// and Czech put their characters and dead keys.
namespace stroke {

// With both bits set and a character present, the result is the character itself, so '@' is
// expected and not key::alt('@') or a control code. Right Alt without Ctrl stays an ordinary Alt:
// the same rightAlt bit alone with 'f' gives key::alt('f').
constexpr std::uint32_t altGrHeld = controlKey::rightAlt | controlKey::leftCtrl;

// A key typed with the modifiers given held, and the records of the modifiers around it: Shift,
// Alt (Left or Right), AltGr.
std::vector<KeyEvent> plain(std::uint16_t vk, char16_t character) {
  // The release carries the same character as the press, yet one stroke must give one key. A
  // character of 0 makes this a dead key, which must give none.
  return {down(vk, character), up(vk, character)};
}
std::vector<KeyEvent> shifted(std::uint16_t vk, char16_t character) {
  return {holding(controlKey::shift, down(virtualKey::shift)),
          holding(controlKey::shift, down(vk, character)), holding(controlKey::shift, up(vk, character)),
          up(virtualKey::shift)};
}
// The side is the state bit of the Alt key held, controlKey::leftAlt or controlKey::rightAlt.
// Either one must lead to the same key::alt code.
std::vector<KeyEvent> alt(std::uint32_t side, std::uint16_t vk, char16_t character) {
  // Right Alt is an enhanced key and left Alt is not. The flag describes the key a record reports,
  // not the state of the keyboard, so it goes on the two records of Alt itself and not on those of
  // the letter between them.
  const std::uint32_t menuFlags = side == controlKey::rightAlt ? controlKey::enhanced : 0U;
  return {holding(side | menuFlags, down(virtualKey::menu)), holding(side, down(vk, character)),
          holding(side, up(vk, character)), holding(menuFlags, up(virtualKey::menu))};
}
std::vector<KeyEvent> altGr(std::uint16_t vk, char16_t character) {
  // Each record shows the state after its own event. Ctrl goes down first and up last, so Alt's
  // key-down has both bits, Alt's key-up has only Ctrl left, and Ctrl's key-up has none.
  return {holding(controlKey::leftCtrl, down(virtualKey::control)),
          holding(altGrHeld | controlKey::enhanced, down(virtualKey::menu)),
          holding(altGrHeld, down(vk, character)),
          holding(altGrHeld, up(vk, character)),
          holding(controlKey::leftCtrl | controlKey::enhanced, up(virtualKey::menu)),
          up(virtualKey::control)};
}
// Ctrl+Alt typed by hand, the left keys of each.
std::vector<KeyEvent> ctrlAlt(std::uint16_t vk, char16_t character) {
  // Differs from altGrHeld in having left Alt for right Alt, and none of its records is enhanced.
  // The expected keys match those of AltGr, so a decoder that looked for right Alt alone would
  // fail these cases.
  constexpr std::uint32_t both = controlKey::leftCtrl | controlKey::leftAlt;
  return {holding(controlKey::leftCtrl, down(virtualKey::control)),
          holding(both, down(virtualKey::menu)),
          holding(both, down(vk, character)),
          holding(both, up(vk, character)),
          holding(controlKey::leftCtrl, up(virtualKey::menu)),
          up(virtualKey::control)};
}

// Joins strokes into one list so that a single decoder sees them all. That is what lets a dead key
// be followed by its composed character, and what shows whether a modifier lingers: altGr(vkQ,
// '@') and then plain(vkB, 'b') must end in 'b', not key::alt('b').
std::vector<KeyEvent> then(const std::vector<std::vector<KeyEvent>>& strokes) {
  std::vector<KeyEvent> all;
  for (const auto& part : strokes) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

}  // namespace stroke

constexpr std::uint16_t vkC = 0x43;
constexpr std::uint16_t vkF = 0x46;
constexpr std::uint16_t vkN = 0x4E;
constexpr std::uint16_t vkO = 0x4F;
constexpr std::uint16_t vkQ = 0x51;
constexpr std::uint16_t vkV = 0x56;
constexpr std::uint16_t vkSpace = 0x20;
// The codes of the digit row equal the ASCII digits, but the key need not type a digit: vk2 comes
// with U+00E9 in the French case and U+011B in the Czech one. The expected keys follow the
// character, so a digit must not be derived from the virtual key.
constexpr std::uint16_t vk0 = 0x30;
constexpr std::uint16_t vk2 = 0x32;
constexpr std::uint16_t vk3 = 0x33;
constexpr std::uint16_t vk6 = 0x36;
constexpr std::uint16_t vk7 = 0x37;
constexpr std::uint16_t vk8 = 0x38;
constexpr std::uint16_t vkOemPlus = 0xBB;  // Czech: the ´ ˇ key beside Backspace
constexpr std::uint16_t vkOem4 = 0xDB;     // German: ß ? \\ (AltGr)
constexpr std::uint16_t vkOem5 = 0xDC;     // German: the dead circumflex, left of 1
// The same value as vkOemAcute above. The accent behind this code changes with the layout, so only
// the character of the next key tells what was composed.
constexpr std::uint16_t vkOem6 = 0xDD;     // German: the dead acute and grave; French: the dead circumflex
constexpr std::uint16_t vkOem7 = 0xDE;     // US-International: the dead apostrophe and quote

class Layouts : public testing::TestWithParam<EventCase> {};

// Beyond the characters, this checks that the modifiers and dead keys around them add no keys of
// their own.
TEST_P(Layouts, GiveTheCharactersTheLayoutTypes) { EXPECT_EQ(decode(GetParam().events), GetParam().keys); }

using namespace stroke;

// The German AltGr case runs four strokes of six records each through one decoder and expects
// exactly four keys. Dead keys appear plain, with Shift, with AltGr and with Ctrl+Alt, and give
// nothing until the next stroke. The last two cases mark the limit of that silence: a digit key
// without a character under Ctrl alone or Alt alone was pressed as a key in its own right and has
// to be reported as key::unknownKey.
INSTANTIATE_TEST_SUITE_P(
    Table, Layouts,
    testing::Values(
        EventCase{"us left alt with a letter", alt(controlKey::leftAlt, vkF, 'f'), {key::alt('f')}},
        EventCase{"us right alt with a letter", alt(controlKey::rightAlt, vkF, 'f'), {key::alt('f')}},
        EventCase{"us alt with left of its own moves by a word",
                  {withAlt(down(virtualKey::menu)), withAlt(enhanced(down(virtualKey::left))),
                   withAlt(enhanced(up(virtualKey::left))), up(virtualKey::menu)},
                  {key::wordLeft}},
        EventCase{"us-international shift+6 a dead circumflex then e",
                  then({shifted(vk6, 0), plain(vkE, u'\u00ea')}),
                  {0xEA}},
        EventCase{"us-international a dead quote then a blank",
                  then({plain(vkOem7, 0), plain(vkSpace, '\'')}),
                  {'\''}},
        EventCase{"german altgr characters",
                  then({altGr(vkQ, '@'), altGr(vkE, u'\u20ac'), altGr(vk8, '['), altGr(vkOem4, '\\')}),
                  {'@', 0x20AC, '[', '\\'}},
        EventCase{"german ctrl+alt by hand is altgr", ctrlAlt(vkQ, '@'), {'@'}},
        EventCase{"german altgr+q then b", then({altGr(vkQ, '@'), plain(vkB, 'b')}), {'@', 'b'}},
        EventCase{"german a dead circumflex then o", then({plain(vkOem5, 0), plain(vkO, u'\u00f4')}), {0xF4}},
        EventCase{"german a dead grave with shift then a",
                  then({shifted(vkOem6, 0), plain(vkA, u'\u00e0')}),
                  {0xE0}},
        EventCase{
            "german a dead acute then a blank", then({plain(vkOem6, 0), plain(vkSpace, u'\u00b4')}), {0xB4}},
        EventCase{"french the digit row gives its letters",
                  then({plain(vk2, u'\u00e9'), plain(vk7, u'\u00e8')}),
                  {0xE9, 0xE8}},
        EventCase{"french altgr characters", then({altGr(vk0, '@'), altGr(vkE, u'\u20ac')}), {'@', 0x20AC}},
        EventCase{"french altgr+2 a dead tilde then n", then({altGr(vk2, 0), plain(vkN, u'\u00f1')}), {0xF1}},
        EventCase{
            "french altgr+7 a dead grave then a blank", then({altGr(vk7, 0), plain(vkSpace, '`')}), {'`'}},
        EventCase{"french a dead circumflex then e", then({plain(vkOem6, 0), plain(vkE, u'\u00ea')}), {0xEA}},
        EventCase{"czech the digit row gives its letters",
                  then({plain(vk2, u'\u011b'), plain(vk3, u'\u0161')}),
                  {0x11B, 0x161}},
        EventCase{"czech altgr characters", then({altGr(vkQ, '\\'), altGr(vkV, '@')}), {'\\', '@'}},
        EventCase{"czech altgr+2 a dead caron then c", then({altGr(vk2, 0), plain(vkC, u'\u010d')}), {0x10D}},
        EventCase{"czech altgr+2 a dead caron then a blank",
                  then({altGr(vk2, 0), plain(vkSpace, u'\u02c7')}),
                  {0x2C7}},
        EventCase{"czech ctrl+alt+3 by hand a dead circumflex then o",
                  then({ctrlAlt(vk3, 0), plain(vkO, u'\u00f4')}),
                  {0xF4}},
        EventCase{"czech a dead acute then a", then({plain(vkOemPlus, 0), plain(vkA, u'\u00e1')}), {0xE1}},
        EventCase{"czech a dead caron with shift then a blank",
                  then({shifted(vkOemPlus, 0), plain(vkSpace, u'\u02c7')}),
                  {0x2C7}},
        EventCase{"ctrl with a digit of no character is a key", {withCtrl(down(vk2))}, {key::unknownKey}},
        EventCase{"alt with a digit of no character is a key", {withAlt(down(vk2))}, {key::unknownKey}}),
    CaseName());

}  // namespace
