// SPDX-License-Identifier: MIT
#include "memory_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

// Runs a check in a forked child under a lowered RLIMIT_AS and brings its report back through a
// pipe, so that the caller's own limit stays as it was. The parent reads to the end of the pipe,
// reaps the child, and puts a note on a bad ending before the report.
bool builtWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string runWithAddressSpaceLimit(std::size_t limitBytes, const std::function<std::string()>& check) {
  std::array<int, 2> channel{};
  if (pipe(channel.data()) != 0) {
    return "pipe failed";
  }
  // Text still buffered at the fork would be in both processes and could come out twice.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    return "fork failed";
  }
  if (child == 0) {
    close(channel[0]);
    const rlimit limit{limitBytes, limitBytes};
    std::string report = setrlimit(RLIMIT_AS, &limit) == 0 ? check() : "setrlimit failed";
    std::fflush(stdout);
    const auto written = write(channel[1], report.data(), report.size());
    // _exit skips the exit handlers and static destructors copied from the parent; 3 tells of an
    // incomplete write.
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
  }
  // While the parent held this end open, its read loop would never meet the end of the pipe.
  close(channel[1]);
  std::string report;
  std::array<char, 256> chunk{};
  for (ssize_t got = 0; (got = read(channel[0], chunk.data(), chunk.size())) > 0;) {
    report.append(chunk.data(), static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  // Waiting before reading could hang: a child whose report overfills the pipe blocks until
  // someone reads.
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) {
    return "child ended abnormally, status " + std::to_string(status) + "; " + report;
  }
  if (WEXITSTATUS(status) != 0) {
    return "child exited with " + std::to_string(WEXITSTATUS(status)) + "; " + report;
  }
  return report;
}
