// SPDX-License-Identifier: MIT
#include "keys.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "console.h"
#include "output.h"
#include "utf8.h"

// Waits until the console has a byte (or has hung up: the read tells which); briefly: for at
// most the Escape delay. A stop and continue meanwhile shows the line being typed again. pselect()
// rather than poll(), which does not work on terminal devices on macOS.
ConsoleSession::Wait ConsoleSession::waitForByte(bool briefly) {
  if (console >= FD_SETSIZE) {
    return Wait::byte;  // beyond what select can watch: the read waits for the next byte instead
  }
  for (;;) {
    // The guarded signals wait from the look at the flag until the wait itself lets them in, so
    // that a stop and continue in between shows the line at once, not only after the next key.
    sigset_t unblocked;
    sigprocmask(SIG_BLOCK, &guardedSet, &unblocked);
    if (continued != 0) {
      continued = 0;
      sigprocmask(SIG_SETMASK, &unblocked, nullptr);
      showLineAgain();
      continue;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(console, &readable);
    const timespec delay{0, long{KeyDecoder::escapeDelayMs} * 1000 * 1000};
    const int ready =
        pselect(console + 1, &readable, nullptr, nullptr, briefly ? &delay : nullptr, &unblocked);
    const int waitError = errno;
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    errno = waitError;
    if (ready > 0) {
      return Wait::byte;
    }
    if (ready == 0) {
      return Wait::quiet;
    }
    if (errno != EINTR) {
      return Wait::closed;
    }
    // A signal that did not end the program (a stop and its continue, a resize): wait again.
  }
}

// One byte per read, so that not a byte beyond the key leaves the terminal's queue: what
// follows may be a line typed for standard input, or keys for the program started next.
int ConsoleSession::nextKey() {
  for (;;) {
    if (const auto key = decoder.takePending()) {
      return *key;
    }
    const Wait wait = waitForByte(decoder.midKey());
    if (wait == Wait::closed) {
      return key::closed;
    }
    if (wait == Wait::quiet) {
      if (const auto key = decoder.timePassed(KeyDecoder::escapeDelayMs)) {
        return *key;
      }
      continue;
    }
    std::uint8_t byte = 0;
    const ssize_t got = read(console, &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got != 1) {
      return key::closed;  // end of file, or an I/O error once the terminal has hung up
    }
    if (const auto key = decoder.push(byte)) {
      return *key;
    }
  }
}

int ConsoleSession::readKey(bool withEcho) {
  flushOutput();  // the prompt is on the screen before the wait
  if (!holdKeyMode()) {
    return key::closed;
  }
  const int code = nextKey();
  if (withEcho && key::isPrintable(code)) {
    const Utf8Bytes shown = encodeUtf8(static_cast<char32_t>(code));
    write(shown.bytes.data(), shown.length);
  }
  return code;
}

// Everything, retrying after interruptions; a console that takes nothing more is left at that.
void ConsoleSession::write(const char* text, std::size_t length) const noexcept {
  while (length > 0) {
    const ssize_t written = ::write(console, text, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

namespace {

int readKeyFromSession(bool withEcho) {
  ConsoleSession* const session = ConsoleSession::current();
  if (session == nullptr) {
    flushOutput();
    return key::closed;
  }
  return session->readKey(withEcho);
}

}  // namespace

int readKeyWithEcho() { return readKeyFromSession(true); }

int readKeyWithoutEcho() { return readKeyFromSession(false); }
