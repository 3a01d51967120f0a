#include "line_editor.h"

#include <algorithm>
#include <cstring>

#include "key_codes.h"
#include "utf8.h"

namespace {

constexpr int ctrlH = 0x08;
constexpr int lineFeed = 0x0A;
constexpr std::string_view eraseOne = "\b \b";

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

}  // namespace

LineEditor::Outcome LineEditor::take(int key) {
  shownLength = 0;
  if (finished) {
    finished = false;
    length = 0;
    browsing = historyCount;
  }
  // The terminal's own characters first: they may have been set to printable ones.
  if (key != EditingKeys::none && key == editing.endOfFile) {
    if (length == 0) {
      return Outcome::endOfInput;
    }
    finished = true;
    return Outcome::text;
  }
  if (key == key::enter || key == lineFeed) {
    remember();
    finish();
    show("\n");
    return Outcome::line;
  }
  if ((key != EditingKeys::none && key == editing.erase) || key == ctrlH || key == key::backspace) {
    eraseCharacter();
  } else if (key != EditingKeys::none && key == editing.kill) {
    eraseAll();
  } else if (key != EditingKeys::none && key == editing.wordErase) {
    eraseWord();
  } else if (key == key::up) {
    if (browsing > 0) {
      recall(browsing - 1);
    }
  } else if (key == key::down) {
    if (browsing < historyCount) {
      recall(browsing + 1);
    }
  } else if (key == key::tab) {
    insert(' ');  // a blank like any other to the reads, and it shows as one
  } else if (key::isPrintable(key)) {
    insert(key);
  }
  return Outcome::editing;
}

void LineEditor::insert(int code) {
  const Utf8Bytes bytes = encodeUtf8(static_cast<char32_t>(code));
  if (length + bytes.length > room) {
    return;
  }
  std::copy_n(bytes.bytes.begin(), bytes.length, text.begin() + static_cast<std::ptrdiff_t>(length));
  length += bytes.length;
  show({bytes.bytes.data(), bytes.length});
}

void LineEditor::eraseCharacter() {
  if (length == 0) {
    return;
  }
  do {
    --length;
  } while (length > 0 && isContinuation(text.at(length)));
  show(eraseOne);
}

// As the terminal's own word erase: the blanks before the cursor, then the word before them.
void LineEditor::eraseWord() {
  while (endsInBlank()) {
    eraseCharacter();
  }
  while (length > 0 && !endsInBlank()) {
    eraseCharacter();
  }
}

void LineEditor::eraseAll() {
  while (length > 0) {
    eraseCharacter();
  }
}

void LineEditor::finish() {
  finished = true;
  browsing = historyCount;
}

void LineEditor::recall(std::size_t index) {
  if (browsing == historyCount) {
    std::copy_n(text.begin(), length, typed.begin());
    typedLength = length;
  }
  browsing = index;
  replaceLine(index == historyCount ? std::string_view(typed.data(), typedLength) : entry(index));
}

void LineEditor::replaceLine(std::string_view with) {
  eraseAll();
  std::copy(with.begin(), with.end(), text.begin());
  length = with.size();
  show(with);
}

void LineEditor::show(std::string_view bytes) {
  const std::size_t fits = std::min(bytes.size(), shown.size() - shownLength);
  std::copy_n(bytes.begin(), fits, shown.begin() + static_cast<std::ptrdiff_t>(shownLength));
  shownLength += fits;
}

void LineEditor::remember() {
  if (length == 0) {
    return;
  }
  while (historyCount == historyLines || historyUsed + length > historyRoom) {
    dropOldest();
  }
  std::copy_n(text.begin(), length, history.begin() + static_cast<std::ptrdiff_t>(historyUsed));
  historyUsed += length;
  historyLengths.at(historyCount++) = static_cast<std::uint16_t>(length);
}

std::string_view LineEditor::entry(std::size_t index) const {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start += historyLengths.at(i);
  }
  return {history.data() + start, historyLengths.at(index)};
}

void LineEditor::dropOldest() {
  const std::size_t oldest = historyLengths.at(0);
  std::memmove(history.data(), history.data() + oldest, historyUsed - oldest);
  historyUsed -= oldest;
  std::copy(historyLengths.begin() + 1, historyLengths.begin() + static_cast<std::ptrdiff_t>(historyCount),
            historyLengths.begin());
  --historyCount;
}
