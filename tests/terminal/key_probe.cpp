// SPDX-License-Identifier: MIT
// A test program for the key reads, in a console session of its own. Each argument is one step: "e" reads a
// key with echo, "s" one without, "l" a line from standard input, "w" installs a SIGWINCH handler that
// interrupts system calls, as a program that redraws on resize would. Before each key it prints "ready";
// after it, the key's code. A line is printed back as "line:" and the text.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "console/app/line_input.h"
#include "console/console_session.h"
#include "console/output/output.h"

namespace {

constexpr int closedConsole = -1;  // printed when the console cannot be read

}  // namespace

int main(int argc, char** argv) {
  const ConsoleSession console;
  for (int i = 1; i < argc; ++i) {
    const std::string_view step = argv[i];  // NOLINT(*-pointer-arithmetic)
    if (step == "w") {
      struct sigaction onResize {};
      onResize.sa_handler = [](int /*signal*/) {};
      sigaction(SIGWINCH, &onResize, nullptr);  // no SA_RESTART: a waiting read gets EINTR
      continue;
    }
    if (step == "l") {
      std::string line;
      const ConsoleLineRead reading("");
      std::getline(std::cin, line);
      std::cout << "line:" << line << '\n';
      continue;
    }
    print("ready\n");
    const std::optional<int> code = step == "s" ? readKeyWithoutEcho() : readKeyWithEcho();
    print("%d\n", code.value_or(closedConsole));
  }
  flushOutput();
  return 0;
}
