// A test program for the key reads. Each argument is one step: "e" reads a key with echo, "s"
// one without, "l" a line from standard input. Before each key it prints "ready"; after it, the
// key's code. A line is printed back as "line:" and the text.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "keys.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view step = argv[i];  // NOLINT(*-pointer-arithmetic)
    if (step == "l") {
      std::string line;
      std::getline(std::cin, line);
      std::cout << "line:" << line << '\n';
      continue;
    }
    std::printf("ready\n");
    const int code = step == "s" ? readKeyWithoutEcho() : readKeyWithEcho();
    std::printf("%d\n", code);
  }
  std::fflush(stdout);
  return 0;
}
