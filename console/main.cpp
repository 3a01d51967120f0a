#include "console.h"
#include "menu.h"
#include "output.h"

int main() {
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
