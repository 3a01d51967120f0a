#include "output.h"

#include <cstdio>
#include <iostream>

void flushOutput() {
  std::cout.flush();
  std::fflush(stdout);
}
