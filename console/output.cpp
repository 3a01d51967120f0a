#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

int firstFailure = 0;  // the error of the first write to standard output that failed

}  // namespace

void say(const char* text) { std::printf("%s", text); }

void flushOutput() {
  const bool flushed = static_cast<bool>(std::cout.flush()) && std::fflush(stdout) == 0;
  if ((!flushed || std::ferror(stdout) != 0) && firstFailure == 0) {
    firstFailure = errno != 0 ? errno : EIO;
  }
}

int finishOutput(int status) {
  flushOutput();
  if (firstFailure == 0) {
    return status;
  }
  std::fprintf(stderr, "pairtable: cannot write standard output: %s\n", std::strerror(firstFailure));
  return 1;
}
