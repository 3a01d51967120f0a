// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// How the tables write to standard output: by formatted print, into the program's one standard
// output, whose bytes keep the order of the calls with everything else written there. pairs/
// declares these and leaves them to the program it is linked into: the console defines them
// (console/output.cpp); programs of the tables alone link print_to_cout.cpp, which writes into
// std::cout's buffer, where a test can capture it.
#if defined(__GNUC__) || defined(__clang__)
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): an attribute, which no function can stand for
#define PAIRTABLE_PRINTF(formatAt, firstArgumentAt) __attribute__((format(printf, formatAt, firstArgumentAt)))
#else
#define PAIRTABLE_PRINTF(formatAt, firstArgumentAt)  // NOLINT(cppcoreguidelines-macro-usage)
#endif

// Formats as printf does and writes the result.
void print(const char* format, ...) PAIRTABLE_PRINTF(1, 2);

// Writes bytes already formatted, as the listings make them in pieces; false when standard output
// could not be written.
bool printBytes(const char* bytes, std::size_t size);

// Puts everything written so far where standard output goes, before the program waits.
void flushOutput();
