// SPDX-License-Identifier: MIT
#include "command_line.h"
#include "console.h"
#include "menu.h"
#include "output.h"

int main(int argc, char** argv) {
  if (const auto ended = answerArguments(argc, argv)) {
    return finishOutput(*ended);
  }
  int status = 0;
  {
    // Ends after the menu, so that its last output, the tables' trace lines, is flushed before the
    // console gets its own settings back.
    const ConsoleSession console;
    Menu menu;
    status = menu.run();
  }
  return finishOutput(status);
}
