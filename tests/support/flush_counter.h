// SPDX-License-Identifier: MIT
#pragma once

#include <sstream>

// A stream buffer that counts the flushes reaching it, to see when a writer flushes.
class FlushCountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};
