// SPDX-License-Identifier: MIT
// A test program for the key reads, in a console session of its own. Each argument is one step: "e" reads a
// key with echo, "s" one without, "l" a line from standard input, "w" installs a SIGWINCH handler that
// interrupts system calls, as a program that redraws on resize would. Before each key it prints "ready";
// after it, the key's code. A line is printed back as "line:" and the text.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "console.h"
#include "keys.h"
#include "line_input.h"
#include "output.h"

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
    const int code = step == "s" ? readKeyWithoutEcho() : readKeyWithEcho();
    print("%d\n", code);
  }
  flushOutput();
  return 0;
}
