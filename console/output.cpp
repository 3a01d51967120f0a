// SPDX-License-Identifier: MIT
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

int firstFailure = 0;  // the error of the first write to standard output that failed

}  // namespace

void reportOutputFailure(int error) {
  std::fprintf(stderr, "pairtable: cannot write standard output: %s\n", std::strerror(error));
}

void say(const char* text) { std::printf("%s", text); }

void flushOutput() {
  const bool flushed = static_cast<bool>(std::cout.flush()) && std::fflush(stdout) == 0;
  if (flushed && std::ferror(stdout) == 0) {
    return;
  }
  const int error = errno != 0 ? errno : EIO;
  // The reader of standard output has gone, and SIGPIPE was ignored (or it would have ended the
  // run): nothing written from now on reaches anyone, so the run ends here.
  if (error == EPIPE) {
    reportOutputFailure(error);
    std::exit(1);
  }
  if (firstFailure == 0) {
    firstFailure = error;
  }
}

int finishOutput(int status) {
  flushOutput();
  if (firstFailure == 0) {
    return status;
  }
  reportOutputFailure(firstFailure);
  return 1;
}
