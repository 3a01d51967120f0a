// SPDX-License-Identifier: MIT
// The end-of-run report on standard output's writes, with standard output pointed at devices that
// fail or not. Each case runs in a child process of its own, whose standard output it may spoil.
#include "output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Ending {
  int status = -1;
  std::string error;  // standard error
};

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

}  // namespace
