// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "pairs/print.h"

// Standard output is the program's own: one buffer, set on std::cout for the run, that the
// formatted print (print, say, printBytes) writes into as well, so that every byte keeps the order
// of the calls whichever way it was written. C stdio's stdout is not used. The buffer goes to the
// platform's end of standard output (standard_output.h) when it is full and at every flushOutput,
// which comes before every wait for the user: whatever standard output is, a prompt is seen before
// the wait. A write that fails is remembered for finishOutput, except when the reader has gone:
// that ends the run at once, with one line on standard error and status 1.

// Writes a fixed text by formatted print, as every message of the menu is.
void say(const char* text);

// Says on standard error that standard output cannot be written, and why (an errno value).
void reportOutputFailure(int error);

// At the end of the run: flushes, and if any write to standard output failed, says so on standard
// error and gives status 1; otherwise gives status.
int finishOutput(int status);

// The bytes written to standard output since its last line end, at most 256 of them; empty when
// there are more, or none: what the screen's last row shows, to be shown again after a stop.
std::string_view lastRowShown() noexcept;
