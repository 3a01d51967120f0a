// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <streambuf>

#include "pairs/name.h"
#include "pairs/pair.h"
#include "pairs/pair_array.h"
#include "text/utf16_input.h"

// Every read of standard input, each a stream read from std::cin. Each brackets itself: an end of
// input typed on a terminal (Ctrl-D) ends the read it was typed at, not the input, so the next
// read waits for new input, while a file or a pipe at its end simply ends again; and while
// standard input is the console, the line is typed into the program's own line editing. A read
// that fails says "Input error!!!", makes standard input usable again and drops the rest of the
// typed line, so that the next read waits for new input.

// Standard input's text for the run. Its very start is looked at once, by the first capacity
// read: a UTF-8 byte-order mark there is dropped, and after a UTF-16 one (FF FE or FE FF) the
// text is read through a decoder set on std::cin, as UTF-8, until this ends. Without a mark the
// bytes are read as they are, and a mark anywhere later is text.
class StandardInputText {
 public:
  StandardInputText() noexcept = default;
  ~StandardInputText();  // std::cin gets its own buffer back
  StandardInputText(const StandardInputText&) = delete;
  StandardInputText& operator=(const StandardInputText&) = delete;
  StandardInputText(StandardInputText&&) = delete;
  StandardInputText& operator=(StandardInputText&&) = delete;

  void lookAtStart();

 private:
  bool looked = false;
  std::optional<Utf16Input> decoder;
  std::streambuf* own = nullptr;  // std::cin's buffer, while the decoder is set on it
};

// Reads the table's capacity, asking again until it is a number of at least 0 whose storage can
// be had, and gives that storage; the rest of a refused line is dropped. The end of standard
// input gives capacity 0.
PairArray::Storage readCapacity(StandardInputText& input);

// Reads q with the Pair input form, its prompt included. False when the read failed.
bool readPair(Pair& q);

// Asks for a name for Get and reads it. A word that can be no name (too long, or holding a
// byte or a character no name may hold, pairs/name.h) is taken whole and gives WordRead::refused;
// missing is a failed read.
WordRead readName(NameField& name);

// Asks for a value for Get and reads it. False when the read failed.
bool readValue(std::int32_t& value);

// Why a read of standard input failed, as an errno value; 0 while none has. A read that fails
// (not the end of input, and not the console's own, which the session answers) ends the run.
int standardInputFailure() noexcept;
// Says on standard error that standard input cannot be read, and why.
void reportInputFailure(int error);
