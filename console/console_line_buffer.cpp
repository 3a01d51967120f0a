// SPDX-License-Identifier: MIT
#include "console/console_line_buffer.h"

#include <algorithm>

ConsoleLineBuffer::int_type ConsoleLineBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  const ConsoleSession::TypedLine typed = session.readTypedLine();
  if (typed.endOfInput) {
    return traits_type::eof();
  }
  // The editor never hands over more than its room, which the buffer holds with a line end.
  const std::size_t kept = std::min(typed.text.size(), LineEditor::room);
  char* const end = std::copy_n(typed.text.begin(), kept, line.begin());
  std::size_t length = kept;
  if (typed.endsWithLineEnd) {
    *end = '\n';
    ++length;
  }
  setg(line.data(), line.data(), line.data() + length);
  return traits_type::to_int_type(line.front());
}
