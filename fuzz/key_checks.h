// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>

#include "key_codes.h"

// What every key decoder's fuzzer holds its keys to.

// A code from the documented ranges: a character (never a surrogate), a named key, one of the two
// errors, or Alt with a character.
inline bool documented(int code) {
  const bool character = code >= 0 && code <= key::lastCodePoint && (code < 0xD800 || code > 0xDFFF);
  const bool special =
      (code >= key::up && code <= key::wordRight) || code == key::unknownKey || code == key::invalidCharacter;
  const bool alt = code >= key::altBase && code <= key::altBase + key::lastCodePoint;
  return character || special || alt;
}

// Ends the run as a crash, which libFuzzer keeps the input of.
inline void expect(bool ok) {
  if (!ok) {
    std::abort();
  }
}
