// SPDX-License-Identifier: MIT
#include "console/app/line_input.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "console/app/messages.h"
#include "console/console_session.h"
#include "console/output/output.h"
#include "pairs/pair_array.h"
#include "text/byte_order_mark.h"

namespace {

// Why standard input could not be read (an errno value), or 0. C stdio's error flag under
// std::cin tells a failed read from the end, which the stream takes it for. Looked at straight
// after each read, while errno still tells why, and then cleared, so that a later look is never
// told a stale reason. A standard input closed by the caller is none at all, and so at its end.
int readFailure = 0;

void noteReadFailure() noexcept {
  if (std::ferror(stdin) == 0) {
    return;
  }
  const int error = errno != 0 ? errno : EIO;
  if (readFailure == 0 && error != EBADF) {
    readFailure = error;
  }
  std::clearerr(stdin);
}

// On the console, what is left of the line typed last, which end of file may have handed over
// without its line end: looking on for one would take the next line typed, with no prompt shown.
void discardLine() {
  ConsoleSession* const console = ConsoleSession::current();
  if (console != nullptr && console->dropRestOfTypedLine()) {
    return;
  }
  std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  noteReadFailure();
}

// C stdio keeps its own end-of-file flag under std::cin, which clearing the stream leaves set.
void forgetEndOfInput() {
  noteReadFailure();
  std::cin.clear();
  std::clearerr(stdin);
}

// Around one read: the end of input that ended the last read is forgotten first.
class LineRead {
 public:
  explicit LineRead(const char* prompt) noexcept : console(prompt) {
    if (std::cin.eof()) {
      forgetEndOfInput();
    }
  }
  ~LineRead() { noteReadFailure(); }
  LineRead(const LineRead&) = delete;
  LineRead& operator=(const LineRead&) = delete;
  LineRead(LineRead&&) = delete;
  LineRead& operator=(LineRead&&) = delete;

 private:
  ConsoleLineRead console;
};

// After a failed read. A read of standard input that failed ends the run instead.
void recoverInput() {
  if (readFailure != 0) {
    return;
  }
  const ConsoleLineRead reading("");
  say(message::inputError);
  const bool atEnd = std::cin.eof();
  forgetEndOfInput();
  if (!atEnd) {
    discardLine();
  }
}

}  // namespace

StandardInputText::~StandardInputText() {
  if (decoder && std::cin.rdbuf() == &*decoder) {
    std::cin.rdbuf(own);
  }
}

void StandardInputText::lookAtStart() {
  if (looked) {
    return;
  }
  looked = true;
#if defined(_WIN32)
  // A redirected standard input is read as bytes: in text mode the C library would end it at the
  // first 0x1A, a byte that UTF-16 text holds in ordinary characters (U+4E1A is 1A 4E). A CR before
  // a line end is a blank to every read.
  if (_isatty(_fileno(stdin)) == 0) {
    _setmode(_fileno(stdin), _O_BINARY);
  }
#endif
  const TextEncoding encoding = takeByteOrderMark(std::cin);
  if (encoding == TextEncoding::utf8) {
    return;
  }
  own = std::cin.rdbuf();
  decoder.emplace(*own, encoding == TextEncoding::utf16LittleEndian ? Utf16Input::ByteOrder::littleEndian
                                                                    : Utf16Input::ByteOrder::bigEndian);
  std::cin.rdbuf(&*decoder);
}

PairArray::Storage readCapacity(StandardInputText& input) {
  for (;;) {
    std::cout << message::capacityPrompt << "\n";
    flushOutput();
    const LineRead reading("");  // the prompt ends its own line
    input.lookAtStart();
    std::int32_t len = 0;
    const bool read = static_cast<bool>(std::cin >> len);
    noteReadFailure();
    if (read) {
      PairArray::Storage storage = PairArray::obtain(len);
      if (storage.held()) {
        return storage;
      }
      say(len < 0 ? message::inputError : message::notEnoughMemory);
      discardLine();
    } else if (std::cin.eof() || readFailure != 0) {
      return PairArray::obtain(0);
    } else {
      recoverInput();
    }
  }
}

bool readPair(Pair& q) {
  {
    const LineRead reading(pairPrompt);
    if (std::cin >> q) {
      return true;
    }
  }
  recoverInput();
  return false;
}

WordRead readName(NameField& name) {
  WordRead read = WordRead::missing;
  {
    const LineRead reading(message::namePrompt);
    say(message::namePrompt);
    flushOutput();
    read = readWord(std::cin, name);
  }
  if (read == WordRead::missing) {
    recoverInput();
  }
  return read;
}

// By stream extraction, which checks the range, from the same buffer that every other read uses.
bool readValue(std::int32_t& value) {
  {
    const LineRead reading(message::valuePrompt);
    say(message::valuePrompt);
    flushOutput();
    if (std::cin >> value) {
      return true;
    }
  }
  recoverInput();
  return false;
}

int standardInputFailure() noexcept { return readFailure; }

void reportInputFailure(int error) {
  std::fprintf(stderr, "%s%s\n", message::inputFailed, std::strerror(error));
}
