/*
 * Prompts for a capacity until std::cin yields a usable one, resetting the end and failure state
 * of both std::cin and stdin so later reads can go on.
 */
#include "line_input.h"

#include <cstdio>
#include <iostream>
#include <limits>

#include "messages.h"
#include "output.h"
#include "pair_array.h"

namespace {

void discardLine() { std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

// C stdio keeps its own end-of-file flag under std::cin, which clearing the stream leaves set.
void forgetEndOfInput() {
  std::cin.clear();
  std::clearerr(stdin);
}

}  // namespace

LineRead::LineRead() noexcept {
  if (std::cin.eof()) {
    forgetEndOfInput();
  }
}

void recoverInput() {
  // Taken before the flags are cleared; at the end there is no line to drop, and discarding could
  // wait for another.
  const bool atEnd = std::cin.eof();
  forgetEndOfInput();
  if (!atEnd) {
    discardLine();
  }
}

std::int32_t readCapacity() {
  const LineRead reading;
  for (;;) {
    std::cout << message::capacityPrompt << "\n";
    flushOutput();
    std::int32_t len = 0;
    if (std::cin >> len) {
      if (len >= 0 && PairArray::canHold(len)) {
        // Whatever follows the number stays unread: "12 7" returns 12.
        return len;
      }
      say(len < 0 ? message::inputError : message::notEnoughMemory);
      discardLine();
    } else if (std::cin.eof()) {
      return 0;
    } else {
      // Letters land here, as does 3000000000, too large for the type.
      say(message::inputError);
      recoverInput();
    }
  }
}
