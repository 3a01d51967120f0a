// SPDX-License-Identifier: MIT
// Lines from the console, while standard input is the console: read with the wide call, in the
// console's own line mode (its editing and its echo), and handed on in UTF-8, so that a name typed
// is the same bytes as the same name read from a UTF-8 file, whatever the console's code page. The
// console's CR LF is a line end; Ctrl-Z starts the end of input, as C stdio's text mode has it.
#include <windows.h>

#include <array>
#include <iostream>
#include <streambuf>

#include "console_device.h"

namespace {

std::streambuf* ownBuffer = nullptr;  // std::cin's own, while ours is set

class ConsoleLineBuffer : public std::streambuf {
 public:
  ConsoleLineBuffer() = default;
  ~ConsoleLineBuffer() override {
    if (ownBuffer != nullptr) {
      std::cin.rdbuf(ownBuffer);  // an exit during the session: std::cin outlives this buffer
    }
  }
  ConsoleLineBuffer(const ConsoleLineBuffer&) = delete;
  ConsoleLineBuffer& operator=(const ConsoleLineBuffer&) = delete;
  ConsoleLineBuffer(ConsoleLineBuffer&&) = delete;
  ConsoleLineBuffer& operator=(ConsoleLineBuffer&&) = delete;

 protected:
  int_type underflow() override;

 private:
  // Reads units from the console into units after a high surrogate kept from the last read;
  // false at the end of input.
  bool readUnits(DWORD& count);

  static constexpr std::size_t unitCapacity = 512;
  std::array<wchar_t, unitCapacity + 1> units{};
  std::array<char, 3 * (unitCapacity + 1)> bytes{};  // three bytes a unit at most
  wchar_t keptHalf = 0;  // a high surrogate whose low half comes with the next read
  bool endAfterThis = false;
};

bool ConsoleLineBuffer::readUnits(DWORD& count) {
  const std::size_t start = keptHalf != 0 ? 1 : 0;
  units[0] = keptHalf;
  keptHalf = 0;
  for (;;) {
    std::cout.flush();  // the prompt, and all before it, is on the console before the wait
    DWORD read = 0;
    if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), units.data() + start, static_cast<DWORD>(unitCapacity),
                     &read, nullptr) == 0) {
      if (GetLastError() != ERROR_OPERATION_ABORTED) {
        return false;
      }
    } else if (read > 0) {
      count = static_cast<DWORD>(start) + read;
      return true;
    }
    awaitControlEvent();  // a line read the console cut short: Ctrl-C
  }
}

ConsoleLineBuffer::int_type ConsoleLineBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  DWORD count = 0;
  if (endAfterThis || !readUnits(count)) {
    endAfterThis = false;
    return traits_type::eof();
  }
  DWORD kept = 0;  // the units that go on as text
  for (DWORD i = 0; i < count; ++i) {
    const wchar_t unit = units[i];
    if (unit == 0x1A) {  // Ctrl-Z
      endAfterThis = kept > 0;
      break;
    }
    if (unit == L'\r' && i + 1 < count && units[i + 1] == L'\n') {
      continue;
    }
    units[kept++] = unit;
  }
  if (kept > 0 && units[kept - 1] >= 0xD800 && units[kept - 1] <= 0xDBFF) {
    keptHalf = units[--kept];
  }
  if (kept == 0) {
    return keptHalf != 0 ? underflow() : traits_type::eof();
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(kept), bytes.data(),
                                       static_cast<int>(bytes.size()), nullptr, nullptr);
  if (size <= 0) {
    return traits_type::eof();
  }
  setg(bytes.data(), bytes.data(), bytes.data() + size);
  return traits_type::to_int_type(*gptr());
}

ConsoleLineBuffer lines;

}  // namespace

void readConsoleLines() noexcept {
  if (ownBuffer == nullptr) {
    ownBuffer = std::cin.rdbuf(&lines);
  }
}

void stopReadingConsoleLines() noexcept {
  if (ownBuffer != nullptr) {
    std::cin.rdbuf(ownBuffer);
    ownBuffer = nullptr;
  }
}
