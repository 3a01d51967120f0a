// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Turns the bytes a terminal sends into keys. It does no input of its own, nor keeps a clock: the
// reader pushes bytes one at a time and says how long it then waited in vain, so every case, the
// timing included, can be tested from a table.
//
// Plain bytes, whole UTF-8 characters, CSI (ESC [ ... final) and SS3 (ESC O x) sequences and
// Alt+key (ESC then a character) each give one key. Escape alone is only known once nothing
// follows it for escapeDelayMs. A byte that cannot continue the sequence in progress ends that
// sequence as one key and starts the next, never losing a byte.
class KeyDecoder {
 public:
  // How long a key's bytes may be apart. Past it, an Escape is the Escape key itself. Long
  // enough for a sequence sent over a slow link, short enough not to be felt.
  static constexpr int escapeDelayMs = 50;

  // Takes the next byte; gives a key if this byte completes one.
  std::optional<int> push(std::uint8_t byte);
  // The reader waited this long since the last byte and nothing came: once the waits since that
  // byte add up to the delay, ends the key in progress, if any.
  std::optional<int> timePassed(int milliseconds);
  // A key the last push completed besides the one it gave, to hand out before reading further.
  std::optional<int> takePending();
  // Placeholders until the decoder's own versions land. Without UTF-8 each byte from 0x80 is a
  // character by itself; kept invalid bytes come out as key::rawByte, one key per byte.
  void useUtf8(bool on) { utf8 = on; }
  void keepInvalidBytes(bool on) { keepInvalid = on; }

  // Whether a key has begun and awaits more bytes.
  [[nodiscard]] bool midKey() const { return state != State::ground; }

 private:
  enum class State : std::uint8_t { ground, escape, csi, linuxFunction, ss3, utf8 };

  // Ends the key in progress, if any, as the delay's end does.
  std::optional<int> quiet();

  std::optional<int> fromGround(std::uint8_t byte);
  std::optional<int> inEscape(std::uint8_t byte);
  std::optional<int> inCsi(std::uint8_t byte);
  std::optional<int> inLinuxFunction(std::uint8_t byte);
  std::optional<int> inSs3(std::uint8_t byte);
  std::optional<int> inUtf8(std::uint8_t byte);
  std::optional<int> startUtf8(std::uint8_t lead, bool withAlt);
  // Ends the sequence in progress as one key and takes byte as the start of the next.
  std::optional<int> breakOff(std::uint8_t byte);
  std::optional<int> finish(int code);
  [[nodiscard]] int csiKey(std::uint8_t final) const;

  State state = State::ground;
  bool utf8 = true;
  bool keepInvalid = false;
  bool afterCarriageReturn = false;  // an LF right after it is part of the same line end
  std::optional<int> pending;
  int waitedMs = 0;  // since the last byte, held at the delay

  // CSI and SS3 parameters, kept only as far as they identify a key.
  std::array<char, 16> parameters{};
  std::size_t parameterLength = 0;
  bool sawParameters = false;
  bool sawIntermediate = false;

  // The UTF-8 character being read.
  char32_t codePoint = 0;
  int continuationsLeft = 0;
  std::uint8_t lowest = 0;  // the range the next continuation byte must lie in
  std::uint8_t highest = 0;
  bool alt = false;
};
