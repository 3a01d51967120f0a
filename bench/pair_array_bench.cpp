// SPDX-License-Identifier: MIT
// PairArray's operations, each timed beside the limit it should reach, in the same run and the
// same iteration: the scans beside memchr over the same bytes, the listings beside one write of
// the same bytes into a drained pipe, the copies beside one memcpy of the filled slots. Each
// benchmark's reported time is the operation's alone; its `ratio` counter is the operation's time
// over its baseline's (and `best_ratio` its fastest over the baseline's fastest), so that one
// run's JSON holds the whole table:
//
//   taskset -c 2 ./build-bench/bench/pair_array_bench --benchmark_repetitions=5 --benchmark_format=json
//
// Pinned to one core, the pipe's reader runs on the writer's core, so a listing's ratio counts
// all the work it causes. The tables' trace lines are kept off standard output, which carries
// the report.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "against_baseline.h"
#include "pairs/pair_array.h"
#include "stdout_into_a_pipe.h"

// Fills slot by slot exactly as setPair appends: setName, then setValue, then the count.
struct DirectFill {
  static void fill(PairArray& array, std::int32_t capacity, const std::vector<NameField>& names) {
    array.init(capacity);
    for (std::size_t i = 0; i < names.size(); ++i) {
      Pair& slot = array.data[i];
      slot.setName(names[i].data());
      slot.setValue(valueOf(i));
    }
    array.count = static_cast<std::int32_t>(names.size());
  }

  // Distinct values none of whose bytes is absentByte, so that memchr for it reads every byte.
  static std::int32_t valueOf(std::size_t i) {
    constexpr std::size_t base = 255;
    return static_cast<std::int32_t>(i % base + 256 * (i / base % base) + 65536 * (i / (base * base)));
  }
  static constexpr int absentByte = 0xff;
};

namespace {

// Standard output sent to /dev/null for the life of this object: the tables' trace lines must
// not land in the middle of the report.
class Silenced {
 public:
  Silenced() : saved(flushedCopyOfStdout()) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~Silenced() {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  Silenced(const Silenced&) = delete;
  Silenced& operator=(const Silenced&) = delete;
  Silenced(Silenced&&) = delete;
  Silenced& operator=(Silenced&&) = delete;

 private:
  static int flushedCopyOfStdout() {
    std::cout.flush();
    std::fflush(stdout);
    return dup(STDOUT_FILENO);
  }

  int saved;
};

// A PairArray built and destroyed in silence.
class QuietTable {
 public:
  explicit QuietTable(std::int32_t capacity = 0) {
    const Silenced quiet;
    table.emplace(capacity);
  }
  ~QuietTable() {
    const Silenced quiet;
    table.reset();
  }
  QuietTable(const QuietTable&) = delete;
  QuietTable& operator=(const QuietTable&) = delete;
  QuietTable(QuietTable&&) = delete;
  QuietTable& operator=(QuietTable&&) = delete;

  PairArray& operator*() { return *table; }
  PairArray* operator->() { return &*table; }

 private:
  std::optional<PairArray> table;
};

// The names a table holds, all distinct:
// - distinct: their first 8 bytes differ from pair to pair (15 characters);
// - shared8, shared16: all share their first 8 or 16 bytes, and only the rest tell them apart
//   (15 and 20 characters);
// - adversarial: built so that every 8-byte word of the name looked for is equal in two thirds
//   of the slots, and each slot differs from it in one word only; the last slot holds that name;
// - sparseAdversarial: distinct names but for every 390th slot, which is as an adversarial
//   table's: as many slots that pass the compared word as a scan may meet before it gives that
//   word up (one in 585), none of them the name.
enum class Prefix { distinct, shared8, shared16, adversarial, sparseAdversarial };

// The name the adversarial table is built against.
constexpr std::string_view adversaryTarget = "wanted-name-is-last!";
static_assert(adversaryTarget.size() == maxNameLength);

// number in `digits` characters of 64, none of which is in adversaryTarget where they replace it.
void encode(std::size_t number, char* at, std::size_t digits) {
  static constexpr std::string_view alphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";
  for (std::size_t d = digits; d-- > 0; number /= alphabet.size()) {
    at[d] = alphabet[number % alphabet.size()];
  }
}

NameField adversarialName(std::size_t i, std::size_t n) {
  NameField name{};
  std::copy(adversaryTarget.begin(), adversaryTarget.end(), name.begin());
  if (i + 1 == n) {
    return name;
  }
  // Each kind keeps two of the three words that a 20-byte name is compared in (bytes 0-7, 8-15,
  // 12-19) and changes the third alone.
  switch (i % 3) {
    case 0:
      encode(i / 3, name.data(), 8);  // bytes 0-7
      break;
    case 1:
      encode(i / 3, name.data() + 16, 4);  // bytes 16-19
      break;
    default:
      encode(i / 3, name.data() + 8, 4);  // bytes 8-11
      break;
  }
  return name;
}

std::vector<NameField> makeNames(std::int64_t n, Prefix prefix) {
  std::vector<NameField> names(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto number = static_cast<unsigned>(i);
    switch (prefix) {
      case Prefix::distinct:
        std::snprintf(names[i].data(), names[i].size(), "%08u-suffix", number);
        break;
      case Prefix::shared8:
        std::snprintf(names[i].data(), names[i].size(), "common-p%07u", number);
        break;
      case Prefix::shared16:
        std::snprintf(names[i].data(), names[i].size(), "common-prefix-16");
        encode(i, names[i].data() + 16, 4);
        break;
      case Prefix::adversarial:
        names[i] = adversarialName(i, names.size());
        break;
      case Prefix::sparseAdversarial:
        if (i % 390 == 0 || i + 1 == names.size()) {
          names[i] = i + 1 == names.size() ? adversarialName(0, 1) : adversarialName(i / 390, 0);
        } else {
          std::snprintf(names[i].data(), names[i].size(), "%08u-suffix", number);
        }
        break;
    }
  }
  return names;
}

// A name that no table of that kind holds, sharing the names' common beginning.
const char* absentName(Prefix prefix) {
  switch (prefix) {
    case Prefix::shared8:
      return "common-p-absent";
    case Prefix::shared16:
      return "common-prefix-16!!!!";
    case Prefix::adversarial:
    case Prefix::sparseAdversarial:
      return "wanted-name-is-last?";
    default:
      return "absent";
  }
}

// Each table is filled once and shared by the benchmarks that read it.
PairArray& filledTable(std::int64_t n, Prefix prefix = Prefix::distinct, std::int64_t capacity = 0) {
  static std::map<std::tuple<std::int64_t, Prefix, std::int64_t>, std::unique_ptr<QuietTable>> tables;
  capacity = std::max(n, capacity);
  std::unique_ptr<QuietTable>& table = tables[{n, prefix, capacity}];
  if (!table) {
    table = std::make_unique<QuietTable>();
    DirectFill::fill(**table, static_cast<std::int32_t>(capacity), makeNames(n, prefix));
  }
  return **table;
}

// memchr over the filled slots' bytes, for a byte none of them holds.
auto memchrOf(const PairArray& array) {
  const auto bytes = std::as_bytes(array.pairs());
  return
      [bytes] { benchmark::DoNotOptimize(std::memchr(bytes.data(), DirectFill::absentByte, bytes.size())); };
}

std::int64_t filledBytes(const PairArray& array) {
  return static_cast<std::int64_t>(array.pairs().size_bytes());
}

void valueByNameMiss(benchmark::State& state, Prefix prefix) {
  const PairArray& array = filledTable(state.range(0), prefix);
  const char* const absent = absentName(prefix);
  againstBaseline(
      state, filledBytes(array), [&] { benchmark::DoNotOptimize(array.valueByName(absent)); },
      memchrOf(array));
}

void valueByNameHitLast(benchmark::State& state, Prefix prefix) {
  const PairArray& array = filledTable(state.range(0), prefix);
  const NameField last = array.pairs().back().name;
  againstBaseline(
      state, filledBytes(array), [&] { benchmark::DoNotOptimize(array.valueByName(last.data())); },
      memchrOf(array));
}

void setPairReplaceLast(benchmark::State& state) {
  PairArray& array = filledTable(state.range(0));
  Pair last = array.pairs().back();
  againstBaseline(
      state, filledBytes(array),
      [&] {
        last.setValue(last.value + 1);
        array.setPair(last);
      },
      memchrOf(array));
}

void nameByValueLast(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const std::int32_t wanted = array.pairs().back().value;
  againstBaseline(
      state, filledBytes(array), [&] { benchmark::DoNotOptimize(array.nameByValue(wanted)); },
      memchrOf(array));
}

std::string streamListingOf(const PairArray& array) {
  std::ostringstream out;
  out << array;
  return out.str();
}

// Print as the program does it: the stream listing on std::cout, into a pipe.
void printIntoAPipe(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const std::string listing = streamListingOf(array);
  againstOneWrite(state, listing, [&] { std::cout << array; });
}

std::string compactListingOf(const PairArray& array) {
  std::string listing;
  for (const Pair& pair : array.pairs()) {
    listing += pair.name.data();
    listing += '=';
    listing += std::to_string(pair.value);
    listing += ' ';
  }
  return listing + '\n';
}

// The listing after Copy, on C's standard output, into a pipe.
void printCompactIntoAPipe(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const std::string listing = compactListingOf(array);
  againstOneWrite(state, listing, [&] {
    printCompact(array);
    std::fflush(stdout);
  });
}

// Copy as the menu repeats it: into the same target each time, from a table whose capacity is
// range(1) times the pairs it holds, beside one memcpy of those pairs into storage already
// touched.
void repeatedCopy(benchmark::State& state) {
  const PairArray& source = filledTable(state.range(0), Prefix::distinct, state.range(0) * state.range(1));
  const auto filled = source.pairs();
  std::vector<Pair> plain(filled.size());
  QuietTable target;
  *target = source;
  againstBaseline(
      state, filledBytes(source),
      [&] {
        *target = source;
        benchmark::DoNotOptimize(target->pairs().data());
      },
      [&] {
        std::memcpy(plain.data(), filled.data(), filled.size_bytes());
        benchmark::DoNotOptimize(plain.data());
      });
}

// The resident set's high-water mark, in bytes (Linux).
std::int64_t residentPeak() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stoll(line.substr(6)) * 1024;
    }
  }
  return -1;
}

std::int64_t residentNow() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Lowers the high-water mark to what is resident now (Linux 4.0 and later).
bool resetResidentPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The most memory one Copy has resident at once, counted in tables of the filled bytes: source
// and target together are 2, a Copy that holds the target's old and new storage at once is 3.
// A first Copy goes into a target that holds no storage yet, as p1 does before the menu's first
// Copy; a repeated one into a target that holds pairs of its own from an earlier Copy.
enum class Target { fresh, earlierCopy };

void copyPeakMemory(benchmark::State& state, Target kind) {
  const PairArray& source = filledTable(state.range(0), Prefix::distinct, state.range(1));
  double peakTables = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<QuietTable>();
    if (kind == Target::earlierCopy) {
      **target = source;
    }
    state.ResumeTiming();
    const std::int64_t before = residentNow();
    if (!resetResidentPeak()) {
      state.SkipWithError("the resident high-water mark cannot be reset here");
      return;
    }
    **target = source;
    const std::int64_t grown = residentPeak() - before;
    // Resident before: the source, and the target's earlier copy when it has one.
    const double tablesBefore = kind == Target::fresh ? 1 : 2;
    peakTables = std::max(
        peakTables, tablesBefore + static_cast<double>(grown) / static_cast<double>(filledBytes(source)));
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.counters["peak_tables"] = peakTables;
  state.counters["ratio"] = peakTables / 2;
}

// Appending n pairs costs a scan each, so the append runs stop at 10^4 pairs.
void setPairAppend(benchmark::State& state) {
  const auto names = makeNames(state.range(0), Prefix::distinct);
  QuietTable array;
  for (auto _ : state) {
    array->init(static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      array->insert(names[i].data(), static_cast<std::int32_t>(i));
    }
    benchmark::DoNotOptimize(array->getCount());
  }
  state.SetComplexityN(state.range(0));
}

void addSlotCalls(benchmark::State& state) {
  const auto calls = state.range(0);
  QuietTable array;
  for (auto _ : state) {
    array->init(0);
    for (std::int64_t i = 0; i < calls; ++i) {
      array->addSlot(*array);
    }
    benchmark::DoNotOptimize(array->getCapacity());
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
constexpr std::int64_t largest = 10'000'000;

double smallestOf(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Every size from 10^3 to 10^7, with min beside the default mean, median and spread over
// repetitions.
benchmark::internal::Benchmark* sized(benchmark::internal::Benchmark* run, std::int64_t upTo = largest) {
  return run->RangeMultiplier(10)->Range(smallest, upTo)->ComputeStatistics("min", smallestOf);
}

}  // namespace

BENCHMARK_CAPTURE(valueByNameMiss, distinct, Prefix::distinct)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameMiss, shared16, Prefix::shared16)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameMiss, adversarial, Prefix::adversarial)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameHitLast, distinct, Prefix::distinct)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameHitLast, shared8, Prefix::shared8)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameHitLast, shared16, Prefix::shared16)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameHitLast, adversarial, Prefix::adversarial)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK_CAPTURE(valueByNameHitLast, sparseAdversarial, Prefix::sparseAdversarial)->Apply([](auto* run) {
  sized(run)->UseManualTime();
});
BENCHMARK(setPairReplaceLast)->Apply([](auto* run) { sized(run)->UseManualTime(); });
BENCHMARK(nameByValueLast)->Apply([](auto* run) { sized(run)->UseManualTime(); });
BENCHMARK(printIntoAPipe)->Apply([](auto* run) { sized(run)->UseManualTime(); });
BENCHMARK(printCompactIntoAPipe)->Apply([](auto* run) { sized(run)->UseManualTime(); });
BENCHMARK(repeatedCopy)
    ->ArgsProduct({{1'000, 10'000, 100'000, 1'000'000, 10'000'000}, {1}})
    ->ArgsProduct({{1'000, 10'000, 100'000}, {100}})
    ->ComputeStatistics("min", smallestOf)
    ->UseManualTime();
BENCHMARK_CAPTURE(copyPeakMemory, first, Target::fresh)
    ->Args({1'000'000, 10'000'000})
    ->Iterations(3)
    ->ComputeStatistics("min", smallestOf);
BENCHMARK_CAPTURE(copyPeakMemory, repeated, Target::earlierCopy)
    ->Args({1'000'000, 10'000'000})
    ->Iterations(3)
    ->ComputeStatistics("min", smallestOf);
BENCHMARK(setPairAppend)->RangeMultiplier(10)->Range(smallest, 10'000)->Complexity();
BENCHMARK(addSlotCalls)->RangeMultiplier(10)->Range(smallest, 1'000'000)->Complexity(benchmark::oN);
BENCHMARK(baselinePushBackCalls)->RangeMultiplier(10)->Range(smallest, 1'000'000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
