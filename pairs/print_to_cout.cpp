// SPDX-License-Identifier: MIT
// The tables' print for programs without the console: into std::cout's buffer.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "pairs/print.h"

void print(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): printf's own shape, checked by its attribute
  std::array<char, 256> room{};
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start above; va_copy confuses the check
  const int length = std::vsnprintf(room.data(), room.size(), format, arguments);
  va_end(arguments);
  if (length >= 0 && static_cast<std::size_t>(length) < room.size()) {
    printBytes(room.data(), static_cast<std::size_t>(length));
  } else if (length >= 0) {
    const auto size = static_cast<std::size_t>(length) + 1;
    const std::unique_ptr<char[]> longer(new (std::nothrow) char[size]);  // NOLINT(*-avoid-c-arrays)
    if (longer != nullptr && std::vsnprintf(longer.get(), size, format, again) == length) {
      printBytes(longer.get(), size - 1);
    }
  }
  va_end(again);
}

bool printBytes(const char* bytes, std::size_t size) {
  return static_cast<std::size_t>(std::cout.rdbuf()->sputn(bytes, static_cast<std::streamsize>(size))) ==
         size;
}

void flushOutput() { std::cout.flush(); }
