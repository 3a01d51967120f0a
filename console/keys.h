// SPDX-License-Identifier: MIT
#pragma once

#include "key_codes.h"

// Single keys from the console itself, never from standard input: both reads wait for the next
// key without waiting for Enter and return its code (see key_codes.h), or key::closed when the
// console cannot be read. Whatever has been written to standard output is flushed first.

// Writes the key's character to the console; keys with no printable character show nothing.
int readKeyWithEcho();

// Shows nothing.
int readKeyWithoutEcho();
