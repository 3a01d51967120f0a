// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

// Whether two sets of terminal settings are the same in every flag and control character.
bool sameSettings(const termios& a, const termios& b);
