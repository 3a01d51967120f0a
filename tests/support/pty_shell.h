// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "pty_session.h"

// The child that plays the shell for a PtySession: it leads a new session with the terminal as
// its controlling terminal (unless the options say otherwise), starts the program as a job in a
// process group of its own in the foreground, reports the job's pid on pidReport, and ends the
// way the job ends. A standard descriptor given as -1 is the terminal.
[[noreturn]] void runShell(const std::vector<char*>& argv, const char* slavePath, int stdinFd, int stdoutFd,
                           int stderrFd, int pidReport, const PtySession::Options& options);
