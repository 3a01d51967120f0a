// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Puts everything written so far on standard output, through C stdio and std::cout alike, before
// the program waits for the user: whatever standard output is, a prompt is seen before the wait.
// A write that fails is remembered for finishOutput, except a reader that has gone (EPIPE): that
// ends the run at once, with one line on standard error and status 1.
void flushOutput();

// Writes a fixed text to standard output with formatted print, as every message of the menu is.
void say(const char* text);

// What standard output shows since its last line end (at most 256 bytes; empty when longer or
// none), so that a prompt can be shown again. Placeholder until the output layer's own version
// lands: it knows only the last text given to say().
std::string_view lastRowShown() noexcept;

// Says on standard error that standard output cannot be written, and why (an errno value).
void reportOutputFailure(int error);

// At the end of the run: flushes, and if any write to standard output failed, says so on standard
// error and gives status 1; otherwise gives status.
int finishOutput(int status);
