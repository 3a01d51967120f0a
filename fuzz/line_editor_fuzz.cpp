// SPDX-License-Identifier: MIT
// The line editor fed arbitrary bytes through the key decoder, as line reads set it up, with
// quiet moments, at a terminal of some width and height after some prompt, the line sometimes
// filled close to its 4,095 bytes first: no control byte ever enters a line, after every key the
// line and the cursor are what a value model of the keys makes of them, and the echo, played on a
// model of the terminal, shows exactly the prompt and the line with the cursor where the editor
// says.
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
#include "support/models/line_model.h"
#include "support/models/typed_line.h"
#include "text/utf8.h"

namespace {

bool holdsNoControlByte(std::string_view line) {
  return std::ranges::all_of(line, [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= 0x20 && byte != 0x7F;
  });
}

}  // namespace

// The first byte picks the terminal: its width, its height, UTF-8 or Latin-1, the prompt. The
// second, one in eight, has the line filled with so many bytes first that it nears its room. The rest
// is a key script, as the key decoder's fuzzer takes it: bytes, and pauses of any length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  constexpr std::array<std::size_t, 8> widths{0, 1, 3, 5, 8, 13, 40, 80};
  constexpr std::array<std::size_t, 4> heights{0, 3, 10, 0};
  const std::size_t width = widths.at(data[0] % widths.size());
  const std::size_t height = heights.at((data[0] >> 5U) % heights.size());
  const bool utf8 = (data[0] & 0x80U) == 0;
  const std::array<std::string, 4> prompts{"", "> ", utf8 ? "\xE5\x90\x8D: " : "nom: ", "oper vvoda"};
  const std::string& prompt =
      width == 0 || width > 4 ? prompts.at((data[0] >> 3U) % prompts.size()) : prompts[0];
  const std::size_t filled = (data[1] & 7U) == 1 ? LineEditor::room - 1 - (data[1] >> 3U) : 0;

  KeyDecoder decoder;
  decoder.useEscapeDelay(KeyDecoder::lineEscapeDelayMs);
  TypedLine typing(width, prompt, utf8, height);
  // The same keys on a terminal set the other way: the same line, and until a byte is kept that
  // forms no character, the same echo, as valid UTF-8 is taken alike either way.
  TypedLine otherSetting(width, prompt, !utf8, height);
  bool keptAByte = false;
  LineModel model(width > 0);
  bool checked = true;
  std::size_t keys = 0;
  const auto take = [&](int key) {
    // A long line's screen is checked at every eighth key: its model terminal takes long to fill.
    const bool screen = checked && (typing.editor.line().size() < 512 || ++keys % 8 == 0);
    const LineEditor::Outcome outcome = typing.take(key);
    const std::string_view line = typing.editor.line();
    expect(holdsNoControlByte(line) && line.size() <= LineEditor::room);
    keptAByte = keptAByte || key::isRawByte(key);
    expect(otherSetting.take(key) == outcome && otherSetting.editor.line() == line);
    expect(keptAByte || otherSetting.editor.echo() == typing.editor.echo());
    expect(model.take(key) == outcome && model.line == line && model.at == typing.editor.cursor());
    switch (outcome) {
      case LineEditor::Outcome::editing:
      case LineEditor::Outcome::endOfInput:
        expect(!screen || typing.mismatch().empty());
        break;
      case LineEditor::Outcome::line:
        expect(typing.editor.echo().ends_with('\n') && typing.mismatchAfterLine().empty());
        typing.startLine(prompt);
        otherSetting.startLine(prompt);
        break;
      case LineEditor::Outcome::text:
        expect(!line.empty() && (!screen || typing.mismatch().empty()));
        typing.newRow();
        otherSetting.newRow();
        break;
    }
  };
  // Filled by doubling it, killed and yanked twice, then typed up to its length; the screen
  // checked once filled, not after every key of it.
  checked = false;
  if (filled > 0) {
    for (const char ch : std::string_view("abcdef ")) {
      take(ch);
    }
    while (2 * typing.editor.line().size() <= filled) {
      for (const int key : {0x15, 0x19, 0x19}) {
        take(key);
      }
    }
    for (std::size_t i = typing.editor.line().size(); i < filled; ++i) {
      take('a' + static_cast<int>(i % 26));
    }
  }
  checked = true;
  expect(filled == 0 || typing.mismatch().empty());
  keyScript::play(decoder, std::span(data + 2, size - 2), take);
  keyScript::play(decoder, keyScript::longQuiet, take);
  return 0;
}
