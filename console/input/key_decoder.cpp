// SPDX-License-Identifier: MIT
#include "console/input/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "console/input/key_codes.h"

namespace {

// Decodes a terminal's byte stream with a state machine: push hands each byte to the handler of
// the current state, which either waits for more or returns to ground with a key. A sequence left
// incomplete is ended by quiet, reached when the waits add up to the delay or when breakOff meets
// a byte that does not fit. Keys beyond the one returned go through a small ring, so the caller
// has to empty it with takePending before it pushes again, or keys come out of order.
constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;

// These three ranges do not overlap and together cover 0x20 to 0x7E; a control byte, 0x7F or a
// byte from 0x80 on fits none and breaks a sequence off.
bool isParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// Keys that CSI and SS3 share by their final byte.
std::optional<int> cursorKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return key::up;
    case 'B':
      return key::down;
    case 'C':
      return key::right;
    case 'D':
      return key::left;
    case 'H':
      return key::home;
    case 'F':
      return key::end;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // P to S are F1 to F4: 'R' - 'P' + 1 is 3, so F3.
      return key::function(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// The keys of "ESC [ n ~", by n.
int tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return key::home;
    case 2:
      return key::insert;
    case 3:
      return key::del;
    case 4:
    case 8:
      return key::end;
    case 5:
      return key::pageUp;
    case 6:
      return key::pageDown;
    default:
      break;
  }
  // The numbers skip 16 and 22, so each group has its own offset: 15 is F5, 17 is F6 (17 - 11), 21
  // is F10 and 23 is F11.
  if (number >= 11 && number <= 15) {
    return key::function(number - 10);
  }
  if (number >= 17 && number <= 21) {
    return key::function(number - 11);
  }
  if (number == 23 || number == 24) {
    return key::function(number - 12);
  }
  return key::unknownKey;
}

}  // namespace

KeyDecoder::Keys KeyDecoder::push(std::uint8_t byte) { return collect(step(byte)); }

KeyDecoder::Keys KeyDecoder::collect(std::optional<int> first) {
  Keys keys;
  if (first) {
    keys.add(*first);
  }
  while (const auto key = takePending()) {
    keys.add(*key);
  }
  return keys;
}

std::optional<int> KeyDecoder::step(std::uint8_t byte) {
  waitedMs = 0;
  const bool endsCarriageReturn = afterCarriageReturn;
  afterCarriageReturn = false;
  if (state == State::ground && byte == lineFeed && endsCarriageReturn) {
    return std::nullopt;  // CR LF, as a pasted Windows text ends its lines: one Enter
  }
  switch (state) {
    case State::ground:
      return fromGround(byte);
    case State::escape:
      return inEscape(byte);
    case State::csi:
      return inCsi(byte);
    case State::linuxFunction:
      return inLinuxFunction(byte);
    case State::ss3:
      return inSs3(byte);
    case State::utf8:
      return inUtf8(byte);
  }
  return std::nullopt;
}

KeyDecoder::Keys KeyDecoder::timePassed(int milliseconds) {
  const int longest = std::max(escapeWaitMs, escapeDelayMs);
  waitedMs = std::clamp(milliseconds, 0, longest - waitedMs) + waitedMs;
  if (waitedMs >= escapeDelayMs) {
    afterCarriageReturn = false;  // an LF this late is a key of its own
  }
  return collect(waitedMs < delayMs() ? std::nullopt : quiet());
}

std::optional<int> KeyDecoder::quiet() {
  switch (state) {
    case State::ground:
      return std::nullopt;
    case State::escape:
      return finish(key::escape);
    case State::csi:
      return finish(sawParameters || sawIntermediate ? key::unknownKey : key::alt('['));
    case State::ss3:
      return finish(sawParameters ? key::unknownKey : key::alt('O'));
    case State::linuxFunction:
      return finish(key::unknownKey);
    case State::utf8:
      state = State::ground;
      addCut(utf8.end());
      return takePending();
  }
  return std::nullopt;
}

std::optional<int> KeyDecoder::takePending() {
  if (pendingCount == 0) {
    return std::nullopt;
  }
  const int key = pending.at(pendingFirst);
  pendingFirst = (pendingFirst + 1) % pending.size();
  --pendingCount;
  return key;
}

void KeyDecoder::addPending(std::optional<int> key) {
  // An empty key is skipped, so callers can pass on a handler's result unchecked. A full ring
  // drops the key, but if it is drained between pushes at most four wait.
  if (key && pendingCount < pending.size()) {
    pending.at((pendingFirst + pendingCount) % pending.size()) = *key;
    ++pendingCount;
  }
}

std::optional<int> KeyDecoder::finish(int code) {
  state = State::ground;
  return code;
}

std::optional<int> KeyDecoder::breakOff(std::uint8_t byte) {
  // The old sequence must end first: quiet reads the state and the partial bytes, which fromGround
  // may overwrite. ESC ESC [ A thus gives Escape, then Up.
  const std::optional<int> ended = quiet();
  addPending(fromGround(byte));
  return ended;
}

std::optional<int> KeyDecoder::fromGround(std::uint8_t byte) {
  if (byte == esc) {
    state = State::escape;
    return std::nullopt;
  }
  if (byte < 0x80) {
    afterCarriageReturn = byte == carriageReturn;
    return byte;
  }
  return startUtf8(byte, false);
}

std::optional<int> KeyDecoder::inEscape(std::uint8_t byte) {
  parameterLength = 0;
  sawParameters = false;
  sawIntermediate = false;
  if (byte == '[') {
    state = State::csi;
    return std::nullopt;
  }
  if (byte == 'O') {
    state = State::ss3;
    return std::nullopt;
  }
  if (byte == esc) {
    return breakOff(byte);
  }
  if (byte < 0x80) {
    return finish(key::alt(byte));
  }
  const std::optional<int> invalid = startUtf8(byte, true);
  if (invalid) {  // not a lead byte: the Escape stands alone
    addPending(invalid);
    return key::escape;
  }
  return std::nullopt;
}

std::optional<int> KeyDecoder::inCsi(std::uint8_t byte) {
  // Tested before the final bytes, since '[' (0x5B) is one of them and would end the sequence as
  // an unknown key.
  if (!sawParameters && !sawIntermediate && byte == '[') {
    state = State::linuxFunction;  // the Linux console's F1 to F5: ESC [ [ A to E
    return std::nullopt;
  }
  // A parameter after an intermediate byte is malformed and falls through to breakOff, where it
  // becomes a key of its own.
  if (isParameter(byte) && !sawIntermediate) {
    sawParameters = true;
    // Excess parameters are dropped but still consumed, so they do not show up as typed
    // characters.
    if (parameterLength < parameters.size()) {
      parameters.at(parameterLength++) = static_cast<char>(byte);
    }
    return std::nullopt;
  }
  if (isIntermediate(byte)) {
    sawIntermediate = true;
    return std::nullopt;
  }
  if (isFinal(byte)) {
    if (isPasteMark(byte)) {
      state = State::ground;
      return std::nullopt;
    }
    return finish(csiKey(byte));
  }
  return breakOff(byte);
}

// A terminal left in bracketed-paste mode by another program wraps each paste in these.
bool KeyDecoder::isPasteMark(std::uint8_t final) const {
  const std::string_view given(parameters.data(), parameterLength);
  return final == '~' && !sawIntermediate && (given == "200" || given == "201");
}

int KeyDecoder::csiKey(std::uint8_t final) const {
  // A full array may have been cut short, so even exactly 16 parameter characters name no key.
  if (sawIntermediate || parameterLength == parameters.size()) {
    return key::unknownKey;
  }
  // The first parameter names the key; a second one, the modifiers, is not told apart.
  int number = 0;
  bool hasNumber = false;
  std::size_t at = 0;
  constexpr int beyondEveryKey = 1000;  // held there, so that a long number cannot overflow
  for (; at < parameterLength && parameters.at(at) >= '0' && parameters.at(at) <= '9'; ++at) {
    number = std::min(number * 10 + (parameters.at(at) - '0'), beyondEveryKey);
    hasNumber = true;
  }
  if (at < parameterLength && parameters.at(at) != ';') {
    return key::unknownKey;  // a private or malformed parameter
  }
  if (final == '~') {
    return hasNumber ? tildeKey(number) : key::unknownKey;
  }
  // Before a letter the first number can only be 1 or absent: ESC [ 1 ; 5 C passes, ESC [ 2 C does
  // not.
  if (hasNumber && number != 1) {
    return key::unknownKey;
  }
  // The modifiers, 1 + a sum of Shift 1, Alt 2 and Ctrl 4: Ctrl or Alt moves Left and Right by a word.
  int modifiers = 0;
  // Steps over the ';'. Without one, at is now past the end and modifiers stays 0.
  for (++at; at < parameterLength && parameters.at(at) >= '0' && parameters.at(at) <= '9'; ++at) {
    modifiers = std::min(modifiers * 10 + (parameters.at(at) - '0'), beyondEveryKey);
  }
  // 5 is Ctrl (4 & 6 is 4) and moves by a word; 2 is Shift (1 & 6 is 0) and does not. The lower
  // bound matters: for 0, -1 & 6 would be 6.
  const bool byWord = modifiers >= 2 && modifiers <= 16 && ((modifiers - 1) & 6) != 0;
  if (byWord && (final == 'C' || final == 'D')) {
    return final == 'C' ? key::wordRight : key::wordLeft;
  }
  return cursorKey(final).value_or(key::unknownKey);
}

std::optional<int> KeyDecoder::inLinuxFunction(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'E') {
    return finish(key::function(byte - 'A' + 1));
  }
  if (isFinal(byte)) {
    return finish(key::unknownKey);
  }
  return breakOff(byte);
}

std::optional<int> KeyDecoder::inSs3(std::uint8_t byte) {
  if (isParameter(byte)) {
    sawParameters = true;  // a modifier, as some terminals send before the final byte
    return std::nullopt;
  }
  // Lowercase finals are unknown to cursorKey, so they are caught before the general case.
  if (!sawParameters && (byte == 'c' || byte == 'd')) {
    return finish(byte == 'c' ? key::wordRight : key::wordLeft);  // rxvt's Ctrl-Right and Ctrl-Left
  }
  if (isFinal(byte)) {
    return finish(cursorKey(byte).value_or(key::unknownKey));
  }
  return breakOff(byte);
}

void KeyDecoder::addCut(const Utf8Decoder::Cut& cut) {
  if (alt) {
    addPending(key::escape);
  }
  for (const std::uint8_t byte : cut.view()) {
    addPending(key::rawByte(byte));
  }
}

// A lead byte begins a character; any other byte above 0x7F is one kept alone.
std::optional<int> KeyDecoder::startUtf8(std::uint8_t lead, bool withAlt) {
  if (utf8.push(lead).kind != Utf8Decoder::Kind::more) {
    return finish(key::rawByte(lead));
  }
  alt = withAlt;
  state = State::utf8;
  return std::nullopt;
}

std::optional<int> KeyDecoder::inUtf8(std::uint8_t byte) {
  if (byte < 0x80) {
    return breakOff(byte);  // ends the character, and is read as every byte below 0x80 is
  }
  const Utf8Decoder::Step step = utf8.push(byte);
  if (!step.cut.empty()) {  // the byte starts anew: a character's lead, or a byte kept alone
    addCut(step.cut);
    alt = false;
    if (step.kind == Utf8Decoder::Kind::invalid) {
      state = State::ground;
      addPending(key::rawByte(byte));
    }
    return takePending();
  }
  if (step.kind == Utf8Decoder::Kind::more) {
    return std::nullopt;
  }
  const auto code = static_cast<int>(step.point);
  return finish(alt ? key::alt(code) : code);
}
