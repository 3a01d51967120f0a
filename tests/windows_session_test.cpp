// The Windows build of the whole program in a console of wine's, from end to end: wine's own
// standard input is the pseudo-terminal, so that keys typed there reach the program as the
// console's key events, while the program's standard input comes from a file. Standard output is
// compared exactly, with the line ends the program writes in text mode on Windows: CR LF.
//
// Runs when PAIRTABLE_WINDOWS_EXE names the built pairtable.exe and PAIRTABLE_WINE the command
// that runs it (make windows-test sets both); skipped otherwise.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

using namespace texts;

std::string crlf(const std::string& text) {
  std::string converted;
  for (const char ch : text) {
    if (ch == '\n') {
      converted += '\r';
    }
    converted += ch;
  }
  return converted;
}

// A path as wine's programs see it: drive Z: is the root.
std::string windowsPath(const std::string& path) {
  std::string converted = "Z:";
  for (const char ch : path) {
    converted += ch == '/' ? '\\' : ch;
  }
  return converted;
}

struct WindowsCase {
  const char* what;
  std::string input;
  std::vector<Step> steps;
};

void PrintTo(const WindowsCase& c, std::ostream* out) { *out << c.what; }

class WindowsConsole : public testing::TestWithParam<WindowsCase> {
 protected:
  void SetUp() override {
    program = std::getenv("PAIRTABLE_WINDOWS_EXE");
    wine = std::getenv("PAIRTABLE_WINE");
    if (program == nullptr || wine == nullptr) {
      GTEST_SKIP() << "PAIRTABLE_WINDOWS_EXE and PAIRTABLE_WINE are not set (make windows-test sets them)";
    }
  }
  const char* program = nullptr;
  const char* wine = nullptr;
};

// Without a console of its own (wine's standard input a pipe, no terminal), as on POSIX: the
// program says it cannot read keys and ends with status 1.
TEST_F(WindowsConsole, WithoutAConsoleEndsWithStatusOne) {
  PtySession::Options options;
  options.withControllingTerminal = false;
  PtySession session({wine, program}, options);
  session.sendInput("2\n");
  session.closeInput();
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.output(), crlf(opening() + "\n" + ending));
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot read keys from the console\r\n");
}

TEST_P(WindowsConsole, ShowsExactlyWhatThePosixProgramShows) {
  const WindowsCase& c = GetParam();
  const std::string inputPath = testing::TempDir() + "pairtable_windows_input_" + std::to_string(getpid());
  std::ofstream(inputPath) << c.input;

  Dialogue dialogue{c.what, "", crlf(opening()), {}};
  for (const Step& step : c.steps) {
    dialogue.steps.push_back({step.key, crlf(step.shows)});
  }
  PtySession::Options options;
  options.stdinFromTerminal = true;  // wine's; the program's comes from the file
  play({wine, "cmd", "/c", windowsPath(program) + " < " + windowsPath(inputPath)}, dialogue, options);
  std::remove(inputPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WindowsConsole,
    testing::Values(WindowsCase{"every command and key", "2\nalpha 42\nbeta -7\nalpha\n-7\n",
                                then({command("s", "oper vvoda"),
                                      command("S", "oper vvoda"),
                                      command("p", "alpha = 42\n\nbeta = -7\n\n"),
                                      command("P", "alpha = 42\n\nbeta = -7\n\n"),
                                      {"g", "\n" + getPrompt},
                                      {"n", "\nEnter name = Value = 42\n" + prompt},
                                      {"G", "\n" + getPrompt},
                                      {"V", "\nEnter value = Name = beta\n" + prompt},
                                      {"c", "\n" + copyPrompt},
                                      {"y", "alpha=42 beta=-7 \n" + prompt},
                                      {"C", "\n" + copyPrompt},
                                      {"n", prompt},
                                      command("a"),
                                      command("A"),
                                      command("x", inputError),
                                      command("\x1B[A", inputError),    // an arrow: one key
                                      command("\x1B", inputError),      // Escape alone
                                      command("\x1B[15~", inputError),  // F5
                                      command("\xC3\xA9", inputError)})},
                    WindowsCase{"exit in upper case", "1\n", {{"E", "\n" + goodBye}, finalKey("E")}}),
    CaseName());

}  // namespace
