// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// What the terminal shows of a line being edited, and the bytes that turn what it showed last
// into what it is to show now: the prompt, the line, and the cursor at its place in the line. It
// does no output of its own.
//
// The terminal's wrap rule, as VT100 and its descendants have it, is written once, in put():
// a character that fills a row's last column leaves the cursor there with a wrap pending, and
// the next character goes on the next row first; a wide character that does not fit a row's
// last column goes on the next row, that column left blank. The screen keeps these invariants:
//  - the cursor's column is below the width, and a wrap is pending only at the last column;
//  - no BS and no cursor move is sent while a wrap is pending (terminals disagree on them
//    there): a CR, on which they agree, goes first;
//  - nothing is written beyond the line's end: a line that fills its last row leaves the wrap
//    pending, and a line end from there begins the next row;
//  - the cursor never goes above the screen's top row or below the lowest row written, where
//    terminals stop it: rows of a line taller than the screen are shown again, and those that
//    go off the screen are never counted on.
// A width of 0 (unknown, or a terminal that cannot move its cursor) is the same screen with one
// endless row: the cursor stays at the line's end, and what goes is erased as "\b \b", as the
// terminal's own line mode does.
class LineScreen {
 public:
  static constexpr std::size_t room = 4095;
  static constexpr std::size_t promptRoom = 256;

  // Rows of 0 are as many as the line needs.
  void useSize(std::size_t columns, std::size_t rows);
  void useUtf8(bool on) { utf8 = on; }
  [[nodiscard]] bool movesCursor() const { return width > 0; }

  // A line begins where the session's output left the cursor: after shownBefore, which begins
  // its row; with nothing shown before it, at column.
  void begin(std::size_t column, std::string_view shownBefore);

  // Each of these is the whole echo of one key, from echo().
  // The prompt and line with the cursor at at, from what was shown.
  void show(std::string_view line, std::size_t at);
  // The cursor past the line's end and, for Enter, a line end; a line that goes on after the
  // end of a text goes on from there.
  void finish(std::string_view line, bool lineEnd);
  // Written from a row's first column (after a stop and a continue): the prompt and line again.
  void showAgain(std::string_view line, std::size_t at);
  // On the row after the line, the prompt and the line again.
  void reprint(std::string_view line, std::size_t at);
  // The screen cleared, then the prompt and the line at its top.
  void clearScreen(std::string_view line, std::size_t at);
  // The terminal's size changed: from the line's first row, the prompt and the line again.
  void resize(std::size_t columns, std::size_t rows, std::string_view line, std::size_t at);

  [[nodiscard]] std::string_view echo() const { return {out.data(), outLength}; }
  void startEcho() { outLength = 0; }

 private:
  // A place on the screen, counted from the row the prompt begins on.
  struct Place {
    std::size_t row = 0;
    std::size_t column = 0;
    bool pending = false;  // the last column filled, the wrap not yet made
  };
  // One unit of the prompt or the line as it is laid out.
  struct Laid {
    bool inPrompt = false;
    std::size_t from = 0;  // its bytes, in the prompt or the line
    std::size_t to = 0;
    std::size_t columns = 0;
    Place before;  // where the cursor is before it
    Place start;   // where its first cell is
    Place after;   // where it leaves the cursor
    bool blankBefore = false;
    bool found = false;  // false: past the line's end, before and start being where that is
  };

  void put(Laid& unit) const;
  // A unit's start in the line and where the screen lays it out, with the unit before it: walks
  // through the line go on from there while the bytes before it are as they were.
  struct Mark {
    bool valid = false;
    std::size_t offset = 0;
    Place before;
    Laid previous;
  };
  template <typename Visit>
  void walk(std::string_view line, Visit visit, const Mark* resume = nullptr) const;
  [[nodiscard]] const Mark* markFor(std::size_t index) const {
    return mark.valid && mark.offset <= index ? &mark : nullptr;
  }
  [[nodiscard]] std::size_t rowWidth() const;
  [[nodiscard]] static bool isBefore(Place a, Place b);
  // The unit of the line that holds the byte at index, laid out after the prompt; past the end,
  // where the line ends. previous: the unit before it, when there is one.
  [[nodiscard]] Laid laidAt(std::string_view line, std::size_t index, Laid* previous = nullptr,
                            const Mark* from = nullptr) const;
  [[nodiscard]] std::string_view promptText() const { return {prompt.data(), promptLength}; }
  [[nodiscard]] std::string_view drawnLine() const { return {drawn.data(), drawnLength}; }
  [[nodiscard]] std::size_t firstChange(std::string_view line) const;
  [[nodiscard]] std::size_t topRow() const;

  void showAtEnd(std::string_view line);
  void showAll(std::string_view line, std::size_t at);
  // Writes units from the one given on while their rows are before stopRow; gives where the
  // line's written bytes end.
  std::size_t writeFrom(std::string_view line, const Laid& first, std::size_t stopRow);
  Laid startWriting(const Laid& unit, const Laid& previous);
  void writeUnit(std::string_view line, const Laid& unit);
  void clearTo(Place oldEnd);
  void goTo(std::string_view line, std::size_t at, const Laid* laid = nullptr, const Laid* before = nullptr);
  void moveTo(Place to);
  void forget(Place start);

  void putBytes(std::string_view bytes);
  void putNumbered(std::size_t count, char final);

  std::size_t width = 0;
  std::size_t height = 0;
  bool utf8 = true;
  Place origin;  // where the prompt begins, or the line when there is none
  std::array<char, promptRoom> prompt{};
  std::size_t promptLength = 0;
  bool promptShown = false;        // the prompt is on the screen, laid out from origin
  std::array<char, room> drawn{};  // the bytes of the line the screen shows, laid out after it
  std::size_t drawnLength = 0;
  Place cursor;              // the terminal's
  std::size_t cursorAt = 0;  // the byte of the line the cursor was put at
  bool cursorKnown = false;  // cursorAt is where the cursor is, on a unit's first cell
  Mark mark;                 // a unit before every change since, laid out
  std::size_t bottom = 0;    // the lowest row written: it and the rows up to height above are on the screen

  // At most: the line and the prompt written twice over (cleared, then shown), a wide
  // character's blank and a dotted circle for each unit, and the moves.
  std::array<char, (10 * room) + (4 * promptRoom) + 256> out{};
  std::size_t outLength = 0;
};
