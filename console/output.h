#pragma once

// Puts everything written so far on standard output, through C stdio and std::cout alike, before
// the program waits for the user: whatever standard output is, a prompt is seen before the wait.
void flushOutput();

// Writes a fixed text to standard output with formatted print, as every message of the menu is.
void say(const char* text);
