// SPDX-License-Identifier: MIT
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

int firstFailure = 0;  // the error of the first write to standard output that failed

std::string_view lastRow;

}  // namespace

void reportOutputFailure(int error) {
  std::fprintf(stderr, "pairtable: cannot write standard output: %s\n", std::strerror(error));
}

void say(const char* text) {
  std::printf("%s", text);
  const std::string_view said(text);
  const std::size_t lineEnd = said.rfind('\n');
  lastRow = lineEnd == std::string_view::npos ? said : said.substr(lineEnd + 1);
  if (lastRow.size() > 256) {
    lastRow = {};
  }
}

std::string_view lastRowShown() noexcept { return lastRow; }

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
