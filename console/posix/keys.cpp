#include "keys.h"

#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "console.h"
#include "console_device.h"
#include "key_decoder.h"
#include "output.h"

namespace {

// How long a key's bytes may be apart. Past it, an Escape is the Escape key itself. Long
// enough for a sequence sent over a slow link, short enough not to be felt.
constexpr int escapeDelayMs = 50;

// Survives between reads: a byte that broke off one key may have begun the next.
KeyDecoder decoder;

enum class Wait : std::uint8_t { byte, quiet, closed };

// select() rather than poll(), which does not work on terminal devices on macOS.
Wait waitForByte(int console) {
  if (console >= FD_SETSIZE) {
    return Wait::byte;  // beyond what select can watch: the read waits for the next byte instead
  }
  for (;;) {
    fd_set watched{};
    FD_ZERO(&watched);
    FD_SET(console, &watched);
    timeval delay{0, static_cast<suseconds_t>(escapeDelayMs) * 1000};
    const int ready = select(console + 1, &watched, nullptr, nullptr, &delay);
    if (ready > 0) {
      return Wait::byte;  // readable, or hung up: the read tells which
    }
    if (ready == 0) {
      return Wait::quiet;
    }
    if (errno != EINTR) {
      return Wait::closed;
    }
  }
}

// One byte per read, so that not a byte beyond the key leaves the terminal's queue: what
// follows may be a line typed for standard input.
std::optional<std::uint8_t> readByte(int console) {
  std::uint8_t byte = 0;
  for (;;) {
    const ssize_t got = read(console, &byte, 1);
    if (got == 1) {
      return byte;
    }
    if (got < 0 && errno == EINTR) {
      continue;  // a signal that did not end the program, such as SIGWINCH or SIGCONT
    }
    return std::nullopt;  // end of file, or an I/O error once the terminal has hung up
  }
}

int nextKey(int console) {
  for (;;) {
    if (const auto key = decoder.takePending()) {
      return *key;
    }
    if (decoder.midKey()) {
      const Wait wait = waitForByte(console);
      if (wait == Wait::closed) {
        return key::closed;
      }
      if (wait == Wait::quiet) {
        if (const auto key = decoder.quiet()) {
          return *key;
        }
        continue;
      }
    }
    const auto byte = readByte(console);
    if (!byte) {
      return key::closed;
    }
    if (const auto key = decoder.push(*byte)) {
      return *key;
    }
  }
}

void echo(int console, int code) {
  if (!key::isPrintable(code)) {
    return;
  }
  const auto point = static_cast<std::uint32_t>(code);
  std::array<char, 4> bytes{};
  std::size_t length = 0;
  if (point < 0x80) {
    bytes.at(length++) = static_cast<char>(point);
  } else if (point < 0x800) {
    bytes.at(length++) = static_cast<char>(0xC0U | (point >> 6U));
    bytes.at(length++) = static_cast<char>(0x80U | (point & 0x3FU));
  } else if (point < 0x10000) {
    bytes.at(length++) = static_cast<char>(0xE0U | (point >> 12U));
    bytes.at(length++) = static_cast<char>(0x80U | ((point >> 6U) & 0x3FU));
    bytes.at(length++) = static_cast<char>(0x80U | (point & 0x3FU));
  } else {
    bytes.at(length++) = static_cast<char>(0xF0U | (point >> 18U));
    bytes.at(length++) = static_cast<char>(0x80U | ((point >> 12U) & 0x3FU));
    bytes.at(length++) = static_cast<char>(0x80U | ((point >> 6U) & 0x3FU));
    bytes.at(length++) = static_cast<char>(0x80U | (point & 0x3FU));
  }
  writeAll(console, bytes.data(), length);
}

int readKey(bool withEcho) {
  flushOutput();  // the prompt is on the screen before the wait
  if (!holdKeyMode()) {
    return key::closed;
  }
  const int console = consoleDescriptor();
  const int code = nextKey(console);
  if (withEcho) {
    echo(console, code);
  }
  return code;
}

}  // namespace

int readKeyWithEcho() { return readKey(true); }

int readKeyWithoutEcho() { return readKey(false); }
