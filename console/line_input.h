#pragma once

#include <cstdint>

#include "console.h"

// Brackets every read from standard input. An end of input typed on a terminal (Ctrl-D) ends
// the read it was typed at, not the input: the next read waits for new input, while a file or a
// pipe at its end simply ends again. While standard input is the console, the console is in its
// own line mode for the read.
class LineRead {
 public:
  LineRead() noexcept;

 private:
  ConsoleLineMode mode;
};

// Reads the table's capacity from standard input, asking again until it is a number of at
// least 0 whose storage can be had; the rest of a refused line is dropped. The end of standard
// input gives 0.
std::int32_t readCapacity();

// After a failed read: makes standard input usable again and drops the rest of the typed line,
// so that the next read waits for new input.
void recoverInput();
