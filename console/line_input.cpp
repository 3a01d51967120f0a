#include "line_input.h"

#include <iostream>
#include <limits>

#include "messages.h"
#include "output.h"
#include "pair_array.h"

namespace {

void discardLine() { std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

}  // namespace

void recoverInput() {
  std::cin.clear();
  discardLine();
}

std::int32_t readCapacity() {
  for (;;) {
    std::cout << message::capacityPrompt << "\n";
    flushOutput();
    std::int32_t len = 0;
    if (std::cin >> len) {
      if (len >= 0 && PairArray::canHold(len)) {
        return len;
      }
      say(len < 0 ? message::inputError : message::notEnoughMemory);
      discardLine();
    } else if (std::cin.eof()) {
      return 0;
    } else {
      say(message::inputError);
      recoverInput();
    }
  }
}
