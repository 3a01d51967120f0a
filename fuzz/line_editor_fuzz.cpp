// SPDX-License-Identifier: MIT
// The line editor fed arbitrary bytes through the key decoder, with quiet moments: no control
// byte or escape sequence ever enters a line or its echo, every line is valid UTF-8 within the
// editor's room, and the echo, played on a model of the terminal's row, shows exactly the line.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "key_checks.h"
#include "key_decoder.h"
#include "line_editor.h"
#include "support/key_script.h"

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Valid UTF-8 with no control character (C0, DEL or C1) in it.
bool isCleanText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t point = lead;
    if (lead >= 0xF0) {
      length = 4;
      point = lead & 0x07U;
    } else if (lead >= 0xE0) {
      length = 3;
      point = lead & 0x0FU;
    } else if (lead >= 0xC0) {
      length = 2;
      point = lead & 0x1FU;
    } else if (lead >= 0x80) {
      return false;
    }
    if (i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (!isContinuation(next)) {
        return false;
      }
      point = (point << 6U) | (next & 0x3FU);
    }
    if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The row of the terminal as the echo leaves it: "\b \b" (or "\b\b  \b\b", for a wide one) takes
// one character back, "\n" begins a new row, anything else is text.
class Row {
 public:
  void play(std::string_view echo) {
    constexpr std::string_view eraseNarrow = "\b \b";
    constexpr std::string_view eraseWide = "\b\b  \b\b";
    while (!echo.empty()) {
      const bool wide = echo.starts_with(eraseWide);
      if (wide || echo.starts_with(eraseNarrow)) {
        while (shown.size() > start && isContinuation(static_cast<unsigned char>(shown.back()))) {
          shown.pop_back();
        }
        expect(shown.size() > start);  // never erases what the line did not show
        shown.pop_back();
        echo.remove_prefix(wide ? eraseWide.size() : eraseNarrow.size());
      } else if (echo.front() == '\n') {
        shown.clear();
        start = 0;
        echo.remove_prefix(1);
      } else {
        shown += echo.front();
        echo.remove_prefix(1);
      }
    }
  }
  // The line being typed begins where the row is now.
  void startLineHere() { start = shown.size(); }
  [[nodiscard]] std::string_view line() const { return std::string_view(shown).substr(start); }

 private:
  std::string shown;
  std::size_t start = 0;
};

}  // namespace

// The input is a key script, as the key decoder's fuzzer takes it: bytes, and pauses of any length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  LineEditor editor;
  Row row;
  const auto take = [&](int key) {
    const std::string before(row.line());
    const LineEditor::Outcome outcome = editor.take(key);
    const std::string_view echo = editor.echo();
    expect(isCleanText(editor.line()));
    expect(editor.line().size() <= LineEditor::room);
    row.play(echo);
    switch (outcome) {
      case LineEditor::Outcome::editing:
        expect(row.line() == editor.line());
        break;
      case LineEditor::Outcome::line:
        expect(echo.ends_with('\n') && editor.line() == before);
        break;
      case LineEditor::Outcome::text:
        expect(echo.empty() && !editor.line().empty() && editor.line() == row.line());
        row.startLineHere();
        break;
      case LineEditor::Outcome::endOfInput:
        expect(echo.empty() && before.empty());
        break;
    }
    for (const char ch : echo) {
      const auto byte = static_cast<unsigned char>(ch);
      expect(byte >= 0x20 || ch == '\b' || ch == '\n');
      expect(byte != 0x7F);
    }
  };
  keyScript::play(decoder, std::span(data, size), take);
  keyScript::play(decoder, keyScript::quiet, take);
  return 0;
}
