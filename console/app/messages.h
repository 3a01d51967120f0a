// SPDX-License-Identifier: MIT
#pragma once

// The program's fixed texts, exactly as it shows them: the menu's, and its lines on standard
// error. The two that carry a value, "Value = %d\n" and "Name = %s\n", stand as literals where
// they are printed, so that their formats are checked.
namespace message {

inline constexpr const char* capacityPrompt = "Enter lenght of pairs...";
inline constexpr const char* commandPrompt = "What do you want to do? (Set/Print/Get/Copy/Add pair/Exit)";
inline constexpr const char* getPrompt = "Do you want get by Name or Value";
inline constexpr const char* namePrompt = "Enter name = ";
inline constexpr const char* valuePrompt = "Enter value = ";
inline constexpr const char* copyPrompt = "Do you want to print of copy pairs? (y/n) ";
inline constexpr const char* inputError = "Input error!!!\n";
inline constexpr const char* nameNotFound = "Name is not found... Try again?\n";
inline constexpr const char* valueNotFound = "Value is not found... Try again?\n";
inline constexpr const char* tableFull = "Table is full... Add pair?\n";
inline constexpr const char* notEnoughMemory = "Not enough memory!!!\n";
inline constexpr const char* goodBye = "Good bye!!!\n";
inline constexpr const char* consoleLost = "pairtable: cannot read keys from the console\n";
// Followed by why and a line end.
inline constexpr const char* inputFailed = "pairtable: cannot read standard input: ";
// Standard output's own, message::outputFailed, stands with its errors (console/output/output_error.h).

}  // namespace message
