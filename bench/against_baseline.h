// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

// How the benchmarks time an operation beside the limit it should reach, and the one write that
// the listings' limit is.

template <typename Work>
double secondsOf(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  std::forward<Work>(work)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the baseline and the work once each per iteration, timed apart, so that both meet the
// same caches and the same machine. The reported time is the work's; `ratio` is the work's time
// over the baseline's, all iterations summed. `best_ratio` is the fastest work over the fastest
// baseline: on a machine whose speed wanders, as a shared machine's memory does, a work with a
// cost that the wandering does not move (formatting, beside a write) has its highest ratio there.
template <typename Work, typename Baseline>
void againstBaseline(benchmark::State& state, std::int64_t bytes, Work&& work, Baseline&& baseline) {
  double workSeconds = 0;
  double baselineSeconds = 0;
  double fastestWork = std::numeric_limits<double>::infinity();
  double fastestBaseline = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    const double baselineOnce = secondsOf(baseline);
    baselineSeconds += baselineOnce;
    fastestBaseline = std::min(fastestBaseline, baselineOnce);
    const double seconds = secondsOf(work);
    workSeconds += seconds;
    fastestWork = std::min(fastestWork, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = workSeconds / baselineSeconds;
  state.counters["best_ratio"] = fastestWork / fastestBaseline;
  state.counters["baseline_ns"] = baselineSeconds * 1e9 / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The bytes in one write to standard output, as many as the descriptor takes each time.
inline void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}
