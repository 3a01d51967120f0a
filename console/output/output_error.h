// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstdint>

// Why a write to standard output failed, as the platform said it: an errno value from write(2),
// or a Windows error code from WriteFile or WriteConsoleW. The two number their errors apart
// (32 is EPIPE to one and a sharing violation to the other), so each code keeps its source.
struct OutputError {
  enum class Source : std::uint8_t { none, errnoValue, windowsError };
  Source source = Source::none;
  unsigned long code = 0;

  [[nodiscard]] constexpr bool failed() const { return source != Source::none; }
};

namespace message {
// On standard error, followed by why and a line end.
inline constexpr const char* outputFailed = "pairtable: cannot write standard output: ";
}  // namespace message

// Windows error codes, as the Windows headers number them.
namespace windowsError {
inline constexpr unsigned long brokenPipe = 109;        // ERROR_BROKEN_PIPE: the reader closed its end
inline constexpr unsigned long noData = 232;            // ERROR_NO_DATA: the pipe is being closed
inline constexpr unsigned long pipeNotConnected = 233;  // ERROR_PIPE_NOT_CONNECTED, as wine gives
}  // namespace windowsError

// Whether the reader of standard output has gone: nothing written from now on reaches anyone.
constexpr bool readerHasGone(OutputError error) {
  switch (error.source) {
    case OutputError::Source::errnoValue:
      return error.code == EPIPE;
    case OutputError::Source::windowsError:
      return error.code == windowsError::brokenPipe || error.code == windowsError::noData ||
             error.code == windowsError::pipeNotConnected;
    case OutputError::Source::none:
      break;
  }
  return false;
}

// The errno value that names the failure on standard error: the platform's own where it has one,
// else EPIPE for a reader gone and EIO for the rest.
constexpr int errnoOf(OutputError error) {
  if (error.source == OutputError::Source::errnoValue) {
    return static_cast<int>(error.code);
  }
  return readerHasGone(error) ? EPIPE : EIO;
}
