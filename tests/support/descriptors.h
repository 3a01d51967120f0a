// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string_view>

// The system calls the test support makes, each failing loudly: a test cannot go on without them.

// Throws, naming what failed and why, unless ok.
void check(bool ok, const char* what);
// Closes the descriptor, if it is open, and marks it closed.
void closeIfOpen(int& descriptor);
// A pipe whose ends close on exec: {reading end, writing end}.
std::array<int, 2> makePipe();
// Writes all of bytes, retrying after interruptions.
void writeAll(int descriptor, std::string_view bytes);
