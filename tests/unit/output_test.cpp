// SPDX-License-Identifier: MIT
// Standard output as the program writes it: both ways of writing in call order, the last row
// shown, and the end-of-run report, with standard output pointed at pipes and at devices that
// fail or not. Each case runs in a child process of its own, whose standard output it may spoil.
#include "console/output/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/case_name.h"

namespace {

struct Ending {
  int status = -1;
  std::string error;   // standard error
  std::string output;  // standard output, when it was a pipe of the test's
};

std::string readAll(int descriptor) {
  std::string all;
  std::array<char, 4096> chunk{};
  for (ssize_t got = 0; (got = read(descriptor, chunk.data(), chunk.size())) > 0;) {
    all.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return all;
}

// Runs writes in a child whose standard output is a pipe read here, then ends it with
// finishOutput(0).
template <typename Writes>
Ending runWithOutputPipe(Writes writes) {
  std::array<int, 2> errors{};
  std::array<int, 2> output{};
  EXPECT_EQ(pipe(errors.data()), 0);
  EXPECT_EQ(pipe(output.data()), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    dup2(output[1], STDOUT_FILENO);
    for (const int end : {errors[0], errors[1], output[0], output[1]}) {
      close(end);
    }
    writes();
    _exit(finishOutput(0));
  }
  close(errors[1]);
  close(output[1]);
  Ending end;
  std::thread errorReader([&] { end.error = readAll(errors[0]); });
  end.output = readAll(output[0]);
  errorReader.join();
  close(errors[0]);
  close(output[0]);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

// Runs writes in a child, then ends it with finishOutput(0); gives its status and standard error.
template <typename Writes>
Ending runWithOutput(Writes writes) {
  std::array<int, 2> errors{};
  EXPECT_EQ(pipe(errors.data()), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    writes();
    _exit(finishOutput(0));
  }
  close(errors[1]);
  Ending end;
  std::array<char, 256> chunk{};
  for (ssize_t got = 0; (got = read(errors[0], chunk.data(), chunk.size())) > 0;) {
    end.error.append(chunk.data(), static_cast<std::size_t>(got));
  }
  close(errors[0]);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

// Points standard output at the file.
void outputTo(const char* path) {
  const int file = open(path, O_WRONLY);  // NOLINT(*-vararg)
  dup2(file, STDOUT_FILENO);
  close(file);
}

// A write that stdio made by itself, with its buffer full, failed; the writes after it went
// through. Only the stream's error flag still tells.
TEST(OutputFailures, AFailedWriteOfAFullBufferCountsThoughLaterWritesSucceed) {
  const Ending end = runWithOutput([] {
    outputTo("/dev/full");
    const std::string pastTheBuffer(std::size_t{64} * 1024, 'x');  // which stdio writes out at once, in vain
    say(pastTheBuffer.c_str());
    outputTo("/dev/null");
    say("then some that goes through");
    flushOutput();
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(end.error.starts_with("pairtable: cannot write standard output: ")) << end.error;
}

TEST(OutputFailures, NoneMeansTheStatusGiven) {
  const Ending end = runWithOutput([] {
    outputTo("/dev/null");
    say("all of it");
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.error, "");
}

// Formatted print and stream insertion, in every way each writes, land in the order of the calls.
TEST(StandardOutput, KeepsTheOrderOfTheCallsWhicheverWayTheyWrite) {
  const Ending end = runWithOutputPipe([] {
    std::cout << "capacity\n";
    print("%s", "oper vvoda");
    std::cout << 42 << ' ';
    say("Input error!!!\n");
    printBytes("a=1 ", 4);
    std::cout.write("b = 2\n", 6).flush();
    print("Value = %d\n", -7);
  });
  EXPECT_EQ(end.output, "capacity\noper vvoda42 Input error!!!\na=1 b = 2\nValue = -7\n");
  EXPECT_EQ(end.status, 0);
}

// Texts longer than the buffer, by each way, and a formatted one that only just does not fit
// what is left of it: every byte, in order.
TEST(StandardOutput, PassesTextsLongerThanItsBufferWhole) {
  std::string expected;
  const std::string longText(std::size_t{100} * 1024, 'x');
  const std::string nearlyFull(std::size_t{32} * 1024 - 10, 'y');
  const Ending end = runWithOutputPipe([&] {
    say(longText.c_str());
    std::cout << longText;
    say(nearlyFull.c_str());
    print("%s=%d ", "twelve bytes", 123456);
    printBytes(longText.data(), longText.size());
  });
  expected = longText + longText + nearlyFull + "twelve bytes=123456 " + longText;
  EXPECT_EQ(end.output.size(), expected.size());
  EXPECT_TRUE(end.output == expected);
}

// A formatted print around the sizes where it stops fitting: what is left of the buffer after
// `before` bytes, and the whole buffer. vsnprintf keeps a byte for its terminator, so a text of
// exactly the room it was given comes out one byte short unless it is formatted again.
struct FittingCase {
  const char* what;
  std::size_t before;  // bytes already in the buffer
  std::size_t length;  // of the formatted text
};

constexpr std::size_t bufferSize = std::size_t{32} * 1024;

class FormattedPrintNearItsRoom : public testing::TestWithParam<FittingCase> {};

TEST_P(FormattedPrintNearItsRoom, SendsEveryByte) {
  const FittingCase& c = GetParam();
  const std::string before(c.before, 'b');
  std::string text(c.length, 'f');
  text.back() = 'z';  // the last byte, which a print cut short loses
  const Ending end = runWithOutputPipe([&] {
    printBytes(before.data(), before.size());
    print("%s", text.c_str());
    say(".");
  });
  const std::string expected = before + text + ".";
  ASSERT_EQ(end.output.size(), expected.size());
  EXPECT_TRUE(end.output == expected)
      << "the last byte of the print: " << static_cast<int>(end.output[before.size() + text.size() - 1]);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FormattedPrintNearItsRoom,
    testing::Values(FittingCase{"one byte short of the room left", 100, bufferSize - 100 - 1},
                    FittingCase{"exactly the room left", 100, bufferSize - 100},
                    FittingCase{"one byte more than the room left", 100, bufferSize - 100 + 1},
                    FittingCase{"exactly an empty buffer's room", 0, bufferSize},
                    FittingCase{"one byte short of the buffer after a byte", 1, bufferSize - 1},
                    FittingCase{"the buffer's size after some bytes", 100, bufferSize},
                    FittingCase{"one byte more than the buffer", 100, bufferSize + 1},
                    FittingCase{"three buffers", 100, 3 * bufferSize}),
    CaseName());

// A signal without SA_RESTART, again and again, while a write waits for the reader: each write
// it cuts short, or that it interrupts, is taken up where it stopped.
TEST(StandardOutput, TakesUpWritesThatSignalsCutShort) {
  std::string expected;
  for (int i = 0; expected.size() < std::size_t{4} * 1024 * 1024; ++i) {
    expected += "pair" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  }
  const Ending end = runWithOutputPipe([&] {
    struct sigaction onAlarm {};
    onAlarm.sa_handler = [](int /*signal*/) {};
    sigaction(SIGALRM, &onAlarm, nullptr);
    const itimerval often{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &often, nullptr);
    printBytes(expected.data(), expected.size());
    flushOutput();
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output.size(), expected.size());
  EXPECT_TRUE(end.output == expected);
  EXPECT_EQ(end.error, "");
}

// With SIGPIPE ignored, the first write after the reader has gone ends the run: one line, status
// 1, and nothing of what would have come next.
TEST(StandardOutput, EndsTheRunAtOnceWhenTheReaderHasGone) {
  std::array<int, 2> errors{};
  std::array<int, 2> output{};
  ASSERT_EQ(pipe(errors.data()), 0);
  ASSERT_EQ(pipe(output.data()), 0);
  close(output[0]);  // the reader has gone before the child writes a byte
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_IGN);
    dup2(errors[1], STDERR_FILENO);
    dup2(output[1], STDOUT_FILENO);
    for (const int end : {errors[0], errors[1], output[1]}) {
      close(end);
    }
    say("Enter name = ");
    flushOutput();
    std::fputs("after the end\n", stderr);
    _exit(finishOutput(0));
  }
  close(errors[1]);
  close(output[1]);
  const std::string error = readAll(errors[0]);
  close(errors[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(error, "pairtable: cannot write standard output: Broken pipe\n");
}

struct RowCase {
  const char* what;
  std::vector<std::string> writes;  // each said, or streamed when it begins with '<'
  std::string row;
};

class LastRow : public testing::TestWithParam<RowCase> {};

// The row is told on standard error, as the child's last act.
TEST_P(LastRow, IsWhatFollowsTheLastLineEnd) {
  const RowCase& c = GetParam();
  const Ending end = runWithOutputPipe([&] {
    for (const std::string& text : c.writes) {
      if (text.starts_with('<')) {
        for (const char ch : text.substr(1)) {
          std::cout.put(ch);
        }
      } else {
        say(text.c_str());
      }
      if (&text == &c.writes.front()) {
        flushOutput();  // what went out before counts as much as what waits
      }
    }
    const std::string_view row = lastRowShown();
    std::fwrite(row.data(), 1, row.size(), stderr);
  });
  EXPECT_EQ(end.error, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LastRow,
    testing::Values(
        RowCase{"nothing written", {}, ""}, RowCase{"a prompt", {"Enter name = "}, "Enter name = "},
        RowCase{"a prompt after lines", {"Good bye!!!\n", "a = 1\n\nEnter "}, "Enter "},
        RowCase{"a prompt in two writes", {"Enter ", "value = "}, "Enter value = "},
        RowCase{"streamed characters", {"x\n", "<oper vvoda"}, "oper vvoda"},
        RowCase{"a line end last", {"What do you want to do?\n"}, ""},
        RowCase{"exactly 256", {std::string(256, 'a')}, std::string(256, 'a')},
        RowCase{"257 in two writes", {std::string(200, 'a'), std::string(57, 'b')}, ""},
        RowCase{"a new row after a long one", {std::string(300, 'a'), "\nok"}, "ok"},
        RowCase{"a long row after a line end", {"x\n" + std::string(300, 'a')}, ""},
        RowCase{"exactly 256 after a line end", {"x\n" + std::string(256, 'a')}, std::string(256, 'a')},
        RowCase{"a prompt after a piece written straight", {std::string(40'000, 'a') + "\nEnter "}, "Enter "},
        RowCase{"a row in a piece written straight", {"x\n" + std::string(40'000, 'a')}, ""}),
    CaseName{});

}  // namespace
