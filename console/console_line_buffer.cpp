// SPDX-License-Identifier: MIT
#include "console_line_buffer.h"

#include <algorithm>
#include <string_view>

#include "console.h"

// Refills the stream's buffer once it is used up: a whole line is read, copied into line and
// exposed from its first character.
ConsoleLineBuffer::int_type ConsoleLineBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  const LineEditor::Outcome outcome = session.readLine();
  if (outcome == LineEditor::Outcome::endOfInput) {
    return traits_type::eof();
  }
  const std::string_view text = session.typedLine();
  char* const end = std::copy(text.begin(), text.end(), line.begin());
  std::size_t length = text.size();
  if (outcome == LineEditor::Outcome::line) {
    *end = '\n';
    ++length;
  }
  setg(line.data(), line.data(), line.data() + length);
  // A line ended with nothing typed still holds its '\n', read here.
  return traits_type::to_int_type(line.front());
}
