// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/utf8_decoder.h"

// Turns the bytes a terminal sends into keys. It does no input of its own, nor keeps a clock: the
// reader pushes bytes one at a time and says how long it then waited in vain, so every case, the
// timing included, can be tested from a table.
//
// Plain bytes, whole UTF-8 characters, CSI (ESC [ ... final) and SS3 (ESC O x) sequences and
// Alt+key (ESC then a character) each give one key. Escape alone is only known once nothing
// follows it for the Escape wait. A byte that cannot continue the sequence in progress ends that
// sequence and starts the next, never losing a byte.
//
// Valid UTF-8 is one character whatever the terminal's settings claim: every keyboard sends it,
// whether or not the terminal was told. A byte that is no part of valid UTF-8 (a Latin-1 letter,
// a lead byte left without its continuation) is a key::rawByte of its own, so that nothing typed
// is lost and one such byte is one key.
//
// Pastes: an LF that comes with the CR before it (within escapeDelayMs) belongs to that line end
// and gives no key of its own, and the bracketed-paste marks ESC [ 200 ~ and ESC [ 201 ~ give
// none at all.
class KeyDecoder {
 public:
  // How long a key's bytes may be apart. Past it, an Escape is the Escape key itself. Long
  // enough for a sequence sent over a slow link, short enough not to be felt.
  static constexpr int escapeDelayMs = 50;
  // How long a lone Escape waits for the rest of its sequence in a line, where the Escape key
  // itself does nothing and so loses nothing by the wait: as long as a slow link may take.
  static constexpr int lineEscapeDelayMs = 500;

  // How long a lone Escape waits before it is the Escape key: escapeDelayMs (the default, for
  // key reads) or lineEscapeDelayMs (for line reads). Every other key's bytes keep escapeDelayMs.
  void useEscapeDelay(int milliseconds) {
    escapeWaitMs = milliseconds < escapeDelayMs ? escapeDelayMs : milliseconds;
  }

  // The keys one byte or one wait completes, oldest first: most often none or one; at most an
  // Escape, the bytes of a cut-off character and the key of the byte that cut it off.
  class Keys {
   public:
    static constexpr std::size_t most = 8;
    [[nodiscard]] bool empty() const { return count == 0; }
    [[nodiscard]] std::size_t size() const { return count; }
    [[nodiscard]] const int* begin() const { return codes.data(); }
    [[nodiscard]] const int* end() const { return codes.data() + count; }
    void add(int code) {
      if (count < most) {
        codes.at(count++) = code;
      }
    }

   private:
    std::array<int, most> codes{};
    std::size_t count = 0;
  };

  // Takes the next byte; gives every key it completes.
  Keys push(std::uint8_t byte);
  // The reader waited this long since the last byte and nothing came: once the waits since that
  // byte add up to the delay, ends the key in progress, if any, and gives what that completes.
  Keys timePassed(int milliseconds);
  // Whether a key has begun and awaits more bytes.
  [[nodiscard]] bool midKey() const { return state != State::ground; }
  // Whether the last key was a CR's Enter and an LF may still come with it: the reader's wait
  // should then be as brief as in the middle of a key, so that the time it takes is told.
  [[nodiscard]] bool awaitsLineFeed() const { return afterCarriageReturn; }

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
  // The keys of a character's bytes that form none: the Escape before them, then each byte.
  void addCut(const Utf8Decoder::Cut& cut);
  // Ends the sequence in progress as one key and takes byte as the start of the next.
  std::optional<int> breakOff(std::uint8_t byte);
  std::optional<int> finish(int code);
  [[nodiscard]] int csiKey(std::uint8_t final) const;
  [[nodiscard]] bool isPasteMark(std::uint8_t final) const;
  // How long the key in progress may wait for its next byte.
  [[nodiscard]] int delayMs() const { return state == State::escape ? escapeWaitMs : escapeDelayMs; }
  void addPending(std::optional<int> key);
  std::optional<int> takePending();
  // The key a step gave, then those it left pending.
  Keys collect(std::optional<int> first);
  std::optional<int> step(std::uint8_t byte);

  State state = State::ground;
  int escapeWaitMs = escapeDelayMs;
  bool afterCarriageReturn = false;  // the last byte was a CR that gave the Enter key
  int waitedMs = 0;                  // since the last byte, held at the longest delay

  // Keys a step completed beyond the one it gave, oldest first: handed out with it.
  std::array<int, Keys::most> pending{};
  std::size_t pendingFirst = 0;
  std::size_t pendingCount = 0;

  // CSI and SS3 parameters, kept only as far as they identify a key.
  std::array<char, 16> parameters{};
  std::size_t parameterLength = 0;
  bool sawParameters = false;
  bool sawIntermediate = false;

  // The UTF-8 character being read, and whether an Escape came before it.
  Utf8Decoder utf8;
  bool alt = false;
};
