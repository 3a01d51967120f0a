// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The program's arguments: none (or "--" alone) runs a session; -h or --help and --version, which
// "--" may follow, say what the program is.
// Gives the exit status when the arguments end the program, nothing when the session is to run.
std::optional<int> answerArguments(int argc, const char* const* argv);
