// SPDX-License-Identifier: MIT
#include "descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

// Turns failed system calls into std::runtime_error carrying the errno text; pipe creation and
// writing go through that one test.
void check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
  }
}

void closeIfOpen(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
    // With -1 stored, a second call does nothing, even if the number has since been given to
    // another file.
    descriptor = -1;
  }
}

std::array<int, 2> makePipe() {
  std::array<int, 2> ends{};
  check(pipe2(ends.data(), O_CLOEXEC) == 0, "pipe2");
  return ends;
}

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    check(written > 0, "write");
    // One write may take only part: after 4 of 10 bytes, the last 6 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}
