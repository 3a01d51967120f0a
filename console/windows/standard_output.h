// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "console/output/output_error.h"
#include "console/windows/utf16_converter.h"

// Standard output's handle. The console is given UTF-16 with the wide call, so that every
// character shows whatever its code page; a file or a pipe gets the bytes as they are, with the
// CR LF line ends of Windows text files.
class OutputSink {
 public:
  OutputSink() noexcept;

  // Writes every byte, or the start of a character cut at the end and waiting for its rest; the
  // error that stopped it, if any.
  OutputError write(const char* bytes, std::size_t size) noexcept;
  // At the end of the run: a character still waiting shows as U+FFFD.
  OutputError finish() noexcept;

 private:
  OutputError writeBytes(const char* bytes, std::size_t size) const noexcept;
  OutputError writeUnits(const char16_t* units, std::size_t size) const noexcept;

  void* handle = nullptr;
  bool toConsole = false;
  Utf16Converter converter;
};
