// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "against_baseline.h"

// Standard output on a pipe that a thread drains, for the length of one benchmark. A listing's
// time, and its baseline's, run until the reader has taken every byte: otherwise what one leaves
// in the pipe is drained on the next one's time, the same amount on the work's and on the
// baseline's, which draws their ratio towards 1. Whatever was written before it, and after it,
// goes where standard output went before.
class StdoutIntoAPipe {
 public:
  StdoutIntoAPipe() {
    flushBoth();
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
      for (ssize_t got = 0; (got = read(reader, sink.data(), sink.size())) > 0;) {
        bytesRead.fetch_add(static_cast<std::uint64_t>(got));
        bytesRead.notify_one();
      }
    });
  }
  ~StdoutIntoAPipe() {
    if (reader < 0) {
      return;
    }
    flushBoth();
    dup2(saved, STDOUT_FILENO);  // the pipe's last writer gone: the drain ends
    close(saved);
    drain.join();
    close(reader);
  }
  StdoutIntoAPipe(const StdoutIntoAPipe&) = delete;
  StdoutIntoAPipe& operator=(const StdoutIntoAPipe&) = delete;
  StdoutIntoAPipe(StdoutIntoAPipe&&) = delete;
  StdoutIntoAPipe& operator=(StdoutIntoAPipe&&) = delete;

  // Waits until the reader has taken `more` bytes beyond those it had taken at the last wait.
  void waitForReader(std::uint64_t more) {
    expected += more;
    for (std::uint64_t now = bytesRead.load(); now < expected; now = bytesRead.load()) {
      bytesRead.wait(now);
    }
  }

 private:
  // std::cout's buffer is C stdio's in a program of the tables alone, and the program's own
  // standard output in one linked with the console: flushing both covers either.
  static void flushBoth() {
    std::cout.flush();
    std::fflush(stdout);
  }

  int reader = -1;
  int saved = -1;
  std::thread drain;
  std::atomic<std::uint64_t> bytesRead{0};
  std::uint64_t expected = 0;
};

// Times `print`, which writes `listing` to standard output, beside one write of the same bytes,
// each until the reader has taken them all.
template <typename Print>
void againstOneWrite(benchmark::State& state, const std::string& listing, Print&& print) {
  StdoutIntoAPipe redirected;
  againstBaseline(
      state, static_cast<std::int64_t>(listing.size()),
      [&] {
        print();
        redirected.waitForReader(listing.size());
      },
      [&] {
        writeAll(listing);
        redirected.waitForReader(listing.size());
      });
}
