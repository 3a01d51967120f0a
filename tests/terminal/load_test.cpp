// SPDX-License-Identifier: MIT
// A long session under a real terminal: a table of 100000 pairs filled through the menu, then
// looked up at its far end, replaced, copied, listed and grown. Prints the time per batch of
// commands as the table grows and the program's peak memory; asserts only the output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "support/memory_limit.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using namespace texts;

// The sanitizer build checks every comparison, so it runs a smaller table.
int tableSize() { return builtWithAddressSanitizer() ? 10'000 : 100'000; }

constexpr long slotBytes = 28;  // one Pair: 21 name characters, padding, a 32-bit value
constexpr int batch = 1000;     // keys typed ahead at once, well within the terminal's input queue

std::string nameOf(int i) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "n%07d", i);
  return name.data();
}

// The program's peak resident memory, in KiB, from /proc.
long peakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

TEST(Load, ATableOfAHundredThousandPairsThroughTheMenu) {
  const int n = tableSize();
  PtySession session({PAIRTABLE});
  session.sendInput(std::to_string(n) + "\n");
  std::string expected = opening();
  ASSERT_TRUE(session.waitForOutput(expected));
  ASSERT_TRUE(session.waitForKeyMode());

  const auto timed = [&](const std::string& keys, const std::string& lines, const std::string& shows) {
    const auto began = std::chrono::steady_clock::now();
    session.sendInput(lines);
    session.sendKeys(keys);
    expected += shows;
    const bool ok = session.waitForOutput(expected, 120s);
    return std::make_pair(ok, std::chrono::steady_clock::now() - began);
  };

  const std::string setShows = "\noper vvoda" + prompt;
  for (int first = 0; first < n; first += batch) {
    std::string lines;
    std::string shows;
    for (int i = first; i < first + batch; ++i) {
      lines += nameOf(i) + " " + std::to_string(i) + "\n";
      shows += setShows;
    }
    const auto [ok, took] = timed(std::string(batch, 's'), lines, shows);
    ASSERT_TRUE(ok) << "sets from " << first;
    if ((first / batch) % 10 == 0 || first + batch == n) {
      std::cout << "sets " << first << " to " << first + batch - 1 << ": "
                << std::chrono::duration_cast<std::chrono::microseconds>(took).count() / batch
                << " us each\n";
    }
  }

  // Replace the values of the last hundred pairs; a new name now finds the table full.
  std::string lines;
  std::string shows;
  for (int i = n - 100; i < n; ++i) {
    lines += nameOf(i) + " " + std::to_string(-i) + "\n";
    shows += setShows;
  }
  lines += "extra 1\n";
  shows += "\noper vvoda" + tableFull + prompt;
  ASSERT_TRUE(timed(std::string(101, 's'), lines, shows).first);

  const std::string last = nameOf(n - 1);
  const auto [foundByName, nameTook] =
      timed("gn", last + "\n",
            "\n" + getPrompt + "\nEnter name = Value = " + std::to_string(-(n - 1)) + "\n" + prompt);
  ASSERT_TRUE(foundByName);
  const auto [foundByValue, valueTook] =
      timed("gv", std::to_string(-(n - 1)) + "\n",
            "\n" + getPrompt + "\nEnter value = Name = " + last + "\n" + prompt);
  ASSERT_TRUE(foundByValue);

  std::string compact;
  std::string listing;
  for (int i = 0; i < n; ++i) {
    const std::string value = std::to_string(i >= n - 100 ? -i : i);
    compact += nameOf(i) + "=" + value + " ";
    listing += nameOf(i) + " = " + value + "\n\n";
  }
  const auto [copied, copyTook] = timed("cy", "", "\n" + copyPrompt + compact + "\n" + prompt);
  ASSERT_TRUE(copied);
  ASSERT_TRUE(timed("as", "extra 1\n", "\n" + prompt + setShows).first);
  const auto [printed, printTook] = timed("p", "", "\n" + listing + "extra = 1\n\n" + prompt);
  ASSERT_TRUE(printed);
  ASSERT_TRUE(timed("e", "", "\n" + goodBye).first);

  const long peak = peakKiB(session.pid());
  const auto us = [](auto took) {
    return std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  };
  std::cout << "get by name at the far end: " << us(nameTook) << " us; by value: " << us(valueTook)
            << " us; copy with listing: " << us(copyTook) << " us; print: " << us(printTook) << " us\n"
            << "peak resident memory: " << peak << " KiB; two tables of " << n
            << " slots: " << 2L * n * slotBytes / 1024 << " KiB\n";
  RecordProperty("peak_kib", static_cast<int>(peak));

  session.sendKeys("q");
  const PtySession::Ending end = session.waitForEnd(60s);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(session.output(), expected + ending);
}

}  // namespace
