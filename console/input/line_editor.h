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
// Knowing the terminal's width and the column a line starts at, it moves the cursor and inserts
// and erases anywhere, across rows too. Not knowing them, it edits at the end of the line only,
// as the terminal's own line mode does: "\b \b" is safe on every terminal. Only whole characters
// are ever erased, with the marks that combine with them, and a wide one (East Asian scripts,
// emoji) by both its columns. A byte kept from the input that forms no character is one
// character of one column. Control bytes and special keys never enter the line; Up and Down walk
// the lines finished earlier (kept in memory, the oldest dropped when room runs out), Down past
// the newest bringing back the line that was being typed.
class LineEditor {
 public:
  // The most bytes a line holds, as the terminal's own line mode; characters beyond are not taken.
  static constexpr std::size_t room = 4095;
  // The lines remembered, and the bytes they may take together.
  static constexpr std::size_t historyLines = 256;
  static constexpr std::size_t historyRoom = 16384;
  // The longest prompt kept to be shown again.
  static constexpr std::size_t promptRoom = 256;

  enum class Outcome : std::uint8_t {
    editing,     // the line goes on
    line,        // Enter: line() is the finished line, and the echo ends with a line end
    text,        // end of file after some text: line() is that text, with no line end
    endOfInput,  // end of file at the start of a line
  };

  void useKeys(const EditingKeys& keys) { editing = keys; }
  // Whether the terminal is set for UTF-8 (on, the default). The line is UTF-8 either way, as
  // keyboards send it; off, a kept byte that is a Latin-1 letter or sign is shown as itself.
  void useUtf8(bool on);
  // The terminal's width in columns; 0 where it is unknown or the terminal cannot move its
  // cursor: editing at the end of the line only.
  void useWidth(int columns);
  // Before a line's first key: the column its first character takes (0 is a row's first) and
  // the text shown before it on that row, "" when none.
  void startLine(int column, std::string_view shownBefore);

  // Takes one key. After a finished line the next key starts a new one.
  Outcome take(int key);
  // What the last take shows, to be written to the terminal as it is.
  [[nodiscard]] std::string_view echo() const { return {shown.data(), shownLength}; }
  // The line typed so far, or the one just finished.
  [[nodiscard]] std::string_view line() const { return {text.data(), length}; }
  // Where in line() the next character goes.
  [[nodiscard]] std::size_t cursor() const { return at; }
  // What, written with the cursor at the first column of a row, shows the prompt and the line
  // typed so far and leaves the cursor where editing goes on (after a stop, say).
  std::string_view redraw();

 private:
  // A place on the screen, counted from the row the line starts on.
  struct Place {
    std::size_t row = 0;
    std::size_t column = 0;
  };
  // Each byte of a line: the columns of the character it begins, or that it continues one.
  static constexpr std::uint8_t continuesCharacter = 3;
  using Bytes = std::array<char, room>;
  using Widths = std::array<std::uint8_t, room>;

  [[nodiscard]] bool beginsRowOfItsOwn() const;
  void insert(std::string_view bytes);
  void measure(std::size_t changed = 0);
  void eraseBefore();
  void eraseAt();
  void eraseWord();
  void eraseToStart();
  void eraseToEnd();
  void moveTo(std::size_t position);
  void finish();
  void recall(std::size_t index);
  void replaceLine(std::string_view with);
  void reprint();
  void showLineAgain();
  void reset();

  // Positions in the line, at the starts of whole characters with their marks.
  [[nodiscard]] std::size_t characterBefore(std::size_t position) const;
  [[nodiscard]] std::size_t characterAfter(std::size_t position) const;
  [[nodiscard]] std::size_t wordBefore(std::size_t position) const;
  [[nodiscard]] std::size_t wordAfter(std::size_t position) const;
  [[nodiscard]] bool isBlankAt(std::size_t position) const { return text.at(position) == ' '; }
  [[nodiscard]] std::size_t columnsOf(std::size_t from, std::size_t to) const;
  [[nodiscard]] std::size_t changedFrom(std::size_t position) const;

  // The screen. The echo keeps track of where it leaves the terminal's cursor.
  [[nodiscard]] bool knowsWidth() const { return width > 0; }
  // Where the character at position shows; pastBlank false: where the one before it ends, which
  // differs for a wide one on the next row.
  [[nodiscard]] Place placeOf(std::size_t position, bool pastBlank = true) const;
  [[nodiscard]] std::size_t cellsTo(Place place) const { return (place.row * width) + place.column; }
  // Removes bytes [from, to) and shows the line again from there.
  void remove(std::size_t from, std::size_t to);
  // Shows the line from position on, blanks what was shown beyond its end up to oldEnd, and
  // puts the cursor where editing goes on.
  void showFrom(std::size_t position, Place oldEnd);
  void showCharacter(std::size_t position);
  void showBlanks(std::size_t count);
  void settleWrap();
  void moveCursor(Place to, std::size_t index);
  void showNumbered(std::size_t count, char final);
  void show(std::string_view bytes);
  void showByte(char byte);

  EditingKeys editing;
  Bytes text{};
  Widths widths{};
  std::size_t length = 0;
  std::size_t at = 0;
  bool finished = false;

  bool utf8 = true;
  std::size_t width = 0;
  std::size_t startColumn = 0;
  std::array<char, promptRoom> prompt{};
  std::size_t promptLength = 0;
  Place screen;                  // where the terminal's cursor is
  std::size_t screenIndex = 0;   // the position in the line it is at; npos when past the end
  bool promptFillsRow = false;   // the line's first row is the one after the prompt's last
  bool wrapAfterPrompt = false;  // and the terminal's cursor is still on the prompt's row

  // History of this run's lines, oldest first, back to back in one store.
  void remember();
  [[nodiscard]] std::size_t entryStart(std::size_t index) const;
  void dropOldest();

  std::array<char, historyRoom> history{};
  std::array<std::uint16_t, historyLines> historyLengths{};
  std::size_t historyCount = 0;
  std::size_t historyUsed = 0;
  std::size_t browsing = 0;  // the entry shown; historyCount for the line being typed
  Bytes typed{};             // the line being typed, while an earlier one is shown
  std::size_t typedLength = 0;

  // At most: the whole line shown again, blanks over two columns for each of its old bytes and
  // cursor moves over as many; the prompt with it.
  std::array<char, (8 * room) + (2 * promptRoom)> shown{};
  std::size_t shownLength = 0;
};
