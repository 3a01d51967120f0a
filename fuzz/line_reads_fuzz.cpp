// SPDX-License-Identifier: MIT
// The program's line reads fed arbitrary text: the capacity read, then pair reads and the Get
// reads, each recovering from its own failure. Every result must agree with a plain
// model of the rules, no name may exceed its field, and a failed read keeps the value it had.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "line_input.h"
#include "pair.h"
#include "support/failing_slot_memory.h"
#include "support/menu_model.h"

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
  model.input.append(text);
  model.input.close();

  const std::int32_t len = readCapacity();
  model.start();
  expect(len == model.tableCapacity());
  for (std::size_t round = 0; round <= size && !model.input.reachedEnd(); ++round) {
    if (round % 2 == 0) {
      checkPairRead(model);
    } else {
      checkGetReads(model);
    }
  }

  std::cin.rdbuf(stdinBuffer);
  std::cin.clear();
  return 0;
}
