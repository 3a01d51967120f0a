// SPDX-License-Identifier: MIT
#include "menu_model.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "support/menu_texts.h"

namespace {

using namespace texts;

// Works out, apart from the program, the text the menu must show for given input and keys.
// InputModel takes words and numbers from a buffer and throws NeedMoreInput when the answer would
// depend on bytes that have not come while the input is still open. MenuModel gives the opening
// text from start() and then the text for each key from press(), whose phase decides whether the
// key is a command or an answer. The commands read their operands through the same InputModel, so
// each continues where the last one stopped.
bool isSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The length of the well-formed UTF-8 character that begins at word[at], by Unicode's table of
// well-formed byte sequences; 0 when none begins there.
std::size_t characterLengthAt(const std::string& word, std::size_t at) {
  struct Form {
    unsigned firstLead, lastLead, firstSecond, lastSecond;
    std::size_t length;
  };
  static constexpr std::array<Form, 9> forms{{{0x00, 0x7F, 0x00, 0x00, 1},
                                              {0xC2, 0xDF, 0x80, 0xBF, 2},
                                              {0xE0, 0xE0, 0xA0, 0xBF, 3},
                                              {0xE1, 0xEC, 0x80, 0xBF, 3},
                                              {0xED, 0xED, 0x80, 0x9F, 3},
                                              {0xEE, 0xEF, 0x80, 0xBF, 3},
                                              {0xF0, 0xF0, 0x90, 0xBF, 4},
                                              {0xF1, 0xF3, 0x80, 0xBF, 4},
                                              {0xF4, 0xF4, 0x80, 0x8F, 4}}};
  const auto byteAt = [&word](std::size_t i) { return static_cast<unsigned char>(word[i]); };
  for (const Form& form : forms) {
    if (byteAt(at) < form.firstLead || byteAt(at) > form.lastLead) {
      continue;
    }
    // A character cut off by the end of the word counts as none.
    if (at + form.length > word.size()) {
      return 0;
    }
    for (std::size_t i = 1; i < form.length; ++i) {
      // Only the second byte has a range of its own in each row; later ones run from 80 to BF. E2
      // 82 AC meets the row E1 to EC, passes both tests and gives 3.
      const unsigned first = i == 1 ? form.firstSecond : 0x80;
      const unsigned last = i == 1 ? form.lastSecond : 0xBF;
      if (byteAt(at + i) < first || byteAt(at + i) > last) {
        return 0;
      }
    }
    return form.length;
  }
  // No row has a lead from 80 to C1 or above F4, so such bytes begin no character.
  return 0;
}

// NUL and the other C0 controls and DEL; the C1 controls, as UTF-8 characters or as bytes 80 to
// 9F that are part of no character; and the direction embeddings, overrides and isolates
// (E2 80 AA to E2 80 AE, E2 81 A6 to E2 81 A9).
bool holdsControlCharacter(const std::string& word) {
  for (std::size_t i = 0; i < word.size();) {
    const auto byte = static_cast<unsigned char>(word[i]);
    if (byte < 0x20 || byte == 0x7F) {
      return true;
    }
    const std::size_t length = characterLengthAt(word, i);
    // A byte that is part of no character is refused only from 80 to 9F; others are passed one at
    // a time, and the search goes on after them.
    if (length == 0) {
      if (byte >= 0x80 && byte <= 0x9F) {
        return true;
      }
      ++i;
      continue;
    }
    const std::string character = word.substr(i, length);
    // Strings compare byte by byte as unsigned values, so these bounds take in just the two-byte
    // characters C2 80 to C2 9F.
    if (character >= "\xC2\x80" && character <= "\xC2\x9F") {
      return true;
    }
    // NOLINTBEGIN(misc-misleading-bidirectional): escapes of the controls looked for
    if ((character >= "\xE2\x80\xAA" && character <= "\xE2\x80\xAE") ||
        (character >= "\xE2\x81\xA6" && character <= "\xE2\x81\xA9")) {
      return true;
    }
    // NOLINTEND(misc-misleading-bidirectional)
    i += length;
  }
  return false;
}

// 'A' is 65 and becomes 97, 'a'. Codes that are not letters shift too, but none of them lands on a
// command letter.
int fold(int code) { return code < 'a' ? code + 32 : code; }

}  // namespace

// False only at the end of closed input. After true, buffer[at] is a non-blank that callers may
// read without a further check.
bool InputModel::skipSpace() {
  if (atEnd) {
    return false;
  }
  while (at < buffer.size() && isSpace(buffer[at])) {
    ++at;
  }
  if (at < buffer.size()) {
    return true;
  }
  if (!closed) {
    throw NeedMoreInput{};
  }
  atEnd = true;
  return false;
}

InputModel::Word InputModel::word(std::string& name) {
  name.clear();
  if (!skipSpace()) {
    return Word::missing;
  }
  std::size_t end = at;
  while (end < buffer.size() && !isSpace(buffer[end])) {
    ++end;
  }
  // A word that touches the end of the buffer might still go on, so it is complete only once the
  // input is closed. The throw comes before at moves past it.
  if (end == buffer.size()) {
    if (!closed) {
      throw NeedMoreInput{};
    }
    atEnd = true;
  }
  const std::string word = buffer.substr(at, end - at);
  at = end;
  // A refused word has still been read past, and name stays empty. The limit of 20 counts bytes,
  // not characters.
  if (word.size() > 20 || holdsControlCharacter(word)) {
    return Word::refused;
  }
  name = word;
  return Word::taken;
}

bool InputModel::number(std::int32_t& value) {
  if (!skipSpace()) {
    return false;
  }
  std::size_t end = at;
  bool negative = false;
  if (buffer[end] == '+' || buffer[end] == '-') {
    negative = buffer[end] == '-';
    ++end;
  }
  std::int64_t magnitude = 0;
  bool digits = false;
  while (end < buffer.size() && isDigit(buffer[end])) {
    // Held at 2 to the power 40, which is beyond any 32-bit value yet leaves room for the next
    // multiplication, so any number of digits can be read without overflow.
    magnitude = std::min<std::int64_t>(magnitude * 10 + (buffer[end] - '0'), std::int64_t{1} << 40U);
    digits = true;
    ++end;
  }
  if (end == buffer.size()) {
    if (!closed) {
      throw NeedMoreInput{};
    }
    atEnd = true;
  }
  // The place moves past the sign and digits even when the number is then refused. "12x" gives 12
  // and leaves the x; "x" moves nothing.
  at = end;
  // The sign is applied in 64 bits, so that -2147483648 is accepted although 2147483648 is not.
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (!digits || signedValue < std::numeric_limits<std::int32_t>::min() ||
      signedValue > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

void InputModel::dropLine() {
  if (atEnd) {
    return;
  }
  if (!typedLineEnds.empty()) {
    // Where line ends are recorded, the place goes to the first one beyond at: with ends 3 and 8,
    // from 3 it goes to 8. With none beyond, it stays.
    const auto end = std::upper_bound(typedLineEnds.begin(), typedLineEnds.end(), at);
    at = end == typedLineEnds.end() ? at : *end;
    return;
  }
  const std::size_t newline = buffer.find('\n', at);
  if (newline != std::string::npos) {
    // The newline goes too: in "ab\ncd" from 1 the place becomes 3.
    at = newline + 1;
    return;
  }
  if (!closed) {
    throw NeedMoreInput{};
  }
  at = buffer.size();
  atEnd = true;
}

std::string MenuModel::start() {
  std::string shown = "Defualt constructor is done!\n";
  for (;;) {
    shown += capacityPrompt;
    std::int32_t len = 0;
    if (input.number(len)) {
      // storageGranted is asked last, so a length out of range does not count as meeting uncertain
      // storage.
      if (len >= 0 && len <= largestCapacity && storageGranted(len)) {
        capacity = len;
        break;
      }
      // A negative length is an input error; one too large is a lack of memory. Either way the
      // rest of the line is dropped and the prompt shown again.
      shown += len < 0 ? inputError : notEnoughMemory;
      input.dropLine();
    } else if (input.reachedEnd()) {
      break;  // the end of input: capacity 0
    } else {
      shown += inputError;
      input.dropLine();
    }
  }
  return shown + "constructor is done!\n" + prompt;
}

// NeedMoreInput can pass out of here after the phase has changed or part of the input was read. To
// try the same key again, a caller must go back to a copy made before the call.
std::string MenuModel::press(int code) {
  switch (phase) {
    case Phase::command:
      return command(code);
    case Phase::getAnswer:
      phase = Phase::command;
      return getAnswer(code) + prompt;
    case Phase::copyAnswer:
      phase = Phase::command;
      // Only a small y prints the copy; unlike command letters, this answer is not folded.
      return (code == 'y' ? compactListing() : "") + prompt;
    case Phase::finalKey:
      phase = Phase::done;
      return ending;
    case Phase::done:
      break;
  }
  return "";
}

std::string MenuModel::command(int code) {
  switch (fold(code)) {
    case 'a':
      // The largest value is ruled out first, since ++capacity would overflow there.
      if (capacity == std::numeric_limits<std::int32_t>::max() ||
          !storageGranted(std::int64_t{capacity} + 1)) {
        return "\n" + notEnoughMemory + prompt;
      }
      ++capacity;
      return "\n" + prompt;
    case 'c':
      // A copy needs storage for the whole capacity, not just the entries in use. When refused,
      // the earlier copy and the phase stay as they were.
      if (!storageGranted(capacity)) {
        return "\n" + notEnoughMemory + prompt;
      }
      copy = table;
      phase = Phase::copyAnswer;
      return "\n" + copyPrompt;
    case 'e':
      phase = Phase::finalKey;
      return "\n" + goodBye;
    case 'g':
      phase = Phase::getAnswer;
      return "\n" + getPrompt;
    case 'p':
      return "\n" + listing() + prompt;
    case 's':
      return "\noper vvoda" + set() + prompt;
    default:
      return "\n" + inputError + prompt;
  }
}

bool MenuModel::storageGranted(std::int64_t slots) {
  if (slots <= surelyGranted) {
    return true;
  }
  // Records that the text now depends on uncertainStorageGranted, which is an assumption and not
  // something worked out here.
  metUncertainStorage = true;
  return uncertainStorageGranted;
}

std::string MenuModel::set() {
  std::string name;
  std::int32_t value = 0;
  // The number is read only after a word was taken. After a refused word the rest of the line, its
  // value included, is dropped.
  if (input.word(name) != InputModel::Word::taken || !input.number(value)) {
    input.dropLine();
    return inputError;
  }
  // Searched before the table is checked for room, so a name already there can get a new value
  // even when the table is full.
  for (auto& entry : table) {
    if (entry.first == name) {
      entry.second = value;
      return "";
    }
  }
  if (static_cast<std::int64_t>(table.size()) >= capacity) {
    return tableFull;
  }
  table.emplace_back(name, value);
  return "";
}

std::string MenuModel::getAnswer(int code) {
  const int answer = fold(code);
  if (answer == 'n') {
    std::string name;
    const InputModel::Word word = input.word(name);
    // Missing means that the input ended. A refused word instead falls through the search, matches
    // nothing and is answered as a name not found.
    if (word == InputModel::Word::missing) {
      input.dropLine();
      return "\n" + namePrompt + inputError;
    }
    for (const auto& entry : table) {
      if (word == InputModel::Word::taken && entry.first == name) {
        return "\n" + namePrompt + "Value = " + std::to_string(entry.second) + "\n";
      }
    }
    return "\n" + namePrompt + nameNotFound;
  }
  if (answer == 'v') {
    std::int32_t value = 0;
    if (!input.number(value)) {
      input.dropLine();
      return "\n" + valuePrompt + inputError;
    }
    // Several names may share a value; the one entered first is shown.
    for (const auto& entry : table) {
      if (entry.second == value) {
        return "\n" + valuePrompt + "Name = " + entry.first + "\n";
      }
    }
    return "\n" + valuePrompt + valueNotFound;
  }
  // Any other answer reads nothing from the input.
  return "\n";
}

std::string MenuModel::compactListing() const {
  std::string line;
  // Lists the copy, not the table, with a blank after each pair: a=1 and b=2 give "a=1 b=2 " and a
  // line end. An empty copy gives the line end alone.
  for (const auto& [name, value] : copy) {
    line += name + "=" + std::to_string(value) + " ";
  }
  return line + "\n";
}

std::string MenuModel::listing() const {
  std::string shown;
  for (const auto& [name, value] : table) {
    shown += name + " = " + std::to_string(value) + "\n\n";
  }
  return shown;
}
