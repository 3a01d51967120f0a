// SPDX-License-Identifier: MIT
// Standard output on Windows. What the program writes, by formatted print and by stream
// insertion alike, goes through C stdio's one buffer, in call order. When standard output is the
// console, the console must be given the text as UTF-16 (a narrow write is read in the console's
// code page, and names outside it are lost), so standard output's descriptor is pointed at a
// temporary file while the session lasts, and every flush moves what it holds to the console with
// the wide call, converted from UTF-8. A file or a pipe is written as it is: the same UTF-8 bytes
// as on every platform.
//
// std::cout's buffer is ours: its flush (which every flushOutput and every read of standard input
// starts with) is the point where output reaches the console, and where a reader that has gone
// ends the run.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>

#include "console_device.h"

namespace {

HANDLE spool = INVALID_HANDLE_VALUE;   // where standard output's descriptor writes while the console shows it
HANDLE screen = INVALID_HANDLE_VALUE;  // the console that shows it
int savedOutput = -1;                  // standard output's own descriptor, for the end

bool readerHasGone() {
  const unsigned long error = _doserrno;
  return errno == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
         error == ERROR_PIPE_NOT_CONNECTED;
}

// The length of the longest start of bytes that ends on a whole UTF-8 character: the start of a
// character cut off at the end waits for the rest.
std::size_t wholeCharacters(const char* bytes, std::size_t size) {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0U) == 0x80U) {
      continue;  // a continuation byte: its lead is further back
    }
    std::size_t length = 1;
    if ((byte & 0xE0U) == 0xC0U) {
      length = 2;
    } else if ((byte & 0xF0U) == 0xE0U) {
      length = 3;
    } else if ((byte & 0xF8U) == 0xF0U) {
      length = 4;
    }
    return length > back ? size - back : size;
  }
  return size;
}

bool show(const char* bytes, std::size_t size) {
  std::array<wchar_t, 4096> units{};
  const ConsoleWrite writing;
  while (size > 0) {
    // At most one unit per byte; a chunk of units.size() bytes always fits.
    std::size_t take = size < units.size() ? size : wholeCharacters(bytes, units.size());
    if (take == 0) {
      take = units.size();
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(take), units.data(),
                                          static_cast<int>(units.size()));
    for (DWORD done = 0; done < static_cast<DWORD>(count);) {
      DWORD written = 0;
      if (WriteConsoleW(screen, units.data() + done, static_cast<DWORD>(count) - done, &written, nullptr) ==
              0 ||
          written == 0) {
        return false;
      }
      done += written;
    }
    bytes += take;
    size -= take;
  }
  return true;
}

// Moves what the temporary file holds to the console and empties the file.
bool showSpool() {
  std::array<char, 65536> bytes{};
  std::size_t kept = 0;  // the start of a character whose rest is in the next read
  bool shown = true;
  SetFilePointer(spool, 0, nullptr, FILE_BEGIN);
  for (;;) {
    DWORD read = 0;
    if (ReadFile(spool, bytes.data() + kept, static_cast<DWORD>(bytes.size() - kept), &read, nullptr) == 0 ||
        read == 0) {
      break;
    }
    const std::size_t size = kept + read;
    const std::size_t whole = wholeCharacters(bytes.data(), size);
    shown = show(bytes.data(), whole) && shown;
    kept = size - whole;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole),
              bytes.begin() + static_cast<std::ptrdiff_t>(size), bytes.begin());
  }
  shown = show(bytes.data(), kept) && shown;  // an invalid ending, shown as the replacement character
  SetFilePointer(spool, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(spool);
  return shown;
}

// Puts everything written so far where standard output goes.
bool deliver() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    if (readerHasGone()) {
      endForLostOutput();
    }
    return false;
  }
  if (spool != INVALID_HANDLE_VALUE && !showSpool()) {
    errno = EIO;
    return false;
  }
  return true;
}

std::streambuf* ownBuffer = nullptr;  // std::cout's own, while ours is set

class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer() = default;
  // An exit during the session destroys this buffer before std::cout's last flush: that flush
  // then goes to std::cout's own.
  ~StandardOutputBuffer() override {
    if (ownBuffer != nullptr) {
      std::cout.rdbuf(ownBuffer);
    }
  }
  StandardOutputBuffer(const StandardOutputBuffer&) = delete;
  StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;
  StandardOutputBuffer(StandardOutputBuffer&&) = delete;
  StandardOutputBuffer& operator=(StandardOutputBuffer&&) = delete;

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
      return traits_type::not_eof(ch);
    }
    return std::fputc(ch, stdout) == EOF ? traits_type::eof() : ch;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), stdout));
  }
  int sync() override { return deliver() ? 0 : -1; }
};

StandardOutputBuffer buffer;

// Points standard output's descriptor at a temporary file that goes when it is closed.
bool spoolToFile() {
  std::array<wchar_t, MAX_PATH + 1> folder{};
  std::array<wchar_t, MAX_PATH + 1> path{};
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length >= folder.size() ||
      GetTempFileNameW(folder.data(), L"ptb", 0, path.data()) == 0) {
    return false;
  }
  const HANDLE file = CreateFileW(path.data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(path.data());
    return false;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_TEXT);
  if (descriptor < 0) {
    CloseHandle(file);
    return false;
  }
  savedOutput = _dup(_fileno(stdout));
  if (savedOutput < 0 || _dup2(descriptor, _fileno(stdout)) != 0) {
    _close(descriptor);
    return false;
  }
  _close(descriptor);
  screen = reinterpret_cast<HANDLE>(_get_osfhandle(savedOutput));
  spool = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  return true;
}

}  // namespace

void routeStandardOutput() noexcept {
  if (ownBuffer != nullptr) {
    return;
  }
  std::fflush(stdout);
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0) {
    spoolToFile();  // without it, output goes to the console narrow, as before
  }
  ownBuffer = std::cout.rdbuf(&buffer);
}

void unrouteStandardOutput() noexcept {
  if (ownBuffer == nullptr) {
    return;
  }
  deliver();
  std::cout.rdbuf(ownBuffer);
  ownBuffer = nullptr;
  if (spool != INVALID_HANDLE_VALUE) {
    _dup2(savedOutput, _fileno(stdout));
    spool = INVALID_HANDLE_VALUE;
    screen = INVALID_HANDLE_VALUE;
  }
  if (savedOutput >= 0) {
    _close(savedOutput);
    savedOutput = -1;
  }
}
