#pragma once

#include <cstddef>

// What the POSIX key reads need of the console session (console.cpp).

// The controlling terminal, opened by the ConsoleSession. -1 when there is none, or no session.
int consoleDescriptor() noexcept;

// Writes all of text to the descriptor, retrying after interruptions. False if it cannot.
bool writeAll(int descriptor, const char* text, std::size_t length) noexcept;
