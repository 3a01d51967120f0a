// SPDX-License-Identifier: MIT
// The listings as the program writes them, through its own standard output (console/output.h),
// each beside one write of the same bytes into a drained pipe, in the same iteration; `ratio` is
// the listing's time over the write's:
//
//   taskset -c 2 ./build-bench/bench/standard_output_bench
//
// Standard output is a pipe from start to end, drained by a thread of its own, so that the
// tables' trace lines go there too; the report goes to standard error. Each listing, and its
// baseline, has a pipe of its own and ends when the reader has taken its last byte.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>

#include "console/output/output.h"
#include "pairs/pair_array.h"
#include "stdout_into_a_pipe.h"

namespace {

// One table for every size, filled through insert, as Set fills it.
const PairArray& tableOf(std::int64_t size) {
  static PairArray table;
  if (std::ssize(table.pairs()) != size) {
    table.init(static_cast<std::int32_t>(size));
    for (std::int64_t i = 0; i < size; ++i) {
      const std::string name = "name" + std::to_string(i);
      table.insert(name.c_str(), static_cast<std::int32_t>(i * 7919));
    }
  }
  return table;
}

void streamListing(benchmark::State& state) {
  const PairArray& table = tableOf(state.range(0));
  std::string listing;
  for (const Pair& pair : table.pairs()) {
    listing += std::string(pair.name.data()) + " = " + std::to_string(pair.value) + "\n\n";
  }
  againstOneWrite(state, listing, [&] { std::cout << table; });
}

void compactListing(benchmark::State& state) {
  const PairArray& table = tableOf(state.range(0));
  std::string listing;
  for (const Pair& pair : table.pairs()) {
    listing += std::string(pair.name.data()) + "=" + std::to_string(pair.value) + " ";
  }
  listing += "\n";
  againstOneWrite(state, listing, [&] {
    printCompact(table);
    flushOutput();
  });
}

BENCHMARK(streamListing)->Arg(1'000)->Arg(100'000)->UseManualTime();
BENCHMARK(compactListing)->Arg(1'000)->Arg(100'000)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) {
    return 1;
  }
  std::thread drain([reader = ends[0]] {
    std::array<char, std::size_t{64} * 1024> sink{};
    while (read(reader, sink.data(), sink.size()) > 0) {
    }
  });
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  flushOutput();
  close(STDOUT_FILENO);
  drain.join();
  close(ends[0]);
  return 0;
}
