// SPDX-License-Identifier: MIT
// Standard output's handle. The console is written through the one console writer, as UTF-16; a
// file or a pipe gets the bytes as they are, with the CR LF line ends of Windows text files.
#include "console/output/output_sink.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "console/windows/console_writer.h"
#include "console/windows/line_ends.h"

static_assert(windowsError::brokenPipe == ERROR_BROKEN_PIPE);
static_assert(windowsError::noData == ERROR_NO_DATA);
static_assert(windowsError::pipeNotConnected == ERROR_PIPE_NOT_CONNECTED);

namespace {

constexpr std::size_t chunk = 2048;  // bytes given line ends at a time: CR LF may double them

OutputError lastError() { return {OutputError::Source::windowsError, GetLastError()}; }

// Standard output as the run found it: the console, or a file or a pipe.
struct Destination {
  Destination() noexcept : handle(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    toConsole = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
    if (toConsole) {
      console.useHandle(handle);
    }
  }

  HANDLE handle;
  bool toConsole = false;
  ConsoleWriter console;
};

Destination& destination() noexcept {
  static Destination standardOutput;
  return standardOutput;
}

OutputError writeBytes(HANDLE handle, const char* bytes, std::size_t size) noexcept {
  while (size > 0) {
    DWORD written = 0;
    if (WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr) == 0) {
      return lastError();
    }
    if (written == 0) {
      return {OutputError::Source::windowsError, ERROR_WRITE_FAULT};
    }
    bytes += written;
    size -= written;
  }
  return {};
}

}  // namespace

OutputError outputSink::write(const char* bytes, std::size_t size) noexcept {
  Destination& to = destination();
  if (to.toConsole) {
    return to.console.write({bytes, size});
  }
  std::array<char, 2 * chunk> lines{};
  while (size > 0) {
    const std::size_t take = std::min(size, chunk);
    const OutputError error = writeBytes(to.handle, lines.data(), withCrLf({bytes, take}, lines));
    if (error.failed()) {
      return error;
    }
    bytes += take;
    size -= take;
  }
  return {};
}

OutputError outputSink::finish() noexcept {
  Destination& to = destination();
  return to.toConsole ? to.console.finish() : OutputError{};
}
