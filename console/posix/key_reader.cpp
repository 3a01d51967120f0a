// SPDX-License-Identifier: MIT
#include "console/posix/key_reader.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {

// Waits until the terminal takes more output, or has hung up (the write then says so).
void waitUntilWritable(int console) noexcept {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(console, &writable);
  select(console + 1, nullptr, &writable, nullptr, nullptr);
}

}  // namespace

// Bytes already typed are then taken without a wait before each. Only where select can watch
// the terminal for the bytes to come: this open of the device is the session's own, so nobody
// else's reads change.
void KeyReader::readWithoutBlocking() noexcept {
  const int console = mode.descriptor();
  if (console < 0 || console >= FD_SETSIZE) {
    return;
  }
  const int flags = fcntl(console, F_GETFL);                                       // NOLINT(*-vararg)
  nonBlocking = flags != -1 && fcntl(console, F_SETFL, flags | O_NONBLOCK) != -1;  // NOLINT(*-vararg)
}

// Waits until the terminal has a byte (or has hung up: the read tells which); briefly: for at
// most the Escape delay; or says that the process was continued in the foreground, once for each
// continue, or that the window was resized. Only once a read has found no byte: the echo of the
// keys before goes out first. From the look at the flags to the wait the guarded signals are
// held back, and the wait lets them in as it begins, so that a continue is never missed until
// the next key. select() rather than poll(), which does not work on terminal devices on macOS.
KeyReader::Wait KeyReader::waitForByte(bool briefly) {
  flushEcho();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &guard.guarded(), &before);
  // Continued in the background there is nothing of ours to show: the caller reads again.
  const auto flagged = [this]() {
    if (guard.takeContinued()) {
      return mode.inKeyMode() ? Wait::continued : Wait::interrupted;
    }
    return guard.takeResized() ? Wait::resized : Wait::byte;
  };
  if (const Wait wait = flagged(); wait != Wait::byte) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return wait;
  }
  const int console = mode.descriptor();
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(console, &readable);
  const timespec delay{0, long{KeyDecoder::escapeDelayMs} * 1'000'000L};
  const int ready = pselect(console + 1, &readable, nullptr, nullptr, briefly ? &delay : nullptr, &before);
  const int error = errno;
  // A continue during the wait is shown before any key typed after it is read.
  const Wait afterWait = flagged();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (afterWait != Wait::byte) {
    return afterWait;
  }
  if (ready > 0) {
    return Wait::byte;
  }
  if (ready == 0) {
    return Wait::quiet;
  }
  // A signal that did not end the program: the caller reads again, and waits again if there is
  // still nothing.
  return error == EINTR ? Wait::interrupted : Wait::closed;
}

// One byte per read, so that not a byte beyond the key leaves the terminal's queue: what
// follows may be a line typed for standard input, or keys for the program started next. No wait
// before a read while bytes are waiting: a paste is read at one system call a byte.
KeyReader::Next KeyReader::next() {
  constexpr Next closed{Next::Kind::closed, 0};
  const auto keyOf = [](int code) { return Next{Next::Kind::key, code}; };
  for (;;) {
    if (completedTaken < completed.size()) {
      return keyOf(*(completed.begin() + completedTaken++));
    }
    // Continued in the background, and read again: from the foreground this is key mode again;
    // from the background it stops the process, as a read there does.
    if (mode.keyModeAwaited() && !mode.enterKeyMode()) {
      return closed;
    }
    if (!nonBlocking) {
      flushEcho();
    }
    std::uint8_t byte = 0;
    const ssize_t got = read(mode.descriptor(), &byte, 1);
    if (got == 1) {
      keep(keys.push(byte));
      continue;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return closed;  // end of file, or an I/O error once the terminal has hung up
    }
    if (errno == EINTR) {
      continue;
    }
    switch (waitForByte(keys.midKey() || keys.awaitsLineFeed())) {
      case Wait::closed:
        return closed;
      case Wait::continued:
        return {Next::Kind::continued, 0};
      case Wait::resized:
        return {Next::Kind::resized, 0};
      case Wait::quiet:
        keep(keys.timePassed(KeyDecoder::escapeDelayMs));
        break;
      case Wait::byte:
      case Wait::interrupted:
        break;
    }
  }
}

void KeyReader::keep(const KeyDecoder::Keys& given) noexcept {
  completed = given;
  completedTaken = 0;
}

void KeyReader::echo(std::string_view bytes) {
  if (bytes.size() > pendingEcho.size() - pendingEchoLength) {
    flushEcho();
  }
  if (bytes.size() > pendingEcho.size()) {
    write(bytes);
    return;
  }
  std::copy(bytes.begin(), bytes.end(), pendingEcho.begin() + static_cast<std::ptrdiff_t>(pendingEchoLength));
  pendingEchoLength += bytes.size();
}

void KeyReader::flushEcho() {
  write({pendingEcho.data(), pendingEchoLength});
  pendingEchoLength = 0;
}

void KeyReader::write(std::string_view bytes) const noexcept {
  const int console = mode.descriptor();
  while (!bytes.empty() && console >= 0) {
    const ssize_t written = ::write(console, bytes.data(), bytes.size());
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
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}
