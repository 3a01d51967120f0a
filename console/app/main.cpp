// SPDX-License-Identifier: MIT
#include <cstdio>

#include "console/app/command_line.h"
#include "console/app/menu.h"
#include "console/app/messages.h"
#include "console/console_session.h"
#include "console/output/output.h"

int main(int argc, char** argv) {
  if (const auto ended = answerArguments(argc, argv)) {
    return finishOutput(*ended);
  }
  int status = 0;
  {
    // Ends after the menu, so that its last output, the tables' trace lines, is flushed before the
    // console gets its own settings back.
    const ConsoleSession console;
    // With no console there can be no keys: said before anything is read or written, so that a
    // script learns it at once and its input is left to it.
    if (!console.hasConsole()) {
      std::fputs(message::consoleLost, stderr);
      return 1;
    }
    Menu menu;
    status = menu.run();
  }
  return finishOutput(status);
}
