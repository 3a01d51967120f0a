// SPDX-License-Identifier: MIT
#include "console/app/command_line.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "console/app/version.h"
#include "console/output/output.h"

namespace {

// Holds no line end, because it is used inside two layouts: after the semicolon of the error line,
// and above the help text with a blank line between.
constexpr const char* usage = "usage: pairtable [-h | --help | --version]";

// Adjacent literals join into one string. Each branch of the #ifdef ends it with its own
// semicolon, so a line added after the manual's has to go into both.
constexpr const char* help =
    "Keeps a table of name/value pairs in memory for one run. It asks how many\n"
    "pairs the table may hold, then takes one-key commands straight from the\n"
    "terminal, in either letter case:\n"
    "\n"
    "  s  Set: type a name and a value; a name already present gets the new value\n"
    "  p  Print: list the table\n"
    "  g  Get: look a value up by name (n) or a name up by value (v)\n"
    "  c  Copy: copy the table into a second one, and list the copy (y)\n"
    "  a  Add pair: make room for one more pair\n"
    "  e  Exit: one more key ends the program\n"
    "\n"
    "The keys always come from the terminal itself. Names (one word of at most\n"
    "20 characters) and values (signed 32-bit integers) are read as lines from\n"
    "standard input, which may be a file or a pipe.\n"
    "\n"
    "A line typed on the terminal is edited as in a shell:\n"
    "  Left, Right (Ctrl-B, Ctrl-F)    a character    Home, End (Ctrl-A, Ctrl-E)\n"
    "  Ctrl-Left, Ctrl-Right (Alt-B, Alt-F)  a word   Up, Down  earlier lines\n"
    "  Backspace, Delete  erase a character     Ctrl-W, Alt-Backspace  the word\n"
    "  Ctrl-U  erase before the cursor   Ctrl-K  after it   Alt-D  the next word\n"
    "  Ctrl-Y  put back what was erased  Ctrl-T  swap two characters\n"
    "  Ctrl-_  undo   Ctrl-L  clear the screen   Ctrl-R  show the line again\n"
    "  Ctrl-D  end the read (at a line's start) or hand over what is typed\n"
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

// Works by position: one option at most, then one "--", and whatever is left is an error. That
// check comes before any answer is printed, so "--help extra" gives 2 and no help.
std::optional<int> answerArguments(int argc, const char* const* argv) {
  const std::span arguments(argv, static_cast<std::size_t>(argc));
  // Also covers an argc of 0, and keeps the index 1 below in range.
  if (arguments.size() <= 1) {
    return std::nullopt;
  }
  const std::string_view first = arguments[1];
  const bool isHelp = first == "-h" || first == "--help";
  const bool isVersion = first == "--version";
  // "--" ends the options, as for any utility; no operands may follow it.
  std::size_t next = isHelp || isVersion ? 2 : 1;
  // The bound is tested first: for "--help" alone, next is 2, one past the last argument.
  if (next < arguments.size() && std::string_view(arguments[next]) == "--") {
    ++next;
  }
  // "-- --help" ends here too: next goes from 1 to 2, and the "--help" there counts as an operand.
  if (next < arguments.size()) {
    std::fprintf(stderr, "pairtable: unexpected argument '%s'; %s\n", arguments[next], usage);
    return 2;
  }
  if (isHelp) {
    print("%s\n\n%s", usage, help);
    return 0;
  }
  if (isVersion) {
    print("pairtable %s\n%s\nMIT licence: free to use, change and share, with no warranty.\n",
          pairtableVersion, pairtableCopyright);
    return 0;
  }
  // Only a lone "--" gets this far; any other first argument has been answered or refused above.
  return std::nullopt;
}
