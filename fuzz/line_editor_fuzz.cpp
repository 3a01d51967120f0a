// SPDX-License-Identifier: MIT
// The line editor fed arbitrary bytes through the key decoder, as line reads set it up, with
// quiet moments, at a terminal of some width after some prompt: no control byte ever enters a
// line, and after every key the echo, played on a model of the terminal, shows exactly the prompt
// and the line with the cursor where the editor says. Where the editor edits at the end only, the
// line is also what a small model of the editor makes of the same keys.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/key_codes.h"
#include "console/input/key_decoder.h"
#include "console/input/line_editor.h"
#include "key_checks.h"
#include "support/key_script.h"
#include "support/models/shown_line.h"
#include "support/models/typed_line.h"
#include "text/utf8.h"

namespace {

// The editor as its keys are documented, at the end of the line only: characters, erase, kill,
// word erase, history, Enter and end of file.
class EndOfLineEditor {
 public:
  LineEditor::Outcome take(int key) {
    if (finished) {
      finished = false;
      line.clear();
      browsing = history.size();
    }
    switch (key) {
      case 0x04:
        if (line.empty()) {
          browsing = history.size();
          return LineEditor::Outcome::endOfInput;
        }
        finished = true;
        return LineEditor::Outcome::text;
      case key::enter:
      case '\n':
        remember();
        finished = true;
        return LineEditor::Outcome::line;
      case 0x7F:
      case 0x08:
        eraseCharacter();
        break;
      case 0x15:
        line.clear();
        break;
      case 0x17:
        while (!line.empty() && endsInBlank()) {
          eraseCharacter();
        }
        while (!line.empty() && !endsInBlank()) {
          eraseCharacter();
        }
        break;
      case key::up:
        if (browsing > 0) {
          if (browsing == history.size()) {
            typed = line;
          }
          line = history.at(--browsing);
        }
        break;
      case key::down:
        if (browsing < history.size()) {
          ++browsing;
          line = browsing == history.size() ? typed : history.at(browsing);
        }
        break;
      case key::tab:
        add(" ");
        break;
      default:
        if (key::isPrintable(key)) {
          const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(key));
          add({bytes.bytes.data(), bytes.length});
        } else if (key::isRawByte(key)) {
          add(std::string(1, static_cast<char>(key::rawByteOf(key))));
        }
        break;
    }
    return LineEditor::Outcome::editing;
  }

  std::string line;

 private:
  void add(std::string_view bytes) {
    if (line.size() + bytes.size() <= 4095) {
      line += bytes;
    }
  }

  // The last character, with the marks after it.
  [[nodiscard]] std::size_t lastCharacter() const {
    const std::vector<shownLine::Character> all = shownLine::characters(line);
    std::size_t i = all.size() - 1;
    while (i > 0 && all.at(i).columns == 0) {
      --i;
    }
    return all.at(i).start;
  }
  void eraseCharacter() {
    if (!line.empty()) {
      line.resize(lastCharacter());
    }
  }
  [[nodiscard]] bool endsInBlank() const { return line.at(lastCharacter()) == ' '; }

  void remember() {
    if (line.empty()) {
      return;
    }
    history.push_back(line);
    std::size_t bytes = 0;
    for (const std::string& kept : history) {
      bytes += kept.size();
    }
    while (history.size() > 256 || bytes > 16384) {
      bytes -= history.front().size();
      history.erase(history.begin());
    }
  }

  bool finished = false;
  std::vector<std::string> history;
  std::size_t browsing = 0;
  std::string typed;
};

bool holdsNoControlByte(std::string_view line) {
  return std::ranges::all_of(line, [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= 0x20 && byte != 0x7F;
  });
}

}  // namespace

// The first byte picks the terminal: its width, UTF-8 or Latin-1, the prompt. The rest is a key
// script, as the key decoder's fuzzer takes it: bytes, and pauses of any length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  constexpr std::array<std::size_t, 8> widths{0, 2, 3, 5, 8, 13, 40, 80};
  const std::size_t width = widths.at(data[0] % widths.size());
  const bool utf8 = (data[0] & 0x80U) == 0;
  const std::array<std::string, 4> prompts{"", "> ", utf8 ? "\xE5\x90\x8D: " : "nom: ", "oper vvoda"};
  const std::string& prompt =
      width == 0 || width > 4 ? prompts.at((data[0] >> 3U) % prompts.size()) : prompts[0];

  KeyDecoder decoder;
  decoder.useEscapeDelay(KeyDecoder::lineEscapeDelayMs);
  TypedLine typing(width, prompt, utf8);
  // The same keys on a terminal set the other way: the same line, and until a byte is kept that
  // forms no character, the same echo, as valid UTF-8 is taken alike either way.
  TypedLine otherSetting(width, prompt, !utf8);
  bool keptAByte = false;
  EndOfLineEditor model;
  const auto take = [&](int key) {
    const LineEditor::Outcome outcome = typing.take(key);
    const std::string_view line = typing.editor.line();
    expect(holdsNoControlByte(line) && line.size() <= LineEditor::room);
    keptAByte = keptAByte || key::isRawByte(key);
    expect(otherSetting.take(key) == outcome && otherSetting.editor.line() == line);
    expect(keptAByte || otherSetting.editor.echo() == typing.editor.echo());
    if (width == 0) {
      expect(model.take(key) == outcome && model.line == line);
    }
    switch (outcome) {
      case LineEditor::Outcome::editing:
      case LineEditor::Outcome::endOfInput:
        expect(typing.mismatch().empty());
        break;
      case LineEditor::Outcome::line:
        expect(typing.editor.echo().ends_with('\n') && typing.mismatchAfterLine().empty());
        typing.startLine(prompt);
        otherSetting.startLine(prompt);
        break;
      case LineEditor::Outcome::text:
        expect(!line.empty() && typing.mismatch().empty());
        typing.newRow();
        otherSetting.newRow();
        break;
    }
  };
  keyScript::play(decoder, std::span(data + 1, size - 1), take);
  keyScript::play(decoder, keyScript::longQuiet, take);
  return 0;
}
