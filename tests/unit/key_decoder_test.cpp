// SPDX-License-Identifier: MIT
#include "console/input/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "console/input/key_codes.h"
#include "support/case_name.h"
#include "support/key_script.h"

namespace {

// A pause of that many milliseconds between bytes, in which nothing arrives.
std::string pause(int milliseconds) {
  // Three bytes: the mark twice, then the length. The length has one byte, so 255 is the longest
  // single pause and a longer wait is written as several, 500 as pause(255) + pause(245). A pause
  // of 0 puts a NUL in the string, which the list of characters keeps where a C string would end.
  return {static_cast<char>(keyScript::pauseMark), static_cast<char>(keyScript::pauseMark),
          static_cast<char>(milliseconds)};
}

// Exactly the delay, the shortest wait that counts as having run out: the tables expect a pause of
// 49 to leave a sequence whole, and 30 + 20 to end it.
const std::string quiet = pause(KeyDecoder::escapeDelayMs);

// Copied into a vector so that a result compares with the expected lists and prints when it
// differs.
std::vector<int> keysOf(const KeyDecoder::Keys& keys) { return {keys.begin(), keys.end()}; }
// What a push or a wait gives while no key is complete.
const std::vector<int> none;

// Feeds the bytes and pauses, then waits out the delay, and gives every key in order.
std::vector<int> decode(const std::string& input, int escapeDelay = KeyDecoder::escapeDelayMs) {
  // A new decoder for each call, so that a half-read key or a CR waiting for its LF can't leak
  // from one case into the next.
  KeyDecoder decoder;
  // Set before the first byte, so that the whole script is read under one delay.
  decoder.useEscapeDelay(escapeDelay);
  std::vector<int> keys;
  const auto take = [&](int key) { keys.push_back(key); };
  // The pauses inside the script are played here too, so a key that a pause completes takes its
  // place before the keys of the bytes after it.
  keyScript::play(decoder, input, take);
  // Played on the same decoder, since some input has no end of its own: a lone Escape or a cut-off
  // "[12" becomes a key only when quiet follows. The quiet has to outlast the delay passed in, or
  // the check below fails for an Escape at the end.
  keyScript::play(decoder, keyScript::longQuiet, take);
  // Bytes still held back would be missing from the result without a trace. The check doesn't stop
  // the call, so the keys are still compared and both failures show.
  EXPECT_FALSE(decoder.midKey());
  return keys;
}

// One row of a table, shared by the suites for both delays.
struct Case {
  const char* what;
  // May hold pauses among the bytes, as pause() writes them.
  std::string bytes;
  // In order, and empty where the input must give no key at all, as a paste mark alone does.
  std::vector<int> keys;
};

// Two tables run through this suite, the general one and the one of bytes that aren't valid UTF-8;
// both use the short delay.
class KeyDecoding : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, GivesOneCodePerKey) {
  const Case& c = GetParam();
  EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

// A string of its own, joined with +, because a hex escape takes in every hex digit after it:
// "\x1BA" would be read as the one number 0x1BA, not as Escape and A.
const std::string esc = "\x1B";

// Some rows guard against a particular slip. 4294967299 is 2^32 + 3, so a number wrapped to 32
// bits would pass for 3, which is Delete, while 0000000000003 really is 3 and must give it. In
// "[1[A" the second bracket ends the sequence, as any byte from 0x40 to 0x7E does, so A is a plain
// key; directly after the first bracket it opens the Linux console's form instead. In "[1;5D" the
// modifier is 5 - 1 = 4, Ctrl; 3 gives Alt, 7 both and 2 only Shift, which leaves a plain Left.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoding,
    testing::Values(
        // Plain keys.
        Case{"letters", "aZs", {'a', 'Z', 's'}}, Case{"digit and space", "7 ", {'7', ' '}},
        Case{"enter", "\r", {key::enter}}, Case{"line feed", "\n", {10}}, Case{"tab", "\t", {key::tab}},
        Case{"backspace", "\x7F\b", {key::backspace, 8}}, Case{"ctrl-a and ctrl-z", "\x01\x1A", {1, 26}},
        Case{"nul", std::string(1, '\0'), {0}},
        // Escape.
        Case{"escape alone", esc, {key::escape}},
        Case{"escape then a letter after a pause", esc + quiet + "a", {key::escape, 'a'}},
        Case{"two escapes", esc + esc, {key::escape, key::escape}}, Case{"alt+a", esc + "a", {key::alt('a')}},
        Case{"alt+enter", esc + "\r", {key::alt(key::enter)}},
        Case{"alt+[ alone", esc + "[", {key::alt('[')}}, Case{"alt+O alone", esc + "O", {key::alt('O')}},
        Case{"alt+e acute", esc + "\xC3\xA9", {key::alt(0xE9)}},
        // The Escape delay: pauses since the last byte add up; a byte starts the count again.
        Case{"a pause just short of the delay", esc + "[" + pause(49) + "A", {key::up}},
        Case{"a pause of nothing", esc + pause(0) + "[A", {key::up}},
        Case{"a pause after each byte", esc + pause(40) + "[" + pause(40) + "A", {key::up}},
        Case{"pauses that add up to the delay", esc + pause(30) + pause(20) + "a", {key::escape, 'a'}},
        Case{"a pause of the delay inside a sequence", esc + "[" + quiet + "A", {key::alt('['), 'A'}},
        Case{"a pause far past the delay", esc + pause(255) + "x", {key::escape, 'x'}},
        Case{"a pause between plain keys", "a" + pause(49) + esc + pause(1) + "b", {'a', key::alt('b')}},
        // Cursor keys, CSI and SS3 forms.
        Case{"csi arrows",
             esc + "[A" + esc + "[B" + esc + "[C" + esc + "[D",
             {key::up, key::down, key::right, key::left}},
        Case{"ss3 arrows",
             esc + "OA" + esc + "OB" + esc + "OC" + esc + "OD",
             {key::up, key::down, key::right, key::left}},
        Case{"ctrl+up", esc + "[1;5A", {key::up}},
        Case{"home and end",
             esc + "[H" + esc + "[F" + esc + "OH" + esc + "OF" + esc + "[1~" + esc + "[4~" + esc + "[7~" +
                 esc + "[8~",
             {key::home, key::end, key::home, key::end, key::home, key::end, key::home, key::end}},
        Case{"editing keys",
             esc + "[2~" + esc + "[3~" + esc + "[5~" + esc + "[6~" + esc + "[3;2~",
             {key::insert, key::del, key::pageUp, key::pageDown, key::del}},
        // Function keys in xterm, vt220 and Linux console forms.
        Case{"f1-f4 ss3",
             esc + "OP" + esc + "OQ" + esc + "OR" + esc + "OS",
             {key::function(1), key::function(2), key::function(3), key::function(4)}},
        Case{"f1-f4 csi with modifiers", esc + "[1;2P" + esc + "[1;5S", {key::function(1), key::function(4)}},
        Case{"f1-f5 vt220",
             esc + "[11~" + esc + "[12~" + esc + "[13~" + esc + "[14~" + esc + "[15~",
             {key::function(1), key::function(2), key::function(3), key::function(4), key::function(5)}},
        Case{"f6-f12",
             esc + "[17~" + esc + "[18~" + esc + "[19~" + esc + "[20~" + esc + "[21~" + esc + "[23~" + esc +
                 "[24~",
             {key::function(6), key::function(7), key::function(8), key::function(9), key::function(10),
              key::function(11), key::f12}},
        Case{"f1-f5 linux console", esc + "[[A" + esc + "[[E", {key::function(1), key::function(5)}},
        Case{"modified f5", esc + "[15;5~", {key::function(5)}},
        // Unknown and broken sequences are swallowed whole, as one key.
        Case{"unknown tilde number", esc + "[99~", {key::unknownKey}},
        Case{"unknown final", esc + "[5Z" + esc + "[Z", {key::unknownKey, key::unknownKey}},
        Case{"private parameters", esc + "[?25h", {key::unknownKey}},
        Case{"intermediate byte", esc + "[1 q", {key::unknownKey}},
        Case{"an intermediate byte stays with its sequence",
             esc + "[1 q" + esc + "[A",
             {key::unknownKey, key::up}},
        Case{"intermediate byte cut off by quiet", esc + "[ " + quiet, {key::unknownKey}},
        Case{"bracket after parameters is a final byte", esc + "[1[A", {key::unknownKey, 'A'}},
        Case{"parameters too long to name a key", esc + "[3;1234567890123456~", {key::unknownKey}},
        Case{"a number past 32 bits", esc + "[4294967299~", {key::unknownKey}},
        Case{"private cursor key", esc + "[?A", {key::unknownKey}},
        Case{"cursor keys take no count", esc + "[2A" + esc + "[2H", {key::unknownKey, key::unknownKey}},
        Case{"very long parameters", esc + "[" + std::string(40, '1') + "~x", {key::unknownKey, 'x'}},
        Case{"a number too large for any key",
             esc + "[999999999999999~" + esc + "[0000000000003~",
             {key::unknownKey, key::del}},
        Case{"unknown ss3", esc + "Oz", {key::unknownKey}},
        Case{"ss3 modifier cut off by quiet", esc + "O5" + quiet, {key::unknownKey}},
        Case{"f1 ss3 with a modifier", esc + "O5P", {key::function(1)}},
        Case{"csi cut off by quiet", esc + "[12", {key::unknownKey}},
        Case{"csi broken by a control", esc + "[12\r", {key::unknownKey, key::enter}},
        Case{"csi broken by escape", esc + "[1" + esc + "[A", {key::unknownKey, key::up}},
        Case{"linux console cut off", esc + "[[", {key::unknownKey}},
        // UTF-8.
        Case{"two-byte", "\xC3\xA9", {0xE9}}, Case{"three-byte", "\xE2\x82\xAC", {0x20AC}},
        Case{"four-byte", "\xF0\x9F\x98\x80", {0x1F600}},
        Case{"highest", "\xF4\x8F\xBF\xBF", {key::lastCodePoint}},
        Case{"lone continuation", "\x80", {key::rawByte(0x80)}},
        Case{"overlong two-byte", "\xC0\xAF", {key::rawByte(0xC0), key::rawByte(0xAF)}},
        Case{"overlong three-byte",
             "\xE0\x80\xAF",
             {key::rawByte(0xE0), key::rawByte(0x80), key::rawByte(0xAF)}},
        Case{"surrogate", "\xED\xA0\x80", {key::rawByte(0xED), key::rawByte(0xA0), key::rawByte(0x80)}},
        Case{"beyond U+10FFFF",
             "\xF4\x90\x80\x80",
             {key::rawByte(0xF4), key::rawByte(0x90), key::rawByte(0x80), key::rawByte(0x80)}},
        Case{"invalid lead bytes", "\xF5\xFF", {key::rawByte(0xF5), key::rawByte(0xFF)}},
        Case{"invalid lead byte before continuations",
             "\xF5\x80\x80\x80",
             {key::rawByte(0xF5), key::rawByte(0x80), key::rawByte(0x80), key::rawByte(0x80)}},
        Case{"truncated then ascii", "\xE2\x82z", {key::rawByte(0xE2), key::rawByte(0x82), 'z'}},
        Case{"truncated then quiet", "\xE2\x82" + quiet + "z", {key::rawByte(0xE2), key::rawByte(0x82), 'z'}},
        Case{"truncated then escape", "\xC3" + esc + "[A", {key::rawByte(0xC3), key::up}},
        Case{"truncated then a new character", "\xC3\xC3\xA9", {key::rawByte(0xC3), 0xE9}},
        Case{"escape then invalid byte", esc + "\x80", {key::escape, key::rawByte(0x80)}},
        // Ctrl or Alt with Left and Right, by a word; Shift alone is no such key.
        Case{"ctrl-left and ctrl-right",
             esc + "[1;5D" + esc + "[1;5C" + esc + "[1;3D" + esc + "[1;7C",
             {key::wordLeft, key::wordRight, key::wordLeft, key::wordRight}},
        Case{"shift-left is left", esc + "[1;2D", {key::left}},
        Case{"ctrl-up is up", esc + "[1;5A", {key::up}},
        Case{"rxvt ctrl-left and ctrl-right", esc + "Od" + esc + "Oc", {key::wordLeft, key::wordRight}},
        // Pastes.
        Case{"cr lf is one enter", "a\r\nb\r\n", {'a', key::enter, 'b', key::enter}},
        Case{"cr lf in one burst", "\r" + pause(KeyDecoder::escapeDelayMs - 1) + "\n", {key::enter}},
        Case{"an lf after the delay is a key of its own", "\r" + quiet + "\n", {key::enter, 10}},
        Case{"an lf long after a cr", "\r" + pause(255) + pause(245) + "\n", {key::enter, 10}},
        Case{"cr cr lf", "\r\r\n", {key::enter, key::enter}},
        Case{"lf cr is two keys", "\n\r", {10, key::enter}},
        Case{"lf after a cr and a letter", "\ra\n", {key::enter, 'a', 10}},
        Case{"lf after alt-enter", esc + "\r\n", {key::alt(key::enter), 10}},
        Case{"a cr breaking off a sequence, then lf", esc + "[1\r\n", {key::unknownKey, key::enter}},
        // A key between the CR and the LF: the LF is then no part of that line end, and a key.
        Case{"cr, an arrow, then lf", "\r" + esc + "[A\n", {key::enter, key::up, 10}},
        Case{"cr, an ss3 arrow, then lf", "\r" + esc + "OA\n", {key::enter, key::up, 10}},
        Case{"cr, alt and a letter, then lf", "\r" + esc + "a\n", {key::enter, key::alt('a'), 10}},
        Case{"cr, a sequence the lf breaks off", "\r" + esc + "[\n", {key::enter, key::alt('['), 10}},
        Case{"cr, an arrow after a pause, then lf",
             "\r" + pause(10) + esc + "[A" + pause(10) + "\n",
             {key::enter, key::up, 10}},
        Case{"bracketed paste marks are no keys",
             esc + "[200~k 5\r" + esc + "[201~s",
             {'k', ' ', '5', key::enter, 's'}},
        Case{"a paste mark alone", esc + "[201~", {}},
        Case{"other numbers near the marks are unknown keys",
             esc + "[202~" + esc + "[2000~" + esc + "[200;2~",
             {key::unknownKey, key::unknownKey, key::unknownKey}}),
    CaseName());

// Bytes that are no part of valid UTF-8, as a Latin-1 keyboard or a broken character sends
// them: each a key of its own, kept as it came.
INSTANTIATE_TEST_SUITE_P(
    KeptBytes, KeyDecoding,
    testing::Values(
        Case{"a latin-1 letter", "caf\xE9", {'c', 'a', 'f', key::rawByte(0xE9)}},
        Case{"latin-1 bytes one by one",
             "\xE9\xE9\x85",
             {key::rawByte(0xE9), key::rawByte(0xE9), key::rawByte(0x85)}},
        Case{"escape then a latin-1 letter", esc + "\xE9", {key::escape, key::rawByte(0xE9)}},
        Case{"a cut-off character at a pause",
             "\xF0\x9F\x98" + quiet,
             {key::rawByte(0xF0), key::rawByte(0x9F), key::rawByte(0x98)}},
        Case{"a cut-off character before a new one",
             "\xE2\x82\xC3\xA9",
             {key::rawByte(0xE2), key::rawByte(0x82), 0xE9}},
        Case{"a lead byte whose continuation comes late",
             "\xC3" + quiet + "\xA9",
             {key::rawByte(0xC3), key::rawByte(0xA9)}},
        Case{"escape then a cut-off character", esc + "\xC3z", {key::escape, key::rawByte(0xC3), 'z'}},
        // The Escape goes with the cut-off bytes, not with the character after them.
        Case{"escape then a cut-off character before a new one",
             esc + "\xC3\xC3\xA9",
             {key::escape, key::rawByte(0xC3), 0xE9}},
        Case{"escape then a cut-off character at a pause",
             esc + "\xE2\x82" + quiet,
             {key::escape, key::rawByte(0xE2), key::rawByte(0x82)}}),
    CaseName());

// In a line a lone Escape waits longer for the rest of its sequence; nothing else does.
class LineKeyDecoding : public testing::TestWithParam<Case> {};

// The same path as the suite above with only the delay changed, so a row that differs between the
// two shows what the longer wait does.
TEST_P(LineKeyDecoding, GivesOneCodePerKey) {
  const Case& c = GetParam();
  EXPECT_EQ(decode(c.bytes, KeyDecoder::lineEscapeDelayMs), c.keys) << c.what;
}

// The rows put the limit at 500: 255 + 244 = 499 still joins Escape and "[D" into Left, while 255
// + 245 = 500 gives Escape and then two plain characters. The longer wait holds only while Escape
// is the sole byte pending. Once "[" has come, the short delay applies again, and a quiet of that
// length turns the two into Alt with a bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, LineKeyDecoding,
    testing::Values(
        Case{"a sequence split after its escape", esc + pause(200) + "[D", {key::left}},
        Case{"just inside the wait", esc + pause(255) + pause(244) + "[D", {key::left}},
        Case{"past the wait", esc + pause(255) + pause(245) + "[D", {key::escape, '[', 'D'}},
        Case{"alt with a letter", esc + pause(100) + "b", {key::alt('b')}},
        Case{"a sequence split later keeps the short delay", esc + "[" + quiet + "D", {key::alt('['), 'D'}},
        Case{"a cut-off character keeps the short delay",
             "\xC3" + quiet + "\xA9",
             {key::rawByte(0xC3), key::rawByte(0xA9)}},
        Case{"an lf keeps the short delay", "\r" + quiet + "\n", {key::enter, 10}}),
    CaseName());

// Drives the decoder byte by byte, where decode() shows only the final list: it pins down when a
// key comes out and when midKey() asks the caller to go on waiting.
TEST(KeyDecoder, WaitsForTheRestOfAKey) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.midKey());
  // Escape can't be given out yet, as it may be a key or the start of a sequence.
  EXPECT_EQ(keysOf(decoder.push(0x1B)), none);
  EXPECT_TRUE(decoder.midKey());
  EXPECT_EQ(keysOf(decoder.push('[')), none);
  // The final byte completes the key at once, with no wait needed.
  EXPECT_EQ(keysOf(decoder.push('A')), std::vector{key::up});
  EXPECT_FALSE(decoder.midKey());
  // Quiet after a finished key must not give a second one out of bytes already used.
  EXPECT_EQ(keysOf(decoder.timePassed(KeyDecoder::escapeDelayMs)), none);
}

// Waits as the reader measures them, which a clock set back or a very long wait could give.
TEST(KeyDecoder, TakesAnyLengthOfWait) {
  KeyDecoder decoder;
  decoder.push(0x1B);
  // A negative wait has to count as nothing. Were it added, the sum after the next two calls would
  // be -1000 + 49 + 1 = -950, and the Escape would stay held back.
  EXPECT_EQ(keysOf(decoder.timePassed(-1000)), none);
  EXPECT_EQ(keysOf(decoder.timePassed(KeyDecoder::escapeDelayMs - 1)), none);
  // 49 + 1 reaches the delay, so this last millisecond releases the key.
  EXPECT_EQ(keysOf(decoder.timePassed(1)), std::vector{key::escape});
  // A second Escape starts its own count; the time that released the first isn't carried over.
  decoder.push(0x1B);
  // One millisecond goes first on purpose: with 1 already counted, plainly adding the largest int
  // would overflow, which is undefined for signed numbers.
  EXPECT_EQ(keysOf(decoder.timePassed(1)), none);
  EXPECT_EQ(keysOf(decoder.timePassed(std::numeric_limits<int>::max())), std::vector{key::escape});
  EXPECT_FALSE(decoder.midKey());
}

// Characters, special keys, Alt combinations and raw bytes share one int, so this test is what
// keeps the others out of a line's text.
TEST(KeyCodes, OnlyCharactersArePrintable) {
  // int{'a'} gives the list a single type; a char next to ints would not compile here.
  for (const int code : {int{'a'}, int{' '}, int{'~'}, 0xE9, 0x20AC, 0x1F600}) {
    EXPECT_TRUE(key::isPrintable(code)) << code;
  }
  // 0xE9 is printable above as a character, but rawByte(0xE9) isn't: the code tells a decoded
  // letter from a byte that formed none. 0x85 fails as a C1 control, although it is a valid code
  // point.
  for (const int code : {-1, 0, key::enter, key::escape, key::backspace, 0x85, key::up, key::f12,
                         key::unknownKey, key::invalidCharacter, key::alt('a'), key::rawByte(0x80),
                         key::rawByte(0xE9), key::rawByte(0xFF), key::wordLeft}) {
    EXPECT_FALSE(key::isPrintable(code)) << code;
  }
}

// Goes through all 128 bytes with the high bit set, the ones that can fail to form a character; a
// lower byte is ASCII and valid by itself.
TEST(KeyCodes, RawBytesAreTheirOwnCodes) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    EXPECT_TRUE(key::isRawByte(key::rawByte(byte))) << byte;
    // The byte must come back unchanged, since text typed in another encoding is kept as it came.
    EXPECT_EQ(key::rawByteOf(key::rawByte(byte)), byte);
    // Together with the next check, this places the raw codes above every character and below
    // altBase, so neither kind can be mistaken for them.
    EXPECT_GT(key::rawByte(byte), key::lastCodePoint);
    EXPECT_LT(key::rawByte(byte), key::altBase);
  }
  // 0x7F and 0x100 lie one step outside the range at either end, so a bound that is off by one
  // fails here. 0xE9 and 0xFF are the same numbers as plain characters and must not count as
  // bytes.
  for (const int code :
       {0xE9, 0xFF, key::rawByte(0x7F), key::rawByte(0x100), key::invalidCharacter, key::alt(0xE9)}) {
    EXPECT_FALSE(key::isRawByte(code)) << code;
  }
}

}  // namespace
