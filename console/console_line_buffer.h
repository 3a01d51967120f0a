// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <streambuf>

#include "console/console_session.h"
#include "console/input/line_editor.h"

// Standard input while it is the console: each line the user types, edited by the program. The
// session reads the line; this buffer hands it to the stream reads, with its line end when Enter
// finished it.
class ConsoleLineBuffer : public std::streambuf {
 public:
  explicit ConsoleLineBuffer(ConsoleSession& owner) noexcept : session(owner) {}

  // Drops what is left of the line typed last. The buffer holds that one line whole, also one
  // that end of file handed over without a line end, so that nothing more is waited for.
  void dropRestOfLine() noexcept { setg(line.data(), line.data(), line.data()); }

 protected:
  int_type underflow() override;

 private:
  ConsoleSession& session;
  std::array<char, LineEditor::room + 1> line{};  // and its line end
};
