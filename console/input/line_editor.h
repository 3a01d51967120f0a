// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The terminal's own editing characters, as its settings name them; none where a setting is
// disabled.
struct EditingKeys {
  static constexpr int none = -1;
  int erase = 0x7F;
  int kill = 0x15;       // Ctrl-U
  int wordErase = 0x17;  // Ctrl-W
  int endOfFile = 0x04;  // Ctrl-D
  int reprint = 0x12;    // Ctrl-R
};

// Edits one line at a time from keys (the codes of key_codes.h), and says what to echo. It does
// no input or output of its own, so every case can be tested from a table.
//
// Characters are added and erased at the end of the line only, as the terminal's own line mode
// does: "\b \b" is safe on every terminal. Only whole characters are ever erased, and a wide
// one (East Asian scripts, emoji) by both its columns. Control bytes and special keys never enter the line;
// Up and Down walk the lines finished earlier (kept in memory, the oldest dropped when room runs out), Down
// past the newest bringing back the line that was being typed.
class LineEditor {
 public:
  // The most bytes a line holds, as the terminal's own line mode; characters beyond are not taken.
  static constexpr std::size_t room = 4095;

  enum class Outcome : std::uint8_t {
    editing,     // the line goes on
    line,        // Enter: line() is the finished line, and the echo ends with a line end
    text,        // end of file after some text: line() is that text, with no line end
    endOfInput,  // end of file at the start of a line
  };

  void useKeys(const EditingKeys& keys) { editing = keys; }

  // Placeholders until the editor's own versions land: the terminal's width (0: unknown), and
  // the start of a line, at column after prompt; redraw() shows the prompt and the line again.
  void useWidth(int columns) { width = columns; }
  void startLine(int column, std::string_view shownBefore);
  std::string_view redraw();

  // Takes one key. After a finished line the next key starts a new one.
  Outcome take(int key);
  // What the last take shows, to be written to the terminal as it is.
  [[nodiscard]] std::string_view echo() const { return {shown.data(), shownLength}; }
  // The line typed so far, or the one just finished.
  [[nodiscard]] std::string_view line() const { return {text.data(), length}; }

 private:
  using Line = std::array<char, room>;

  void insert(int code);
  void insertByte(char byte);
  void eraseCharacter();
  void eraseWord();
  void eraseAll();
  void finish();
  void recall(std::size_t index);
  void replaceLine(std::string_view with);
  void show(std::string_view bytes);
  [[nodiscard]] bool endsInBlank() const { return length > 0 && text.at(length - 1) == ' '; }

  // History of this run's lines, oldest first, back to back in one store.
  void remember();
  [[nodiscard]] std::string_view entry(std::size_t index) const;
  void dropOldest();

  EditingKeys editing;
  int width = 0;
  int startColumn = 0;
  std::array<char, 256> prompt{};
  std::size_t promptLength = 0;
  std::array<char, 256 + room> redrawn{};
  Line text{};
  std::size_t length = 0;
  bool finished = false;

  static constexpr std::size_t historyRoom = 16384;
  static constexpr std::size_t historyLines = 256;
  std::array<char, historyRoom> history{};
  std::array<std::uint16_t, historyLines> historyLengths{};
  std::size_t historyCount = 0;
  std::size_t historyUsed = 0;
  std::size_t browsing = 0;  // the entry shown; historyCount for the line being typed
  Line typed{};              // the line being typed, while an earlier one is shown
  std::size_t typedLength = 0;

  // Replacing a line by another: an erase of at most 8 bytes for each character of at least 3
  // bytes (or of 3 for each one-byte character), then the new line.
  std::array<char, (4 * room) + 1> shown{};
  std::size_t shownLength = 0;
};
