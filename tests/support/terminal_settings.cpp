// SPDX-License-Identifier: MIT
#include "terminal_settings.h"

#include <cstring>

// Compares field by field, not the whole structures, so padding can never count as a difference.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
