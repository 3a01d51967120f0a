// SPDX-License-Identifier: MIT
// The terminal tests' own view of the terminal.
#include <gtest/gtest.h>

#include <csignal>

#include "support/pty_session.h"

namespace {

// The terminal may echo a signal key typed while it echoed nothing, if the program's stop has
// given it back its echo first: that "^Z" is the terminal's and is left out, right where the key
// was typed. The same text from the program afterwards is kept.
TEST(TerminalOutput, LeavesOutTheTerminalsEchoOfASignalKey) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session({STOP_ECHO_PROBE}, options);
  ASSERT_TRUE(session.waitForOutput("ready"));
  ASSERT_TRUE(session.waitForSettings(false)) << "echo still on";
  session.sendKeys("\x1A");
  ASSERT_TRUE(session.waitForStop());
  session.sendSignal(SIGCONT);
  EXPECT_TRUE(session.waitForOutput("readyback^Z"));
  session.sendSignal(SIGKILL);
  session.waitForEnd();
}

}  // namespace
