// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <utility>

#include "menu_texts.h"

Step command(std::string key, const std::string& shows) {
  return {std::move(key), "\n" + shows + texts::prompt};
}

Step exitCommand() { return {"e", "\n" + texts::goodBye}; }

Step finalKey(std::string key) { return {std::move(key), texts::ending}; }

std::vector<Step> then(std::vector<Step> steps) {
  steps.push_back(exitCommand());
  steps.push_back(finalKey());
  return steps;
}

void play(const std::vector<std::string>& argv, const Dialogue& d, const PtySession::Options& options) {
  PtySession session(argv, options);
  session.sendInput(d.input);
  session.closeInput();
  std::string expected = d.start;
  ASSERT_TRUE(session.waitForOutput(expected)) << d.what << ": at the start";
  if (!options.stdinFromTerminal) {
    // The first key read enters key mode; a key typed before it would meet the terminal's own
    // line editing. (With standard input on the terminal, each prompt shows in the right mode.)
    ASSERT_TRUE(session.waitForKeyMode()) << d.what;
  }
  for (std::size_t i = 0; i < d.steps.size(); ++i) {
    session.sendKeys(d.steps[i].key);
    expected += d.steps[i].shows;
    ASSERT_TRUE(session.waitForOutput(expected))
        << d.what << ": after key " << i << " \"" << visible(d.steps[i].key) << "\"";
  }
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited) << d.what;
  EXPECT_EQ(end.code, 0) << d.what;
  EXPECT_EQ(session.output(), expected) << d.what;
  EXPECT_EQ(session.errorOutput(), "") << d.what;
}
