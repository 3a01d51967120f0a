#pragma once

#include <windows.h>

// What the Windows key reads need of the console session (console.cpp): the console's own input
// and output, opened once by the ConsoleSession, whatever standard input and output are.
// INVALID_HANDLE_VALUE when the process has no console, or no session.
HANDLE consoleInput() noexcept;
HANDLE consoleOutput() noexcept;

// Puts the console in key mode, if it is not in it yet. False when there is no console in this
// session, or its mode cannot be set.
bool holdKeyMode() noexcept;
