// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "output_error.h"

// Standard output's descriptor, written with write(2).
class OutputSink {
 public:
  // Writes every byte, through interruptions and partial writes; the error that stopped it, if any.
  OutputError write(const char* bytes, std::size_t size) noexcept;
  // At the end of the run: nothing is kept back here.
  static OutputError finish() noexcept { return {}; }
};
