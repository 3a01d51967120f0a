// SPDX-License-Identifier: MIT
#include "console/output/output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>

#include "console/output/output_error.h"
#include "console/output/output_sink.h"

namespace {

// The line of the screen that standard output's bytes have reached.
class LastRow {
 public:
  static constexpr std::size_t room = 256;

  void note(const char* first, const char* last) noexcept {
    // Only the last room + 1 bytes can hold the end of a line that leaves a row short enough to
    // keep: a compact listing is one line of megabytes, which a search from its end would read
    // whole.
    const char* const searched = last - std::min(static_cast<std::size_t>(last - first), room + 1);
    const char* const lineEnd =
        std::find(std::make_reverse_iterator(last), std::make_reverse_iterator(searched), '\n').base();
    if (lineEnd == searched && searched != first) {
      tooLong = true;
      length = 0;
      return;
    }
    if (lineEnd != first) {
      length = 0;
      tooLong = false;
      first = lineEnd;
    }
    const auto size = static_cast<std::size_t>(last - first);
    if (tooLong || size > room - length) {
      tooLong = true;
      length = 0;
      return;
    }
    std::copy(first, last, bytes.begin() + static_cast<std::ptrdiff_t>(length));
    length += size;
  }
  [[nodiscard]] std::string_view shown() const noexcept { return {bytes.data(), length}; }

 private:
  std::array<char, room> bytes{};
  std::size_t length = 0;
  bool tooLong = false;
};

// Failures are the buffer's to remember, not the stream's: a failed flush leaves std::cout good,
// so that what is written after it by either way is tried as well.
class StandardOutput final : public std::streambuf {
 public:
  StandardOutput() noexcept : own(std::cout.rdbuf(this)) { setp(area.data(), area.data() + area.size()); }
  // At the very end, and on an exit from anywhere: std::cout outlives this buffer.
  ~StandardOutput() override {
    deliver();
    finishSink();
    std::cout.rdbuf(own);
  }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;
  StandardOutput(StandardOutput&&) = delete;
  StandardOutput& operator=(StandardOutput&&) = delete;

  bool put(const char* bytes, std::size_t size) noexcept {
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
      append(bytes, size);
      return true;
    }
    bool sent = deliver();
    if (size < area.size()) {
      append(bytes, size);
    } else {
      row.note(bytes, bytes + size);
      sent = send(bytes, size) && sent;
    }
    return sent;
  }

  PAIRTABLE_PRINTF(2, 0) void printFormatted(const char* format, std::va_list arguments) noexcept {
    std::va_list again;
    va_copy(again, arguments);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): the caller's, started; va_copy confuses the check
    const int length = std::vsnprintf(pptr(), static_cast<std::size_t>(epptr() - pptr()), format, arguments);
    if (length < 0) {
      va_end(again);
      return;
    }
    const auto size = static_cast<std::size_t>(length);
    if (size < static_cast<std::size_t>(epptr() - pptr())) {
      pbump(length);
    } else if (size < area.size()) {
      deliver();
      std::vsnprintf(pptr(), area.size(), format, again);
      pbump(length);
    } else {
      const std::unique_ptr<char[]> longer(new (std::nothrow) char[size + 1]);  // NOLINT(*-avoid-c-arrays)
      if (longer == nullptr) {
        failed({OutputError::Source::errnoValue, ENOMEM});
      } else {
        std::vsnprintf(longer.get(), size + 1, format, again);
        put(longer.get(), size);
      }
    }
    va_end(again);
  }

  bool deliver() noexcept {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    row.note(noted, pptr());
    setp(area.data(), area.data() + area.size());
    noted = area.data();
    return send(area.data(), size);
  }

  std::string_view lastRow() noexcept {
    row.note(noted, pptr());
    noted = pptr();
    return row.shown();
  }

  // The sink's last bytes too (on the Windows console, a character left cut), so that their
  // failure counts in the status.
  int finish(int status) noexcept {
    deliver();
    finishSink();
    if (!firstFailure.failed()) {
      return status;
    }
    reportOutputFailure(errnoOf(firstFailure));
    return 1;
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      const char byte = traits_type::to_char_type(ch);
      put(&byte, 1);
    }
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    put(bytes, static_cast<std::size_t>(count));
    return count;
  }
  int sync() override {
    deliver();
    return 0;
  }

 private:
  void finishSink() noexcept {
    if (ended || sinkFinished) {
      return;
    }
    sinkFinished = true;
    const OutputError error = outputSink::finish();
    if (error.failed()) {
      failed(error);
    }
  }

  void append(const char* bytes, std::size_t size) noexcept {
    std::memcpy(pptr(), bytes, size);
    pbump(static_cast<int>(size));  // at most the area's size
  }

  bool send(const char* bytes, std::size_t size) noexcept {
    if (ended || size == 0) {
      return !ended;
    }
    const OutputError error = outputSink::write(bytes, size);
    if (!error.failed()) {
      return true;
    }
    failed(error);
    return false;
  }

  // The reader of standard output has gone (and SIGPIPE, where there is one, was ignored, or it
  // would have ended the run): nothing written from now on reaches anyone, so the run ends here.
  void failed(OutputError error) noexcept {
    if (readerHasGone(error)) {
      ended = true;  // the exit's own flushes write nothing more
      reportOutputFailure(errnoOf(error));
      std::exit(1);
    }
    if (!firstFailure.failed()) {
      firstFailure = error;
    }
  }

  // A listing goes out in few writes, and a formatted print fits an empty buffer but for a
  // longer text than the program has.
  std::array<char, std::size_t{32} * 1024> area{};
  char* noted = area.data();  // the bytes before it are in row
  LastRow row;
  OutputError firstFailure;
  bool ended = false;
  bool sinkFinished = false;      // what the sink kept back has gone out, or failed to
  std::streambuf* own = nullptr;  // std::cout's own buffer
};

// After <iostream>'s own objects, so std::cout exists when it is set, and still exists when it is
// given its own buffer back.
StandardOutput standardOutput;

}  // namespace

void print(const char* format, ...) {  // NOLINT(cert-dcl50-cpp): printf's own shape, checked by its attribute
  std::va_list arguments;
  va_start(arguments, format);
  standardOutput.printFormatted(format, arguments);
  va_end(arguments);
}

bool printBytes(const char* bytes, std::size_t size) { return standardOutput.put(bytes, size); }

void say(const char* text) { standardOutput.put(text, std::strlen(text)); }

void flushOutput() { standardOutput.deliver(); }

void reportOutputFailure(int error) {
  std::fprintf(stderr, "%s%s\n", message::outputFailed, std::strerror(error));
}

int finishOutput(int status) { return standardOutput.finish(status); }

std::string_view lastRowShown() noexcept { return standardOutput.lastRow(); }
