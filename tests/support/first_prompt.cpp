// SPDX-License-Identifier: MIT
#include "first_prompt.h"

#include "menu_texts.h"

// A failed wait for the opening is returned with its own message, and key mode is then not waited
// for.
testing::AssertionResult reachFirstPrompt(PtySession& session, std::string_view capacityLine) {
  session.sendInput(capacityLine);
  if (auto shown = session.waitForOutput(texts::opening()); !shown) {
    return shown;
  }
  return session.waitForKeyMode();
}
