// SPDX-License-Identifier: MIT
// Standard output's descriptor, written with write(2).
#include "console/output/output_sink.h"

#include <unistd.h>

#include <cerrno>

OutputError outputSink::write(const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // A write that took nothing and gave no error would loop for ever: it is an I/O error.
      return {OutputError::Source::errnoValue, static_cast<unsigned long>(written < 0 ? errno : EIO)};
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

// Nothing is kept back here.
OutputError outputSink::finish() noexcept { return {}; }
