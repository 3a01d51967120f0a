// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "output.h"
#include "version.h"

namespace {

// Settles a run that was given arguments: the help or version text goes to standard output with
// status 0, anything else gets one line on standard error with status 2. An empty result lets main
// go on to the menu, while a status makes it finish the output and end.
constexpr const char* usage = "usage: pairtable [-h | --help | --version]";

constexpr const char* help =
    "Keeps a table of name/value pairs in memory for one run. It asks how many pairs the table\n"
    "may hold, then takes one-key commands straight from the terminal, in either letter case:\n"
    "\n"
    "  s  Set: type a name and a value; a name already present gets the new value\n"
    "  p  Print: list the table\n"
    "  g  Get: look a value up by name (n) or a name up by value (v)\n"
    "  c  Copy: copy the table into a second one, and list the copy (y)\n"
    "  a  Add pair: make room for one more pair\n"
    "  e  Exit: one more key ends the program\n"
    "\n"
    "The keys always come from the terminal itself. Names (one word of at most 20 characters)\n"
    "and values (signed 32-bit integers) are read as lines from standard input, which may be a\n"
    "file or a pipe.\n"
    "\n"
    "  -h, --help  show this and exit\n"
    "  --version   show the version and exit\n"
    "\n"
#ifdef _WIN32
    "The manual: pairtable.html, in the folder of pairtable.exe\n";
#else
    "The manual: man pairtable\n";
#endif

}  // namespace

std::optional<int> answerArguments(int argc, const char* const* argv) {
  const std::span arguments(argv, static_cast<std::size_t>(argc));
  // Holds for an argc of 0 too, so that arguments[1] below is there to read.
  if (arguments.size() <= 1) {
    return std::nullopt;
  }
  const std::string_view first = arguments[1];
  const bool isHelp = first == "-h" || first == "--help";
  if (arguments.size() == 2 && isHelp) {
    print("%s\n\n%s", usage, help);
    return 0;
  }
  if (arguments.size() == 2 && first == "--version") {
    print("pairtable %s\n", pairtableVersion);
    return 0;
  }
  // Past --help or --version, the next argument is the one too many.
  const bool known = isHelp || first == "--version";
  // A known first option gets here only with more after it, as it has returned above when alone,
  // so index 2 exists: "--help x" names x from there, "x --help" names x from index 1.
  std::fprintf(stderr, "pairtable: unexpected argument '%s'; %s\n", arguments[known ? 2 : 1], usage);
  return 2;
}
