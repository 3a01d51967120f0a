// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/app/line_input.h"
#include "pairs/pair_array.h"

// The program's whole dialogue: the start-up question for the table's capacity, the one-key
// command loop with its dialogues, and the end.
class Menu {
 public:
  // Builds the second table, asks for the capacity, builds the working table.
  Menu();
  // Runs commands until Exit and one more key; gives the exit status. The tables are destroyed
  // with the Menu.
  int run();

 private:
  enum class Outcome : std::uint8_t { goOn, exit, consoleLost };

  Outcome dispatch(int command);
  void set();
  void list() const;  // Print
  Outcome get();
  void getByName();
  void getByValue();
  Outcome copy();
  void addPair();

  StandardInputText input;  // what the start of standard input says of its text
  PairArray p1;             // changed only by Copy
  std::int32_t len = 0;     // the capacity typed at start-up
  PairArray p;              // the working table
  Pair q{};                 // what Set reads into
  NameField name{};         // what Get by name reads into
  std::int32_t val1 = 0;    // what Get by value reads into
};
