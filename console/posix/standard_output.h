// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "console/output/output_error.h"

// Standard output's descriptor, written with write(2).
class OutputSink {
 public:
  // Writes every byte, through interruptions and partial writes; the error that stopped it, if any.
  // Members, as the Windows sink's are, which keep what they need between writes.
  OutputError write(const char* bytes, std::size_t size) noexcept;
  // At the end of the run: nothing is kept back here.
  // NOLINTNEXTLINE(*-convert-member-functions-to-static)
  OutputError finish() noexcept { return {}; }
};
