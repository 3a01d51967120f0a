// PairArray's scans, each beside a baseline in the same run that only reads the same bytes (a
// sum of 64-bit words over the slot storage), and the stream listing beside one write of the
// same bytes into a pipe. Every scan benchmark reports the bytes it covers, so that its ratio to
// the plain read is the ratio of their bytes_per_second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pair_array.h"

// Fills slot by slot exactly as setPair appends: setName, then setValue, then the count.
struct DirectFill {
  static void fill(PairArray& array, const std::vector<NameField>& names) {
    array.init(static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      Pair& slot = array.data[i];
      slot.setName(names[i].data());
      slot.setValue(static_cast<std::int32_t>(i));
    }
    array.count = static_cast<std::int32_t>(names.size());
  }
};

namespace {

std::vector<NameField> makeNames(std::int64_t n) {
  std::vector<NameField> names(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::snprintf(names[i].data(), names[i].size(), "name%09u", static_cast<unsigned>(i % 1'000'000'000U));
  }
  return names;
}

// Each size is filled once and shared by the benchmarks that read it.
const PairArray& filledTable(std::int64_t n) {
  static std::map<std::int64_t, std::unique_ptr<PairArray>> tables;
  std::unique_ptr<PairArray>& table = tables[n];
  if (!table) {
    table = std::make_unique<PairArray>(0);
    DirectFill::fill(*table, makeNames(n));
  }
  return *table;
}

void coverTable(benchmark::State& state, const PairArray& array) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(array.pairs().size_bytes()));
}

// The baseline: every byte of the filled slots read once, as 64-bit words.
void plainRead(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const std::byte* const bytes = std::as_bytes(array.pairs()).data();
  constexpr std::size_t lanes = 4;  // independent sums, as a vector unit adds them
  const std::size_t blocks = array.pairs().size_bytes() / (lanes * sizeof(std::uint64_t));
  for (auto _ : state) {
    std::array<std::uint64_t, lanes> sums{};
    for (std::size_t i = 0; i < blocks; ++i) {
      std::array<std::uint64_t, lanes> block{};
      std::memcpy(block.data(), bytes + i * sizeof block, sizeof block);
      for (std::size_t lane = 0; lane < lanes; ++lane) {
        sums[lane] += block[lane];
      }
    }
    benchmark::DoNotOptimize(sums);
  }
  coverTable(state, array);
}

void valueByNameMiss(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.valueByName("absent"));
  }
  coverTable(state, array);
}

void valueByNameHitLast(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const NameField last = array.pairs().back().name;
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.valueByName(last.data()));
  }
  coverTable(state, array);
}

void setPairReplaceLast(benchmark::State& state) {
  PairArray array(0);
  array = filledTable(state.range(0));
  Pair last = array.pairs().back();
  for (auto _ : state) {
    last.setValue(last.value + 1);
    array.setPair(last);
  }
  coverTable(state, array);
}

void nameByValueLast(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const std::int32_t wanted = array.pairs().back().value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.nameByValue(wanted));
  }
  coverTable(state, array);
}

// Standard output on a pipe that a thread drains, for the length of one benchmark.
class StdoutIntoAPipe {
 public:
  StdoutIntoAPipe() {
    std::fflush(stdout);
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) {
      return;
    }
    reader = ends[0];
    saved = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    drain = std::thread([this] {
      std::array<char, std::size_t{64} * 1024> sink{};
      while (read(reader, sink.data(), sink.size()) > 0) {
      }
    });
  }
  ~StdoutIntoAPipe() {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);  // the pipe's last writer gone: the drain ends
    close(saved);
    drain.join();
    close(reader);
  }
  StdoutIntoAPipe(const StdoutIntoAPipe&) = delete;
  StdoutIntoAPipe& operator=(const StdoutIntoAPipe&) = delete;
  StdoutIntoAPipe(StdoutIntoAPipe&&) = delete;
  StdoutIntoAPipe& operator=(StdoutIntoAPipe&&) = delete;

 private:
  int reader = -1;
  int saved = -1;
  std::thread drain;
};

std::string listingOf(const PairArray& array) {
  std::ostringstream out;
  out << array;
  return out.str();
}

// Print as the program does it: the stream listing on std::cout, into a pipe.
void printIntoAPipe(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const auto bytes = static_cast<std::int64_t>(listingOf(array).size());
  {
    const StdoutIntoAPipe redirected;
    for (auto _ : state) {
      std::cout << array;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void oneWriteIntoAPipe(benchmark::State& state) {
  const std::string listing = listingOf(filledTable(state.range(0)));
  {
    const StdoutIntoAPipe redirected;
    for (auto _ : state) {
      std::size_t done = 0;
      while (done < listing.size()) {
        const ssize_t written = write(STDOUT_FILENO, listing.data() + done, listing.size() - done);
        if (written <= 0) {
          break;
        }
        done += static_cast<std::size_t>(written);
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(listing.size()));
}

// Appending n pairs costs a scan each, so the append runs stop at 10^4 pairs.
void setPairAppend(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  PairArray array(0);
  for (auto _ : state) {
    array.init(static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      array.insert(names[i].data(), static_cast<std::int32_t>(i));
    }
    benchmark::DoNotOptimize(array.getCount());
  }
  state.SetComplexityN(state.range(0));
}

void copyAssignment(benchmark::State& state) {
  const PairArray& source = filledTable(state.range(0));
  PairArray target(0);
  for (auto _ : state) {
    target = source;
    benchmark::DoNotOptimize(target.getCount());
  }
  coverTable(state, source);
}

void addSlotCalls(benchmark::State& state) {
  const auto calls = state.range(0);
  PairArray array(0);
  for (auto _ : state) {
    array.init(0);
    for (std::int64_t i = 0; i < calls; ++i) {
      array.addSlot(array);
    }
    benchmark::DoNotOptimize(array.getCapacity());
  }
  state.SetComplexityN(calls);
}

void baselinePushBackCalls(benchmark::State& state) {
  const auto calls = state.range(0);
  for (auto _ : state) {
    std::vector<Pair> table;
    for (std::int64_t i = 0; i < calls; ++i) {
      table.emplace_back();
    }
    benchmark::DoNotOptimize(table.data());
  }
  state.SetComplexityN(calls);
}

constexpr std::int64_t smallest = 1'000;
constexpr std::int64_t largest = 1'000'000;

}  // namespace

BENCHMARK(plainRead)->RangeMultiplier(10)->Range(smallest, largest);
BENCHMARK(valueByNameMiss)->RangeMultiplier(10)->Range(smallest, largest);
BENCHMARK(valueByNameHitLast)->RangeMultiplier(10)->Range(smallest, largest);
BENCHMARK(setPairReplaceLast)->RangeMultiplier(10)->Range(smallest, largest);
BENCHMARK(nameByValueLast)->RangeMultiplier(10)->Range(smallest, largest);
BENCHMARK(printIntoAPipe)->RangeMultiplier(10)->Range(smallest, 100'000);
BENCHMARK(oneWriteIntoAPipe)->RangeMultiplier(10)->Range(smallest, 100'000);
BENCHMARK(copyAssignment)->RangeMultiplier(10)->Range(smallest, largest);
BENCHMARK(setPairAppend)->RangeMultiplier(10)->Range(smallest, 10'000)->Complexity();
BENCHMARK(addSlotCalls)->RangeMultiplier(10)->Range(smallest, largest)->Complexity(benchmark::oN);
BENCHMARK(baselinePushBackCalls)->RangeMultiplier(10)->Range(smallest, largest)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
