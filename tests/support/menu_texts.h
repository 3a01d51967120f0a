// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "console/app/messages.h"

// The program's texts as the end-to-end tests expect them, taken from the program's own, with the
// line ends the menu writes after them. The constructors' and destructors' lines are the pair
// storage's (pairs/pair_array.cpp).
namespace texts {

inline const std::string prompt = message::commandPrompt;
inline const std::string capacityPrompt = std::string(message::capacityPrompt) + "\n";
inline const std::string getPrompt = message::getPrompt;
inline const std::string namePrompt = message::namePrompt;
inline const std::string valuePrompt = message::valuePrompt;
inline const std::string copyPrompt = message::copyPrompt;
inline const std::string inputError = message::inputError;
inline const std::string nameNotFound = message::nameNotFound;
inline const std::string valueNotFound = message::valueNotFound;
inline const std::string tableFull = message::tableFull;
inline const std::string notEnoughMemory = message::notEnoughMemory;
inline const std::string goodBye = message::goodBye;
inline const std::string ending = "Destructor is done\nDestructor is done\n";

// What the program shows up to its first command prompt, with the capacity lines' notes.
inline std::string opening(const std::string& notes = "") {
  return "Defualt constructor is done!\n" + capacityPrompt + notes + "constructor is done!\n" + prompt;
}

}  // namespace texts
