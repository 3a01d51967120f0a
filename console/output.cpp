#include "output.h"

#include <cstdio>
#include <iostream>

void say(const char* text) { std::printf("%s", text); }

void flushOutput() {
  std::cout.flush();
  std::fflush(stdout);
}
