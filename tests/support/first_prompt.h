// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "pty_session.h"

// Brings a program whose standard input is a pipe to its first command prompt: sends the
// capacity line, waits for everything up to the prompt, then for key mode, so that the next key
// written is read as a command.
testing::AssertionResult reachFirstPrompt(PtySession& session, std::string_view capacityLine = "2\n");
