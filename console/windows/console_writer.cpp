// SPDX-License-Identifier: MIT
#include "console/windows/console_writer.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "console/windows/line_ends.h"
#include "console/windows/windows_session.h"

namespace {

// Text goes out in pieces of this size, so that fixed buffers on the stack do for any length: each
// piece gets its line ends, then becomes UTF-16, then is written under a turn of its own. The
// converter carries a character split between two pieces.
constexpr std::size_t chunk = 2048;  // bytes converted at a time: CR LF may double them

// Brackets a write to the console: none begins once the process is ending.
class WriteTurn {
 public:
  WriteTurn() noexcept : session(ConsoleSession::Platform::current()) {
    if (session != nullptr) {
      session->beginWrite();
    }
  }
  ~WriteTurn() {
    if (session != nullptr) {
      session->endWrite();
    }
  }
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;
  WriteTurn(WriteTurn&&) = delete;
  WriteTurn& operator=(WriteTurn&&) = delete;

 private:
  ConsoleSession::Platform* session;
};

}  // namespace

OutputError ConsoleWriter::write(std::string_view utf8) noexcept {
  std::array<char, 2 * chunk> lines{};
  std::array<char16_t, Utf16Converter::unitsFor(2 * chunk)> units{};
  while (!utf8.empty()) {
    const std::string_view part = utf8.substr(0, chunk);
    utf8.remove_prefix(part.size());
    const std::size_t length = withCrLf(part, lines);
    // A piece that only begins a character converts to no units, and writeUnits then returns
    // without taking a turn.
    const OutputError error = writeUnits(units.data(), converter.convert({lines.data(), length}, units));
    if (error.failed()) {
      return error;
    }
  }
  return {};
}

OutputError ConsoleWriter::finish() noexcept {
  std::array<char16_t, 1> units{};
  return writeUnits(units.data(), converter.finish(units));
}

OutputError ConsoleWriter::writeUnits(const char16_t* units, std::size_t size) const noexcept {
  if (size == 0 || handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return {};
  }
  // Held over the whole loop, so that the partial writes of one piece stay within one bracket.
  const WriteTurn turn;
  while (size > 0) {
    DWORD written = 0;
    if (WriteConsoleW(handle, units, static_cast<DWORD>(size), &written, nullptr) == 0) {
      // The error code is read before turn's destructor runs, so nothing endWrite calls can
      // replace it.
      return {OutputError::Source::windowsError, GetLastError()};
    }
    // Success with nothing written counts as a failure, or the loop might never end.
    if (written == 0) {
      return {OutputError::Source::windowsError, ERROR_WRITE_FAULT};
    }
    units += written;
    size -= written;
  }
  return {};
}
