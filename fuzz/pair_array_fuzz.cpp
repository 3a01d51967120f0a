// SPDX-License-Identifier: MIT
// The pair storage driven by a byte-coded sequence of operations on two arrays, checked after
// every step against a plain model: the same results, the same pairs in the same order, the same
// listings, count within capacity. Some steps make the next request for storage fail: the array
// must then be exactly as it was, or exactly as the step would have left it. Capacities reach
// the largest there is, on storage mapped without being touched.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pairs/pair_array.h"
#include "support/failing_slot_memory.h"

namespace {

void expect(bool ok) {
  if (!ok) {
    std::abort();
  }
}

struct Model {
  std::int32_t capacity = 0;
  std::vector<std::pair<std::string, std::int32_t>> entries;

  [[nodiscard]] std::optional<std::size_t> find(const std::string& name) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].first == name) {
        return i;
      }
    }
    return std::nullopt;
  }
  std::int32_t insert(const std::string& name, std::int32_t value) {
    if (name.size() > maxNameLength) {
      return PairArray::notStored;
    }
    if (const auto at = find(name)) {
      entries[*at].second = value;
      return PairArray::valueReplaced;
    }
    if (static_cast<std::int32_t>(entries.size()) >= capacity) {
      return PairArray::notStored;
    }
    entries.emplace_back(name, value);
    return PairArray::pairAppended;
  }
  bool operator==(const Model&) const = default;
};

Model modelOf(const PairArray& array) {
  Model model{array.getCapacity(), {}};
  for (const Pair& pair : array.pairs()) {
    model.entries.emplace_back(pair.name.data(), pair.value);
  }
  return model;
}

std::string listing(const Model& model) {
  std::string text;
  for (const auto& [name, value] : model.entries) {
    text += name + " = " + std::to_string(value) + "\n\n";
  }
  return text;
}

std::string compactListing(const Model& model) {
  std::string text;
  for (const auto& [name, value] : model.entries) {
    text += name + "=" + std::to_string(value) + " ";
  }
  return text + "\n";
}

// Standard output is a file of its own, emptied before each input's trace lines and each compact
// listing, so that it stays small however long the run.
void emptyStdout() {
  expect(std::fflush(stdout) == 0);
  expect(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0);
}

// The compact listing as printed, read back.
std::string printedCompact(const PairArray& array) {
  emptyStdout();
  printCompact(array);
  expect(std::fflush(stdout) == 0);
  std::string printed;
  std::array<char, 4096> chunk{};
  for (off_t at = 0;;) {
    const ssize_t got = pread(STDOUT_FILENO, chunk.data(), chunk.size(), at);
    expect(got >= 0);
    if (got == 0) {
      return printed;
    }
    printed.append(chunk.data(), static_cast<std::size_t>(got));
    at += got;
  }
}

void checkLookups(const PairArray& array, const Model& model, const std::string& name) {
  std::int32_t found = 77;
  const auto at = model.find(name);
  expect(array.get(name.c_str(), found) == at.has_value());
  expect(found == (at ? model.entries[*at].second : 77));
  expect(array.valueByName(name.c_str()) == (at ? model.entries[*at].second : 0));
}

void checkWhole(const PairArray& array, const Model& model) {
  expect(array.getCount() >= 0 && array.getCount() <= array.getCapacity());
  expect(modelOf(array) == model);
  std::ostringstream out;
  out << array;
  expect(out.str() == listing(model));
}

const std::array<std::string, 10> names = {
    "a", "b", "c", "no", "A", "ab", "abc", "x1", "abcdefghijklmnopqrst", "abcdefghijklmnopqrstu"};

// Stems of a name's full length, one of them with bytes above 0x7F.
const std::array<std::string, 2> stems = {"abcdefghijklmnopqrst",
                                          "\xC3\xA9\xFF\x80\x7F"
                                          "abcdefghijklmno"};

// Capacities above this are only had from lazily mapped storage.
constexpr std::int32_t largeCapacity = 40;

// Capacities of every size: small ones, and those where doubling the storage overflows and
// the largest, which only lazily mapped storage can hold.
std::int32_t consumeCapacity(FuzzedDataProvider& input) {
  constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
  if (input.ConsumeIntegralInRange(0, 15) != 0) {
    return input.ConsumeIntegralInRange<std::int32_t>(-2, largeCapacity);
  }
  const std::array<std::int32_t, 5> large = {largest / 2, largest / 2 + 1, largest - 2, largest - 1, largest};
  return large.at(input.ConsumeIntegralInRange<std::size_t>(0, large.size() - 1));
}

// The 20-byte stem with one of the three 8-byte words a name is compared in changed, and only
// that one: bytes 0-7, 8-11 or 16-19 become number in letters. Many such names in one table
// pass every word of the stem, so that a lookup of the stem must give every word up.
std::string differingInOneWord(const std::string& stem, std::size_t word, std::size_t number) {
  static constexpr std::array<std::size_t, 3> starts = {0, 8, 16};
  std::string name = stem;
  const std::size_t start = starts.at(word % 3);
  const std::size_t length = word % 3 == 0 ? 8 : 4;
  for (std::size_t d = length; d-- > 0; number /= 26) {
    name[start + d] = static_cast<char>('a' + number % 26);
  }
  return name;
}

// A name from the list, or one that shares its first 8 to 19 bytes with many others (past the
// first compared word, up to the last byte), or any bytes at all: high ones, and NUL, which ends
// the text where it stands. Some are longer than a name.
std::string consumeName(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return names.at(input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1));
    case 1: {
      const std::string& stem = stems.at(input.ConsumeBool() ? 1 : 0);
      std::string name = stem.substr(0, input.ConsumeIntegralInRange<std::size_t>(8, 19));
      for (auto tail = input.ConsumeIntegralInRange<std::size_t>(0, 3); tail > 0; --tail) {
        name += static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
      }
      return name;
    }
    default:
      return input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, maxNameLength + 2));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The trace lines and the compact listings, which printedCompact reads back.
  std::FILE* const file = std::tmpfile();
  expect(file != nullptr && std::fflush(stdout) == 0 && dup2(fileno(file), STDOUT_FILENO) == STDOUT_FILENO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  emptyStdout();
  failingSlotMemory::mapLazily(false);
  std::array<PairArray, 2> arrays;
  std::array<Model, 2> models;

  while (input.remaining_bytes() > 0) {
    const int op = input.ConsumeIntegralInRange(0, 11);
    const std::size_t which = input.ConsumeBool() ? 1 : 0;
    PairArray& array = arrays.at(which);
    Model& model = models.at(which);
    const PairArray& other = arrays.at(1 - which);
    const Model& otherModel = models.at(1 - which);
    const std::string bytes = consumeName(input);
    const std::string name = bytes.substr(0, bytes.find('\0'));  // the text the array is given
    const auto value = input.ConsumeIntegral<std::int32_t>();
    const bool refuse = input.ConsumeIntegralInRange(0, 7) == 0;
    failingSlotMemory::refuse(refuse ? 1 : 0);

    const Model before = model;
    switch (op) {
      case 0: {
        Pair pair{};
        pair.setName(name.c_str());
        pair.setValue(value);
        expect(&array.setPair(pair) == &array);
        model.insert(name.substr(0, maxNameLength), value);
        break;
      }
      case 1:
        expect(array.insert(name.c_str(), value) == model.insert(name, value));
        break;
      case 2:
        checkLookups(array, model, name);
        break;
      case 3: {
        const char* found = array.nameByValue(value);
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < model.entries.size() && !first; ++i) {
          if (model.entries[i].second == value) {
            first = i;
          }
        }
        expect(first ? found == array.pairs()[*first].name.data() : found == noName);
        break;
      }
      case 4:
      case 5: {
        const PairArray& source = op == 4 ? array : other;
        const std::int32_t sourceCapacity = op == 4 ? model.capacity : otherModel.capacity;
        expect(&array.addSlot(source) == &array);
        // Nothing lies above the largest capacity: the array stays as it is.
        if (sourceCapacity < std::numeric_limits<std::int32_t>::max()) {
          const std::int32_t wanted =
              std::max(sourceCapacity + 1, static_cast<std::int32_t>(model.entries.size()));
          // Storage taken before the large capacities came is the C library's, which cannot
          // grow so far: then the array stays as it was.
          if (wanted <= largeCapacity || array.getCapacity() != model.capacity) {
            model.capacity = wanted;
          }
        }
        break;
      }
      case 6:
        if (array.assign(other)) {
          model = otherModel;
        }
        break;
      case 7: {
        const PairArray& same = array;
        array = same;  // changes nothing
        break;
      }
      case 8: {
        const std::int32_t n = consumeCapacity(input);
        if (n > largeCapacity) {
          // Only storage that is never touched can be this large. Every table of this input
          // may come to hold such a capacity, through copies, so all take such storage from
          // now on.
          failingSlotMemory::mapLazily(true);
        }
        if (array.init(n)) {
          model = Model{n, {}};
        } else if (n < 0) {
          model = Model{};
        }
        break;
      }
      case 9: {
        const PairArray copy(array);
        const bool mayFail = (refuse && model.capacity > 0) || model.capacity > largeCapacity;
        checkWhole(copy, mayFail && copy.getCapacity() == 0 ? Model{} : model);
        break;
      }
      case 10:
        expect(printedCompact(array) == compactListing(model));
        break;
      default: {
        // Names that each differ from one stem in one word, appended while there is room, then
        // the stem and some of them looked up.
        const std::string stem = (name + stems.at(input.ConsumeBool() ? 1 : 0)).substr(0, maxNameLength);
        const auto pairs = input.ConsumeIntegralInRange<std::size_t>(1, 60);
        const auto word = input.ConsumeIntegral<std::uint8_t>();
        for (std::size_t i = 0; i < pairs; ++i) {
          const std::string one = differingInOneWord(stem, word % 4 == 3 ? i : word, i);
          expect(array.insert(one.c_str(), value) == model.insert(one, value));
        }
        if (input.ConsumeBool()) {
          expect(array.insert(stem.c_str(), value) == model.insert(stem, value));
        }
        checkLookups(array, model, stem);
        checkLookups(array, model, differingInOneWord(stem, word, pairs / 2));
        break;
      }
    }
    // A refused request may have stopped the step: then nothing at all has changed.
    if (refuse && modelOf(array) == before) {
      model = before;
    }
    failingSlotMemory::refuse(0);
    checkWhole(array, model);
    checkWhole(other, otherModel);
  }
  return 0;
}
