// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"  // prints a dialogue as its label
#include "pty_session.h"

// A scripted run of a program: the keys pressed, the text of standard input, and what standard
// output must show after each key.

// A key, and everything the program writes after it until it waits for the next key.
struct Step {
  std::string key;
  std::string shows;
};

// The command key's line end, then what the command writes, then the next prompt.
Step command(std::string key, const std::string& shows = "");
Step exitCommand();
Step finalKey(std::string key = "q");

// Steps that go on through Exit and its final key.
std::vector<Step> then(std::vector<Step> steps);

struct Dialogue {
  const char* what;
  std::string input;  // all of standard input; it ends after this
  std::string start;  // what shows before the first key
  std::vector<Step> steps;
};

// Plays the dialogue key by key with the program (its path and arguments), checking standard
// output after each key, and then that the program ended with status 0 and wrote nothing on
// standard error.
void play(const std::vector<std::string>& argv, const Dialogue& d, const PtySession::Options& options = {});
