// SPDX-License-Identifier: MIT
#include "console/app/menu.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "console/app/line_input.h"
#include "console/app/messages.h"
#include "console/console_session.h"
#include "console/output/output.h"

namespace {

// Command keys and dialogue answers, as lower-case letters.
constexpr int addPairKey = 'a';
constexpr int copyKey = 'c';
constexpr int exitKey = 'e';
constexpr int getKey = 'g';
constexpr int printKey = 'p';
constexpr int setKey = 's';
constexpr int byNameKey = 'n';
constexpr int byValueKey = 'v';
constexpr int yesKey = 'y';  // the Copy answer is taken as it is: only lower-case y lists

// Takes a key in either letter case: every code below 'a' moves up by the distance from 'A' to
// 'a'. Codes below 'a' that are no letters never land on a command letter this way.
constexpr int fold(int code) { return code < 'a' ? code + ('a' - 'A') : code; }

}  // namespace

Menu::Menu() : p(readCapacity(input)) { len = p.getCapacity(); }

int Menu::run() {
  for (;;) {
    if (const int error = standardInputFailure(); error != 0) {
      flushOutput();
      reportInputFailure(error);
      return 1;
    }
    say(message::commandPrompt);
    const std::optional<int> key = readKeyWithEcho();
    Outcome outcome = Outcome::consoleLost;
    if (key) {
      std::cout << "\n";
      outcome = dispatch(fold(*key));
    }
    if (outcome == Outcome::exit) {
      readKeyWithoutEcho();  // whatever it is, and even if the console has gone
      return 0;
    }
    if (outcome == Outcome::consoleLost) {
      std::cout << "\n";
      flushOutput();
      std::fprintf(stderr, "%s", message::consoleLost);
      return 1;
    }
  }
}

Menu::Outcome Menu::dispatch(int command) {
  switch (command) {
    case addPairKey:
      addPair();
      return Outcome::goOn;
    case copyKey:
      return copy();
    case exitKey:
      say(message::goodBye);
      return Outcome::exit;
    case getKey:
      return get();
    case printKey:
      list();
      return Outcome::goOn;
    case setKey:
      set();
      return Outcome::goOn;
    default:
      say(message::inputError);
      return Outcome::goOn;
  }
}

// A failed read stores nothing; a full table says so, while a name already present still
// takes its new value.
void Menu::set() {
  if (readPair(q) && p.insert(q.name.data(), q.value) == PairArray::notStored) {
    say(message::tableFull);
  }
}

void Menu::list() const { std::cout << p; }

Menu::Outcome Menu::get() {
  say(message::getPrompt);
  const std::optional<int> key = readKeyWithEcho();
  if (!key) {
    return Outcome::consoleLost;
  }
  std::cout << "\n";
  const int answer = fold(*key);
  if (answer == byNameKey) {
    getByName();
  } else if (answer == byValueKey) {
    getByValue();
  }
  return Outcome::goOn;
}

// Looks the name up with a found flag, so that a pair whose value is 0 is found too.
void Menu::getByName() {
  switch (readName(name)) {
    case WordRead::missing:
      return;
    case WordRead::refused:  // no pair can have it
      say(message::nameNotFound);
      return;
    case WordRead::taken:
      break;
  }
  std::int32_t value = 0;
  if (p.get(name.data(), value)) {
    print("Value = %d\n", value);
  } else {
    say(message::nameNotFound);
  }
}

void Menu::getByValue() {
  if (!readValue(val1)) {
    return;
  }
  const char* found = p.nameByValue(val1);
  if (found == noName) {  // by identity: a pair may well be named "no"
    say(message::valueNotFound);
  } else {
    print("Name = %s\n", found);
  }
}

Menu::Outcome Menu::copy() {
  if (!p1.assign(p)) {
    say(message::notEnoughMemory);
    return Outcome::goOn;
  }
  say(message::copyPrompt);
  const std::optional<int> answer = readKeyWithEcho();
  if (!answer) {
    return Outcome::consoleLost;
  }
  if (answer == yesKey) {
    printCompact(p1);
  }
  return Outcome::goOn;
}

void Menu::addPair() {
  const std::int32_t before = p.getCapacity();
  p.addSlot(p);
  if (p.getCapacity() == before) {
    say(message::notEnoughMemory);
  }
}
