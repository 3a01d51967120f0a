// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "console/output/output_error.h"
#include "console/windows/utf16_converter.h"

// The one way text reaches the Windows console: UTF-8 turned into UTF-16 for the wide write, so
// that every character shows whatever the console's code page, with the CR LF line ends of
// Windows text, every unit written through partial writes, and each write bracketed so that none
// begins once the control handler has given the console its modes back to end the process (the
// handler waits for no write in progress). Standard output on the console and the echo of keys
// both write through one.
class ConsoleWriter {
 public:
  // A handle to the console's output; writes to none do nothing.
  void useHandle(void* console) noexcept { handle = console; }

  // Writes the text; a character cut at its end waits for its rest in the next write. The error
  // that stopped it, if any.
  OutputError write(std::string_view utf8) noexcept;
  // At the end of the run: a character still waiting shows as U+FFFD.
  OutputError finish() noexcept;

 private:
  OutputError writeUnits(const char16_t* units, std::size_t size) const noexcept;

  void* handle = nullptr;
  Utf16Converter converter;
};
