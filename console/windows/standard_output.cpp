// SPDX-License-Identifier: MIT
#include "standard_output.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <span>

#include "console_device.h"
#include "line_ends.h"

// Sends text to standard output with CR LF line ends, as UTF-16 to a console and as plain bytes
// elsewhere. The constructor picks the route once; write then takes the text chunk by chunk and
// stops at the first error, with earlier chunks already out. The converter lives as long as the
// sink, so finish belongs after the last write.
static_assert(windowsError::brokenPipe == ERROR_BROKEN_PIPE);
static_assert(windowsError::noData == ERROR_NO_DATA);
static_assert(windowsError::pipeNotConnected == ERROR_PIPE_NOT_CONNECTED);

namespace {

constexpr std::size_t chunk = 2048;  // bytes converted at a time: CR LF may double them

OutputError lastError() { return {OutputError::Source::windowsError, GetLastError()}; }

}  // namespace

OutputSink::OutputSink() noexcept {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  handle = output;
  // GetConsoleMode fails on a file or a pipe, which is what tells them from a console.
  toConsole = output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) != 0;
}

OutputError OutputSink::write(const char* bytes, std::size_t size) noexcept {
  std::array<char, 2 * chunk> lines{};
  std::array<char16_t, Utf16Converter::unitsFor(2 * chunk)> units{};
  while (size > 0) {
    const std::size_t take = std::min(size, chunk);
    const std::size_t length = withCrLf({bytes, take}, lines);
    // A character cut by the chunk's end stays in the converter, so the count may be 0, which
    // writeUnits takes as success.
    const OutputError error = toConsole
                                  ? writeUnits(units.data(), converter.convert({lines.data(), length}, units))
                                  : writeBytes(lines.data(), length);
    if (error.failed()) {
      return error;
    }
    bytes += take;
    size -= take;
  }
  return {};
}

OutputError OutputSink::finish() noexcept {
  std::array<char16_t, 1> units{};
  return writeUnits(units.data(), converter.finish(units));
}

OutputError OutputSink::writeBytes(const char* bytes, std::size_t size) const noexcept {
  while (size > 0) {
    DWORD written = 0;
    if (WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr) == 0) {
      return lastError();
    }
    // Success with nothing written would repeat this loop forever, so it counts as a write fault.
    if (written == 0) {
      return {OutputError::Source::windowsError, ERROR_WRITE_FAULT};
    }
    bytes += written;
    size -= written;
  }
  return {};
}

OutputError OutputSink::writeUnits(const char16_t* units, std::size_t size) const noexcept {
  if (size == 0) {
    return {};
  }
  // Taken after the empty check and held across partial writes; every return below releases it,
  // after lastError has read the code.
  const ConsoleWrite writing;  // the control handler waits for it
  while (size > 0) {
    DWORD written = 0;
    if (WriteConsoleW(handle, units, static_cast<DWORD>(size), &written, nullptr) == 0) {
      return lastError();
    }
    if (written == 0) {
      return {OutputError::Source::windowsError, ERROR_WRITE_FAULT};
    }
    units += written;
    size -= written;
  }
  return {};
}
