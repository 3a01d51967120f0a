// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The program's texts, as the end-to-end tests expect them.
namespace texts {

inline const std::string prompt = "What do you want to do? (Set/Print/Get/Copy/Add pair/Exit)";
inline const std::string capacityPrompt = "Enter lenght of pairs...\n";
inline const std::string getPrompt = "Do you want get by Name or Value";
inline const std::string copyPrompt = "Do you want to print of copy pairs? (y/n) ";
inline const std::string inputError = "Input error!!!\n";
inline const std::string nameNotFound = "Name is not found... Try again?\n";
inline const std::string valueNotFound = "Value is not found... Try again?\n";
inline const std::string tableFull = "Table is full... Add pair?\n";
inline const std::string notEnoughMemory = "Not enough memory!!!\n";
inline const std::string goodBye = "Good bye!!!\n";
inline const std::string ending = "Destructor is done\nDestructor is done\n";

// What the program shows up to its first command prompt, with the capacity lines' notes.
inline std::string opening(const std::string& notes = "") {
  return "Defualt constructor is done!\n" + capacityPrompt + notes + "constructor is done!\n" + prompt;
}

}  // namespace texts
