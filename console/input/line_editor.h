// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/input/line_screen.h"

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
// The line is its bytes and the cursor; the screen (line_screen.h) turns what the terminal shows
// into the prompt and the line. Keys map to edit actions through one table. The cursor moves,
// and Backspace, Delete and the word keys erase, by units (line_units.h): whole characters with
// the marks that combine with them, a byte kept from the input that forms no character being one
// unit of one column. Control bytes and special keys never enter the line. Up and Down walk the
// lines finished earlier (kept in memory, the oldest dropped when room runs out), Down past the
// newest bringing back the line that was being typed. What Ctrl-U, Ctrl-K, Ctrl-W, Alt-D and
// Alt-Backspace take goes to one kill buffer (kills in a row join), which Ctrl-Y puts back;
// Ctrl-_ undoes the last edit (a run of typed characters is one), back to the line as it began.
// Not knowing the terminal's width, it edits at the end of the line only, as the terminal's own
// line mode does.
class LineEditor {
 public:
  // The most bytes a line holds, as the terminal's own line mode; characters beyond are not taken.
  static constexpr std::size_t room = LineScreen::room;
  // The lines remembered, and the bytes they may take together.
  static constexpr std::size_t historyLines = 256;
  static constexpr std::size_t historyRoom = 16384;
  // The longest prompt kept to be shown again.
  static constexpr std::size_t promptRoom = LineScreen::promptRoom;
  // The edits of a line that can be undone, and the bytes they took away together; beyond, the
  // oldest cannot.
  static constexpr std::size_t undoSteps = 512;
  static constexpr std::size_t undoRoom = 16384;

  enum class Outcome : std::uint8_t {
    editing,     // the line goes on
    line,        // Enter: line() is the finished line, and the echo ends with a line end
    text,        // end of file after some text: line() is that text, with no line end
    endOfInput,  // end of file at the start of a line
  };

  void useKeys(const EditingKeys& keys) { editing = keys; }
  // Whether the terminal is set for UTF-8 (on, the default). The line is UTF-8 either way, as
  // keyboards send it; off, a kept byte that is a Latin-1 letter or sign is shown as itself.
  void useUtf8(bool on) { screen.useUtf8(on); }
  // The terminal's width in columns; 0 where it is unknown or the terminal cannot move its
  // cursor: editing at the end of the line only. Rows: its height, 0 where unknown.
  void useWidth(int columns, int rows = 0);
  // The terminal's size changed while a line is edited: what shows it again, from its first row.
  std::string_view resize(int columns, int rows);
  // Before a line's first key: the column its first character takes (0 is a row's first) and
  // the text shown before it on that row, "" when none.
  void startLine(int column, std::string_view shownBefore);

  // Takes one key. After a finished line the next key starts a new one.
  Outcome take(int key);
  // What the last take shows, to be written to the terminal as it is.
  [[nodiscard]] std::string_view echo() const { return screen.echo(); }
  // The line typed so far, or the one just finished.
  [[nodiscard]] std::string_view line() const { return {text.data(), length}; }
  // Where in line() the next character goes.
  [[nodiscard]] std::size_t cursor() const { return at; }
  // What, written with the cursor at the first column of a row, shows the prompt and the line
  // typed so far and leaves the cursor where editing goes on (after a stop, say).
  std::string_view redraw();

 private:
  enum class Action : std::uint8_t {
    none,
    insert,
    blank,
    endOfFile,
    enter,
    eraseBefore,
    eraseAt,
    killToStart,
    killToEnd,
    killWordBefore,
    killWordAfter,
    yank,
    transpose,
    undo,
    reprint,
    clearScreen,
    left,
    right,
    home,
    end,
    wordLeft,
    wordRight,
    up,
    down,
  };
  // What the last key did, for the keys that join with the one before.
  enum class Last : std::uint8_t { other, typing, killing };
  using Bytes = std::array<char, room>;

  [[nodiscard]] Action actionOf(int key) const;
  Outcome act(Action action, int key);
  void newLine();
  // Replaces bytes [from, to) with with, the cursor then at cursorAfter, and remembers how to
  // undo it; nothing when the line has no room.
  bool replace(std::size_t from, std::size_t to, std::string_view with, std::size_t cursorAfter,
               Last kind = Last::other);
  void insert(std::string_view bytes);
  void kill(std::size_t from, std::size_t to);
  void transpose();
  void undo();
  void recall(std::size_t index);

  [[nodiscard]] std::size_t unitBefore(std::size_t position) const;
  [[nodiscard]] std::size_t unitAfter(std::size_t position) const;
  [[nodiscard]] std::size_t wordBefore(std::size_t position) const;
  [[nodiscard]] std::size_t wordAfter(std::size_t position) const;
  [[nodiscard]] bool isBlankAt(std::size_t position) const { return text.at(position) == ' '; }

  EditingKeys editing;
  Bytes text{};
  std::size_t length = 0;
  std::size_t at = 0;
  bool finished = false;
  Last last = Last::other;
  LineScreen screen;

  Bytes killed{};
  std::size_t killedLength = 0;

  // How to undo each edit: where it was, the bytes it took away (back to back in one store), the
  // bytes it put in their place, and where the cursor was.
  struct UndoStep {
    std::uint16_t from = 0;
    std::uint16_t removed = 0;
    std::uint16_t inserted = 0;
    std::uint16_t cursor = 0;
  };
  void rememberEdit(std::size_t from, std::size_t to, std::size_t inserted, Last kind);
  void dropOldestStep();
  std::array<UndoStep, undoSteps> steps{};
  std::array<char, undoRoom> undone{};
  std::size_t stepCount = 0;
  std::size_t undoneUsed = 0;
  bool undoing = false;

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
};
