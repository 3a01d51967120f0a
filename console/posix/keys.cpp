// SPDX-License-Identifier: MIT
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <optional>

#include "console/input/key_codes.h"
#include "console/output/output.h"
#include "console/posix/posix_session.h"
#include "text/character_width.h"
#include "text/utf8.h"

namespace {

// Waits until the console takes more output, or has hung up (the write then says so).
void waitUntilWritable(int console) noexcept {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(console, &writable);
  select(console + 1, nullptr, &writable, nullptr, nullptr);
}

}  // namespace

// Waits until the console has a byte (or has hung up: the read tells which); briefly: for at most
// the Escape delay; or says that the process was continued in the foreground, once for each
// continue. Only once a read has found no byte: the echo of the keys before goes out first.
// From the look at the flags to the wait the guarded signals are held back, and the wait lets
// them in as it begins, so that a continue is never missed until the next key. select() rather
// than poll(), which does not work on terminal devices on macOS.
ConsoleSession::Platform::Wait ConsoleSession::Platform::waitForByte(bool briefly) {
  flushEcho();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &guardedSet, &before);
  if (resized != 0) {
    resized = 0;
    measureWidth();
  }
  // Continued in the background there is nothing of ours to show: the caller reads again.
  const auto takeContinue = [this]() -> std::optional<Wait> {
    if (continued == 0) {
      return std::nullopt;
    }
    continued = 0;
    return appliedMode == keyMode ? Wait::continued : Wait::interrupted;
  };
  if (const auto wait = takeContinue()) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return *wait;
  }
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(console, &readable);
  const timespec delay{0, long{KeyDecoder::escapeDelayMs} * 1'000'000L};
  const int ready = pselect(console + 1, &readable, nullptr, nullptr, briefly ? &delay : nullptr, &before);
  const int error = errno;
  // A continue during the wait is shown before any key typed after it is read.
  const auto afterWait = takeContinue();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (afterWait) {
    return *afterWait;
  }
  if (ready > 0) {
    return Wait::byte;
  }
  if (ready == 0) {
    return Wait::quiet;
  }
  // A signal that did not end the program (a stop and its continue, a resize): the caller reads
  // again, and waits again if there is still nothing.
  return error == EINTR ? Wait::interrupted : Wait::closed;
}

// One byte per read, so that not a byte beyond the key leaves the terminal's queue: what
// follows may be a line typed for standard input, or keys for the program started next. No wait
// before a read while bytes are waiting: a paste is read at one system call a byte.
ConsoleSession::Platform::Next ConsoleSession::Platform::nextKey() {
  constexpr Next closed{Next::Kind::closed, 0};
  const auto keyOf = [](int code) { return Next{Next::Kind::key, code}; };
  for (;;) {
    if (const auto key = decoder.takePending()) {
      return keyOf(*key);
    }
    // Continued in the background, and read again: from the foreground this is key mode again;
    // from the background it stops the process, as a read there does.
    if (appliedMode != activeMode && !enterKeyMode()) {
      return closed;
    }
    if (!readsWithoutBlocking) {
      flushEcho();
    }
    std::uint8_t byte = 0;
    const ssize_t got = read(console, &byte, 1);
    if (got == 1) {
      if (const auto key = decoder.push(byte)) {
        return keyOf(*key);
      }
      continue;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return closed;  // end of file, or an I/O error once the terminal has hung up
    }
    if (errno == EINTR) {
      continue;
    }
    const Wait wait = waitForByte(decoder.midKey() || decoder.awaitsLineFeed());
    if (wait == Wait::closed) {
      return closed;
    }
    if (wait == Wait::continued) {
      return {Next::Kind::continued, 0};
    }
    if (wait == Wait::quiet) {
      if (const auto key = decoder.timePassed(KeyDecoder::escapeDelayMs)) {
        return keyOf(*key);
      }
    }
  }
}

// After a continue, from the start of the row, the prompt again when standard output shows it
// here too. Nothing goes to standard output.
void ConsoleSession::Platform::showPromptAgain() {
  if (outputIsConsole) {
    const std::string_view prompt = lastRowShown();
    write("\r", 1);
    write(prompt.data(), prompt.size());
  }
}

std::optional<int> ConsoleSession::Platform::readKey(bool withEcho) {
  flushOutput();  // the prompt is on the screen before the wait
  if (!enterKeyMode()) {
    return std::nullopt;
  }
  decoder.useEscapeDelay(KeyDecoder::escapeDelayMs);
  lineGoesOn = false;
  Next next = nextKey();
  while (next.kind == Next::Kind::continued) {
    showPromptAgain();
    next = nextKey();
  }
  if (next.kind == Next::Kind::closed) {
    flushEcho();
    return std::nullopt;
  }
  const int code = next.code;
  if (withEcho && echoing && key::isPrintable(code)) {
    const Utf8Bytes shown = encodeUtf8(static_cast<char32_t>(code));
    echo({shown.bytes.data(), shown.length});
    echoColumn += characterWidth(static_cast<char32_t>(code));  // a wide character takes two
  } else if (withEcho && echoing && key::isRawByte(code)) {
    const char shown = key::shownRawByte(key::rawByteOf(code), utf8Terminal);
    echo({&shown, 1});
    ++echoColumn;
  }
  flushEcho();
  return code;
}

// Kept until the console has no byte waiting, or the read ends.
void ConsoleSession::Platform::echo(std::string_view bytes) {
  if (bytes.size() > pendingEcho.size() - pendingEchoLength) {
    flushEcho();
  }
  if (bytes.size() > pendingEcho.size()) {
    write(bytes.data(), bytes.size());
    return;
  }
  std::copy(bytes.begin(), bytes.end(), pendingEcho.begin() + static_cast<std::ptrdiff_t>(pendingEchoLength));
  pendingEchoLength += bytes.size();
}

void ConsoleSession::Platform::flushEcho() {
  write(pendingEcho.data(), pendingEchoLength);
  pendingEchoLength = 0;
}

// Everything, retrying after interruptions, and waiting while the console's output is full; a
// console that takes nothing more is left at that.
void ConsoleSession::Platform::write(const char* text, std::size_t length) const noexcept {
  while (length > 0) {
    const ssize_t written = ::write(console, text, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilWritable(console);
      continue;
    }
    if (written <= 0) {
      return;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}
