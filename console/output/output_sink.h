// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "console/output/output_error.h"

// Where standard output's bytes go: the platform's end of it (console/posix/output_sink.cpp,
// console/windows/output_sink.cpp), handed the program's buffer at each flush.
namespace outputSink {

// Writes every byte, through interruptions and partial writes; the error that stopped it, if any.
OutputError write(const char* bytes, std::size_t size) noexcept;
// At the end of the run: whatever the sink still keeps back goes out.
OutputError finish() noexcept;

}  // namespace outputSink
