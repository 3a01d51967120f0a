// SPDX-License-Identifier: MIT
// The program's line reads fed arbitrary text, UTF-16 after its byte-order mark included: the
// capacity read, then pair reads and the Get reads, each recovering from its own failure. Every
// result must agree with a plain model of the rules, no name may exceed its field, and a failed
// read keeps the value it had.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/app/line_input.h"
#include "pairs/pair.h"
#include "support/failing_slot_memory.h"
#include "support/models/menu_model.h"

namespace {

constexpr std::int32_t largestCapacity = 1000;  // beyond it the storage refuses, as when memory runs out
constexpr std::int32_t untouched = 12345;

void expect(bool ok) {
  if (!ok) {
    std::abort();
  }
}

void checkPairRead(MenuModel& model) {
  Pair q{};
  q.setValue(untouched);
  const bool ok = readPair(q);

  std::string name;
  std::int32_t value = untouched;
  const InputModel::Word word = model.input.word(name);
  const bool modelOk = word == InputModel::Word::taken && model.input.number(value);

  expect(ok == modelOk);
  expect(strnlen(q.name.data(), q.name.size()) <= maxNameLength);
  expect(name == q.name.data());  // the word, or empty when there was none or it was refused
  expect(q.value == value);       // the value read, or the one it had
  if (!ok) {
    model.input.dropLine();
  }
}

void checkGetReads(MenuModel& model) {
  NameField field{};
  const WordRead read = readName(field);
  std::string name;
  const InputModel::Word modelRead = model.input.word(name);
  expect(static_cast<int>(read) == static_cast<int>(modelRead));
  expect(strnlen(field.data(), field.size()) <= maxNameLength);
  if (read == WordRead::taken) {
    expect(name == field.data());
  }
  if (read == WordRead::missing) {
    model.input.dropLine();
  }

  std::int32_t value = 0;
  std::int32_t modelValue = 0;
  const bool ok = readValue(value);
  expect(ok == model.input.number(modelValue));
  if (ok) {
    expect(value == modelValue);
  } else {
    model.input.dropLine();
  }
}

std::string utf8(char32_t point) {
  std::string bytes;
  const auto put = [&bytes](char32_t byte) { bytes += static_cast<char>(byte); };
  if (point < 0x80) {
    put(point);
  } else if (point < 0x800) {
    put(0xC0 | (point >> 6U));
    put(0x80 | (point & 0x3FU));
  } else if (point < 0x10000) {
    put(0xE0 | (point >> 12U));
    put(0x80 | ((point >> 6U) & 0x3FU));
    put(0x80 | (point & 0x3FU));
  } else {
    put(0xF0 | (point >> 18U));
    put(0x80 | ((point >> 12U) & 0x3FU));
    put(0x80 | ((point >> 6U) & 0x3FU));
    put(0x80 | (point & 0x3FU));
  }
  return bytes;
}

// UTF-16 units to UTF-8, each unpaired surrogate and an odd last byte as U+FFFD.
std::string fromUtf16(const std::string& bytes, bool littleEndian) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(littleEndian ? second * 256U + first : first * 256U + second);
  }
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      text += utf8(0x10000 + ((unit - 0xD800) << 10U) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      text += utf8(0xFFFD);
    } else {
      text += utf8(unit);
    }
  }
  if (bytes.size() % 2 != 0) {
    text += utf8(0xFFFD);
  }
  return text;
}

// Standard input as the reads see it: a byte-order mark at the very start taken, and UTF-16 text
// after one of its marks given as UTF-8.
std::string textAsRead(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return bytes.substr(3);
  }
  if (bytes.starts_with("\xFF\xFE")) {
    return fromUtf16(bytes.substr(2), true);
  }
  if (bytes.starts_with("\xFE\xFF")) {
    return fromUtf16(bytes.substr(2), false);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The prompts and trace lines are not what is checked here.
  expect(std::freopen("/dev/null", "w", stdout) != nullptr);
  failingSlotMemory::refuseAbove(largestCapacity);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // NOLINT(*-reinterpret-cast)
  std::stringbuf buffer(text);
  std::streambuf* const stdinBuffer = std::cin.rdbuf(&buffer);
  std::cin.clear();

  MenuModel model;
  model.largestCapacity = largestCapacity;
  model.input.append(textAsRead(text));
  model.input.close();

  {
    StandardInputText input;
    const std::int32_t len = readCapacity(input).capacity();
    model.start();
    expect(len == model.tableCapacity());
    for (std::size_t round = 0; round <= size && !model.input.reachedEnd(); ++round) {
      if (round % 2 == 0) {
        checkPairRead(model);
      } else {
        checkGetReads(model);
      }
    }
  }

  std::cin.rdbuf(stdinBuffer);
  std::cin.clear();
  return 0;
}
