// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A plain model of what pairtable shows, written from its rules and independent of its code: it
// takes the key codes and the text of standard input and gives the exact standard output. Its
// texts are the program's own (messages.h), not copies of them.

// Thrown by a read that has used up the input given so far: the program would wait here. Give
// the model more input (or end it) and replay the key from the state before it.
struct NeedMoreInput {};

// Standard input as the program reads it: white space skipped before each word or number, at
// most 20 characters to a name and no control character in it (NUL included), decimal numbers in
// the signed 32-bit range.
class InputModel {
 public:
  enum class Word : std::uint8_t { taken, refused, missing };

  void append(std::string_view text) { buffer += text; }
  // A line typed on the terminal, as Enter or Ctrl-D after some text hands it on: the program
  // holds one such line at a time.
  void appendTypedLine(std::string_view text) {
    buffer += text;
    typedLineEnds.push_back(buffer.size());
  }
  void close() { closed = true; }
  [[nodiscard]] bool isClosed() const { return closed; }
  [[nodiscard]] bool reachedEnd() const { return atEnd; }

  Word word(std::string& name);
  bool number(std::int32_t& value);
  // The rest of the line, after a failed read: of a typed line, what is left of it, and no more.
  void dropLine();

 private:
  bool skipSpace();  // false at the end of input

  std::string buffer;
  std::vector<std::size_t> typedLineEnds;  // where each typed line ends in buffer
  std::size_t at = 0;
  bool closed = false;
  bool atEnd = false;  // the end of input was met: every read from now on fails at once
};

class MenuModel {
 public:
  using Entries = std::vector<std::pair<std::string, std::int32_t>>;

  InputModel input;
  // Capacities beyond this find no storage, as with a program whose storage is limited so.
  std::int32_t largestCapacity = std::numeric_limits<std::int32_t>::max();

  // Storage for up to this many slots is always had. Beyond it, whether a request is granted
  // depends on the machine's memory, which the model cannot know: it predicts what
  // uncertainStorageGranted says, and notes in metUncertainStorage that it did.
  static constexpr std::int64_t surelyGranted = std::int64_t{1} << 22U;
  bool uncertainStorageGranted = true;
  bool metUncertainStorage = false;

  // What shows from the start up to the first command prompt.
  std::string start();
  // What shows after the key with this code, up to the next wait for a key.
  std::string press(int code);
  [[nodiscard]] bool ended() const { return phase == Phase::done; }
  [[nodiscard]] bool atFinalKey() const { return phase == Phase::finalKey; }
  [[nodiscard]] const Entries& entries() const { return table; }
  [[nodiscard]] std::int32_t tableCapacity() const { return capacity; }

 private:
  enum class Phase : std::uint8_t { command, getAnswer, copyAnswer, finalKey, done };

  std::string command(int code);
  bool storageGranted(std::int64_t slots);
  std::string set();
  std::string getAnswer(int code);
  [[nodiscard]] std::string listing() const;
  [[nodiscard]] std::string compactListing() const;

  Phase phase = Phase::command;
  std::int32_t capacity = 0;
  Entries table;
  Entries copy;
};
