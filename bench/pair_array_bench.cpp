// Each PairArray operation beside a baseline in the same run: a std::vector<Pair> grown by
// push_back and scanned with the same name comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pair_array.h"

namespace {

std::vector<NameField> makeNames(std::int64_t n) {
  std::vector<NameField> names(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::snprintf(names[i].data(), names[i].size(), "name%09u", static_cast<unsigned>(i % 1'000'000'000U));
  }
  return names;
}

std::int32_t toValue(std::size_t i) { return static_cast<std::int32_t>(i); }

void fill(PairArray& array, const std::vector<NameField>& names) {
  array.init(static_cast<std::int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    array.insert(names[i].data(), toValue(i));
  }
}

// The baseline table, with the same rules: replace when present, else append.
using Baseline = std::vector<Pair>;

void baselineSet(Baseline& table, const NameField& name, std::int32_t value) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const Pair& pair) { return namesMatch(pair.name, name.data()); });
  if (found != table.end()) {
    found->setValue(value);
    return;
  }
  Pair& pair = table.emplace_back();
  pair.setName(name.data());
  pair.setValue(value);
}

// The baseline grows by push_back alone: the names are distinct by construction.
Baseline makeBaseline(const std::vector<NameField>& names) {
  Baseline table;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Pair& pair = table.emplace_back();
    pair.setName(names[i].data());
    pair.setValue(toValue(i));
  }
  return table;
}

// A table can only be filled a pair at a time, each insert scanning what is there: n pairs cost
// n²/2 comparisons. So each size is filled once and shared by the benchmarks that read it.
const PairArray& filledTable(std::int64_t n) {
  static std::map<std::int64_t, std::unique_ptr<PairArray>> tables;
  std::unique_ptr<PairArray>& table = tables[n];
  if (!table) {
    table = std::make_unique<PairArray>(0);
    fill(*table, makeNames(n));
  }
  return *table;
}

// Appending n pairs costs a scan each, so the append runs stop at 10^4 pairs.
void setPairAppend(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  PairArray array(0);
  for (auto _ : state) {
    fill(array, names);
    benchmark::DoNotOptimize(array.getCount());
  }
  state.SetComplexityN(state.range(0));
}

void baselineAppend(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  for (auto _ : state) {
    Baseline table;
    for (std::size_t i = 0; i < names.size(); ++i) {
      baselineSet(table, names[i], toValue(i));
    }
    benchmark::DoNotOptimize(table.data());
  }
  state.SetComplexityN(state.range(0));
}

void setPairReplaceLast(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  PairArray array(0);
  array = filledTable(state.range(0));
  Pair last{};
  last.setName(names.back().data());
  for (auto _ : state) {
    last.setValue(last.value + 1);
    array.setPair(last);
  }
}

void baselineReplaceLast(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  Baseline table = makeBaseline(names);
  std::int32_t value = 0;
  for (auto _ : state) {
    baselineSet(table, names.back(), ++value);
    benchmark::DoNotOptimize(table.data());
  }
}

void valueByNameHitLast(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  const PairArray& array = filledTable(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.valueByName(names.back().data()));
  }
}

void valueByNameMiss(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.valueByName("absent"));
  }
}

void baselineFindByName(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  const Baseline table = makeBaseline(names);
  const char* wanted = names.back().data();
  for (auto _ : state) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Pair& pair) { return namesMatch(pair.name, wanted); });
    benchmark::DoNotOptimize(found);
  }
}

void nameByValueLast(benchmark::State& state) {
  const PairArray& array = filledTable(state.range(0));
  const auto wanted = static_cast<std::int32_t>(state.range(0) - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(array.nameByValue(wanted));
  }
}

void baselineFindByValue(benchmark::State& state) {
  const auto names = makeNames(state.range(0));
  const Baseline table = makeBaseline(names);
  const std::int32_t wanted = toValue(names.size() - 1);
  for (auto _ : state) {
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const Pair& pair) { return pair.value == wanted; });
    benchmark::DoNotOptimize(found);
  }
}

void copyAssignment(benchmark::State& state) {
  const PairArray& source = filledTable(state.range(0));
  PairArray target(0);
  for (auto _ : state) {
    target = source;
    benchmark::DoNotOptimize(target.getCount());
  }
  state.SetComplexityN(state.range(0));
}

void baselineCopyAssignment(benchmark::State& state) {
  const Baseline source = makeBaseline(makeNames(state.range(0)));
  Baseline target;
  for (auto _ : state) {
    target = Baseline();  // like the array, every copy gets fresh storage
    target = source;
    benchmark::DoNotOptimize(target.data());
  }
  state.SetComplexityN(state.range(0));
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
    Baseline table;
    for (std::int64_t i = 0; i < calls; ++i) {
      table.emplace_back();
    }
    benchmark::DoNotOptimize(table.data());
  }
  state.SetComplexityN(calls);
}

constexpr std::int64_t smallest = 1'000;
constexpr std::int64_t largestTable = 100'000;  // filling 10^6 pairs would take 5·10^11 comparisons
constexpr std::int64_t mostCalls = 1'000'000;

}  // namespace

BENCHMARK(setPairAppend)->RangeMultiplier(10)->Range(smallest, 10'000)->Complexity();
BENCHMARK(baselineAppend)->RangeMultiplier(10)->Range(smallest, 10'000)->Complexity();
BENCHMARK(setPairReplaceLast)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(baselineReplaceLast)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(valueByNameHitLast)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(valueByNameMiss)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(baselineFindByName)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(nameByValueLast)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(baselineFindByValue)->RangeMultiplier(10)->Range(smallest, largestTable);
BENCHMARK(copyAssignment)->RangeMultiplier(10)->Range(smallest, largestTable)->Complexity();
BENCHMARK(baselineCopyAssignment)->RangeMultiplier(10)->Range(smallest, largestTable)->Complexity();
BENCHMARK(addSlotCalls)->RangeMultiplier(10)->Range(smallest, mostCalls)->Complexity(benchmark::oN);
BENCHMARK(baselinePushBackCalls)->RangeMultiplier(10)->Range(smallest, mostCalls)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
