// SPDX-License-Identifier: MIT
// The Windows build of the whole program in a console of wine's, from end to end: wine's own
// standard input is the pseudo-terminal, so that keys typed there reach the program as the
// console's key events, while the program's standard input comes from a file. Standard output is
// compared exactly, with the line ends the program writes in text mode on Windows: CR LF.
//
// Beside those, the console itself: key records written into it as a keyboard, a paste or
// Alt+numeric keypad puts them there (tests/windows/write_key_records.cpp), and whole sessions run
// under tests/windows/run_in_console.cpp, which reports the console's modes during and after the
// run and the text on its screen: the echo of keys and lines, and names shown wide.
//
// Runs when PAIRTABLE_WINDOWS_EXE names the built pairtable.exe and PAIRTABLE_WINE the command
// that runs it (make windows-test sets both); skipped otherwise. The console tools are built
// beside the Windows build's tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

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

std::string directoryOf(const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); }

// What wine's console put on the terminal, without its escape sequences and blanks (it moves the
// cursor over blanks rather than writing them): enough to see how far the program has come.
std::string printedCharacters(const std::string& terminal) {
  std::string text;
  for (std::size_t i = 0; i < terminal.size(); ++i) {
    const char ch = terminal[i];
    if (ch == '\x1B' && i + 1 < terminal.size() && terminal[i + 1] == '[') {
      for (i += 2; i < terminal.size() && (terminal[i] < 0x40 || terminal[i] > 0x7E); ++i) {
      }
    } else if (ch != ' ' && ch != '\r' && ch != '\n') {
      text += ch;
    }
  }
  return text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct WindowsCase {
  const char* what;
  std::string input;
  std::vector<Step> steps;
};

class WindowsProgram : public testing::Test {
 protected:
  void SetUp() override {
    program = std::getenv("PAIRTABLE_WINDOWS_EXE");
    wine = std::getenv("PAIRTABLE_WINE");
    if (program == nullptr || wine == nullptr) {
      GTEST_SKIP() << "PAIRTABLE_WINDOWS_EXE and PAIRTABLE_WINE are not set (make windows-test sets them)";
    }
    tools = directoryOf(program) + "tests/";
    inputPath = testing::TempDir() + "pairtable_windows_input_" + std::to_string(getpid());
  }
  void TearDown() override {
    std::remove(inputPath.c_str());
    std::remove(reportPath().c_str());
  }

  std::string reportPath() const { return inputPath + ".report"; }

  // A session under run_in_console, which shows the console on the terminal; what it found is
  // in report() once the session has ended.
  std::vector<std::string> inConsole(std::vector<std::string> options) const {
    std::vector<std::string> argv{wine, windowsPath(tools + "run_in_console.exe"), "--report",
                                  windowsPath(reportPath())};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(windowsPath(program));
    return argv;
  }
  std::string report() const {
    std::ifstream in(reportPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Standard input's file, as the program sees its path.
  std::string input(const std::string& text) const {
    std::ofstream(inputPath, std::ios::binary) << text;
    return windowsPath(inputPath);
  }

  const char* program = nullptr;
  const char* wine = nullptr;
  std::string tools;
  std::string inputPath;
};

class WindowsConsole : public WindowsProgram, public testing::WithParamInterface<WindowsCase> {};

// Waits until the console has shown the text as often as given (blanks do not count).
testing::AssertionResult shown(PtySession& session, const std::string& text, std::size_t times = 1) {
  std::string wanted = printedCharacters(text);
  const auto deadline = PtySession::Clock::now() + PtySession::defaultTimeout;
  // With standard output on the terminal, what the terminal shows is collected as standard output.
  while (occurrences(printedCharacters(session.output()), wanted) < times) {
    if (PtySession::Clock::now() >= deadline || !session.staysRunningFor(std::chrono::milliseconds(20))) {
      return testing::AssertionFailure()
             << "the console never showed \"" << text << "\" " << times << " times; the terminal had\n  \""
             << visible(session.output()) << "\"";
    }
  }
  // A moment more, so that run_in_console sees the console's mode of this wait.
  session.staysRunningFor(std::chrono::milliseconds(150));
  return testing::AssertionSuccess();
}

// Without a console of its own (wine's standard input a pipe, no terminal), as on POSIX: the
// program says it cannot read keys and ends with status 1, having written nothing else.
TEST_F(WindowsConsole, WithoutAConsoleEndsWithStatusOne) {
  PtySession::Options options;
  options.withControllingTerminal = false;
  PtySession session({wine, program}, options);
  session.sendInput("2\n");
  session.closeInput();
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.output(), "");
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot read keys from the console\r\n");
}

TEST_P(WindowsConsole, ShowsExactlyWhatThePosixProgramShows) {
  const WindowsCase& c = GetParam();

  Dialogue dialogue{c.what, "", crlf(opening()), {}};
  for (const Step& step : c.steps) {
    dialogue.steps.push_back({step.key, crlf(step.shows)});
  }
  PtySession::Options options;
  options.stdinFromTerminal = true;  // wine's; the program's comes from the file
  play({wine, "cmd", "/c", windowsPath(program) + " < " + input(c.input)}, dialogue, options);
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
                    WindowsCase{"exit in upper case", "1\n", {{"E", "\n" + goodBye}, finalKey("E")}},
                    WindowsCase{"utf-8 names from a file are the bytes linux reads",
                                "\xEF\xBB\xBF"
                                "3\n名前 2\n東京 3\ncafé 1\ncafé\n3\n",
                                then({command("s", "oper vvoda"),
                                      command("s", "oper vvoda"),
                                      command("s", "oper vvoda"),
                                      command("p", "名前 = 2\n\n東京 = 3\n\ncafé = 1\n\n"),
                                      {"g", "\n" + getPrompt},
                                      {"n", "\nEnter name = Value = 1\n" + prompt},
                                      {"g", "\n" + getPrompt},
                                      {"v", "\nEnter value = Name = 東京\n" + prompt}})}),
    CaseName());

// Key records as a real console sends them, which wine's own keyboard never does, written into the
// console just before the program starts; the whole run then follows from them.
struct RecordsCase {
  const char* what;
  std::string input;
  std::vector<std::string> records;
  std::string shows;  // after the opening, through Exit
};

class KeyRecords : public WindowsProgram, public testing::WithParamInterface<RecordsCase> {};

TEST_P(KeyRecords, AreTheKeysTheyStandFor) {
  const RecordsCase& c = GetParam();
  std::string command = windowsPath(tools + "write_key_records.exe");
  for (const std::string& record : c.records) {
    command += " " + record;
  }
  // Exit and its final key close every run.
  command += " d:45:65:0 u:45:65:0 d:51:71:0 u:51:71:0 && " + windowsPath(program) + " < " + input(c.input);
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({wine, "cmd", "/c", command}, options);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0)
      << "status " << end.code << ", standard error " << session.errorOutput();
  EXPECT_EQ(session.output(), crlf(opening() + c.shows + "\n" + goodBye + ending));
}

// Alt held (2: Left Alt) over keypad digits, the character on Alt's key-up.
std::vector<std::string> altNumpad(const std::vector<std::string>& digits, const std::string& character) {
  std::vector<std::string> records{"d:12:0:2"};
  for (const std::string& digit : digits) {
    records.push_back("d:" + digit + ":0:2");
    records.push_back("u:" + digit + ":0:2");
  }
  records.push_back("u:12:" + character + ":0");
  return records;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Records, KeyRecords,
    testing::Values(
        RecordsCase{"a held key counts its repeats",
                    "1\n",
                    {"d:58:78:0:3", "u:58:78:0"},
                    "\n" + inputError + prompt + "\n" + inputError + prompt + "\n" + inputError + prompt},
        RecordsCase{"a focus event is no key",
                    "1\nk 4\n",
                    {"focus", "d:53:73:0", "u:53:73:0", "focus"},
                    "\noper vvoda" + prompt},
        RecordsCase{"mouse menu focus and buffer-size events are no keys",
                    "1\nk 4\n",
                    {"mouse", "menu", "focus", "size:50:1f4", "d:53:73:0", "u:53:73:0", "mouse",
                     "size:28:1f4", "menu", "d:50:70:0", "u:50:70:0"},
                    "\noper vvoda" + prompt + "\nk = 4\n\n" + prompt},
        RecordsCase{"an altgr dead key on a digit leaves the copy answer to the next key",
                    "1\nk 4\n",
                    {"d:53:73:0", "u:53:73:0", "d:43:63:0", "u:43:63:0", "d:11:0:8", "d:12:0:109", "d:32:0:9",
                     "u:32:0:9", "u:12:0:108", "u:11:0:0", "d:59:79:0", "u:59:79:0"},
                    "\noper vvoda" + prompt + "\n" + copyPrompt + "k=4 \n" + prompt},
        RecordsCase{"right alt with a letter is alt and the letter",
                    "1\n",
                    {"d:12:0:1", "d:53:73:1", "u:53:73:1", "u:12:0:0"},
                    "\n" + inputError + prompt},
        RecordsCase{"alt with the numeric keypad is one key", "1\n",
                    altNumpad({"60", "62", "63", "63"}, "e9"), "\n" + inputError + prompt},
        RecordsCase{"alt with the keypad answers get with its character", "1\nk 4\nk\n",
                    joined({{"d:53:73:0", "u:53:73:0", "d:47:67:0", "u:47:67:0"},
                            altNumpad({"61", "61", "60"}, "6e")}),
                    "\noper vvoda" + prompt + "\n" + getPrompt + "\nEnter name = Value = 4\n" + prompt},
        RecordsCase{"a dead key leaves the copy answer to the next key",
                    "1\nk 4\n",
                    {"d:53:73:0", "u:53:73:0", "d:43:63:0", "u:43:63:0", "d:dd:0:0", "u:dd:0:0", "d:59:79:0",
                     "u:59:79:0"},
                    "\noper vvoda" + prompt + "\n" + copyPrompt + "k=4 \n" + prompt}),
    CaseName());

// What run_in_console reports of both modes when the program has given them back.
const std::string modesRestored = "\nmode restored\noutput mode restored\n";

// What run_in_console reports after the program has ended well.
std::string reported(const std::string& modes, const std::string& screen) {
  return "status 0\nmodes " + modes + modesRestored + "screen\n" + screen;
}

// Standard input on the console: lines and keys are read from the key records and echoed by the
// program, key mode holds from the start to the end, and the console's own mode, with
// virtual-terminal input left on by someone else, comes back at the end.
TEST_F(WindowsConsole, TypedNamesShowAsTypedWithTheirEcho) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session(inConsole({"--vt"}), options);
  ASSERT_TRUE(shown(session, capacityPrompt));
  session.sendKeys("3\r");
  std::size_t prompts = 1;
  ASSERT_TRUE(shown(session, prompt, prompts));
  for (const char* character : {"é", "中", "😀"}) {  // keys of no command: each echoed whole
    session.sendKeys(character);
    ASSERT_TRUE(shown(session, prompt, ++prompts));
  }
  std::size_t sets = 0;
  for (const char* line : {"名前 2\r", "東京 3\r", "café 1\r"}) {
    session.sendKeys("s");
    ASSERT_TRUE(shown(session, "oper vvoda", ++sets));
    session.sendKeys(line);
    ASSERT_TRUE(shown(session, prompt, ++prompts));
  }
  session.sendKeys("p");
  ASSERT_TRUE(shown(session, prompt, ++prompts));
  session.sendKeys("gn");
  ASSERT_TRUE(shown(session, "Enter name ="));
  session.sendKeys("東京\r");
  ASSERT_TRUE(shown(session, prompt, ++prompts));
  session.sendKeys("gv");
  ASSERT_TRUE(shown(session, "Enter value ="));
  session.sendKeys("1\r");
  ASSERT_TRUE(shown(session, prompt, ++prompts));
  session.sendKeys("eq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0);
  // Key mode from the start to the end, lines read in it too; the mode after it is reported on its
  // own.
  EXPECT_EQ(
      report(),
      (reported("processed+line+echo+vt processed+window",
                "Defualt constructor is done!\n" + capacityPrompt + "3\nconstructor is done!\n" + prompt +
                    "é\n" + inputError + prompt + "中\n" + inputError + prompt + "😀\n" + inputError + prompt +
                    "s\noper vvoda名前 2\n" + prompt + "s\noper vvoda東京 3\n" + prompt +
                    "s\noper vvodacafé 1\n" + prompt + "p\n名前 = 2\n\n東京 = 3\n\ncafé = 1\n\n" + prompt +
                    "g\n" + getPrompt + "n\nEnter name = 東京\nValue = 3\n" + prompt + "g\n" + getPrompt +
                    "v\nEnter value = 1\nName = café\n" + prompt + "e\n" + goodBye + ending)));
}

// UTF-16 with its byte-order mark, as Windows PowerShell 5 writes a file with `>`.
std::string utf16LittleEndian(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFFU);
    bytes += static_cast<char>(unit >> 8U);
  }
  return bytes;
}

struct FileCase {
  const char* what;
  std::string file;     // standard input: the capacity 2 and two Sets
  std::string listing;  // what Print then shows
};

class NamesFromAFile : public WindowsProgram, public testing::WithParamInterface<FileCase> {};

// Names read from a file shown on the console as written, whatever the console's code page.
TEST_P(NamesFromAFile, ShowOnTheConsoleAsWritten) {
  const FileCase& c = GetParam();
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session(inConsole({"--stdin", input(c.file)}), options);
  ASSERT_TRUE(shown(session, prompt));
  session.sendKeys("s");
  ASSERT_TRUE(shown(session, prompt, 2));
  session.sendKeys("s");
  ASSERT_TRUE(shown(session, prompt, 3));
  session.sendKeys("peq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0);
  EXPECT_EQ(report(), (reported("processed+line+echo processed+window",
                                opening() + "s\noper vvoda" + prompt + "s\noper vvoda" + prompt + "p\n" +
                                    c.listing + prompt + "e\n" + goodBye + ending)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, NamesFromAFile,
    testing::Values(FileCase{"utf-8", "2\nŁódź 7\n😀 8\n", "Łódź = 7\n\n😀 = 8\n\n"},
                    // 业 (U+4E1A) holds the byte 1A, which would end a file read in text mode.
                    FileCase{"utf-16 with the byte 1a", utf16LittleEndian(u"2\r\n\u4E1A 7\r\nb 8\r\n"),
                             "\u4E1A = 7\n\nb = 8\n\n"}),
    CaseName());

// Ctrl-C ends the program as it always does, with the console's mode given back, whether it comes
// at a key or in the middle of a typed line; after it the program writes nothing more.
TEST_F(WindowsConsole, CtrlCEndsTheRunWithTheModeRestored) {
  for (const bool inALine : {false, true}) {
    SCOPED_TRACE(inALine ? "in a line" : "at a key");
    PtySession::Options options;
    options.stdinFromTerminal = true;
    options.stdoutToTerminal = true;
    PtySession session(inConsole({}), options);
    ASSERT_TRUE(shown(session, capacityPrompt));
    session.sendKeys("1\r");
    ASSERT_TRUE(shown(session, prompt));
    std::string screen =
        "Defualt constructor is done!\n" + capacityPrompt + "1\nconstructor is done!\n" + prompt;
    if (inALine) {
      session.sendKeys("s");
      ASSERT_TRUE(shown(session, "oper vvoda"));
      session.sendKeys("ab");
      screen += "s\noper vvoda";
    }
    session.sendKeys("\x03");
    session.waitForEnd();
    const std::string out = report();
    EXPECT_NE(out.find(modesRestored), std::string::npos) << out;
    const std::size_t at = out.find("screen\n");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string shownScreen = out.substr(at + 7);
    EXPECT_EQ(shownScreen.substr(0, screen.size()), screen);
    EXPECT_EQ(shownScreen.find("Input error"), std::string::npos) << shownScreen;
    EXPECT_EQ(shownScreen.find("cannot read keys"), std::string::npos) << shownScreen;
  }
}

// However a run ends, the console has both its modes back: the input mode it had, and the
// output mode, here without virtual-terminal processing, which the line editor switches on.
struct EndCase {
  const char* what;
  std::vector<std::string> options;                       // run_in_console's
  std::string stdinFile;                                  // with --stdin, when the options end with it
  std::vector<std::pair<std::string, std::string>> keys;  // each typed once its text has been shown
  unsigned status;
  std::vector<std::string> records{};  // written into the console before the run, when there are any
};

class RunEnds : public WindowsProgram, public testing::WithParamInterface<EndCase> {};

TEST_P(RunEnds, GiveTheConsoleBothModesBack) {
  const EndCase& c = GetParam();
  std::vector<std::string> options = c.options;
  if (!options.empty() && options.back() == "--stdin") {
    options.push_back(input(c.stdinFile));
  }
  PtySession::Options ptyOptions;
  ptyOptions.stdinFromTerminal = true;
  ptyOptions.stdoutToTerminal = true;
  std::vector<std::string> argv = inConsole(options);
  if (!c.records.empty()) {
    std::string command = windowsPath(tools + "write_key_records.exe");
    for (const std::string& record : c.records) {
      command += " " + record;
    }
    command += " &&";
    for (auto part = argv.begin() + 1; part != argv.end(); ++part) {
      command += " " + *part;
    }
    argv = {wine, "cmd", "/c", command};
  }
  PtySession session(argv, ptyOptions);
  for (const auto& [text, key] : c.keys) {
    ASSERT_TRUE(shown(session, text));
    session.sendKeys(key);
  }
  session.waitForEnd();
  const std::string out = report();
  EXPECT_EQ(out.substr(0, out.find('\n')), "status " + std::to_string(c.status)) << out;
  EXPECT_NE(out.find(modesRestored), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEnds,
    testing::Values(
        EndCase{"a normal end", {}, "", {{capacityPrompt, "1\r"}, {prompt, "e"}, {goodBye, "q"}}, 0},
        EndCase{"the reader of standard output gone", {"--reader-gone"}, "", {}, 1},
        EndCase{"standard input ended at the start", {"--stdin"}, "", {{prompt, "e"}, {goodBye, "q"}}, 0},
        // Ctrl-Z then Enter, written as records: typed, the terminal would stop wine.
        EndCase{"ctrl-z then enter ends the capacity's read",
                {},
                "",
                {},
                0,
                {"d:5a:1a:8", "u:5a:1a:8", "d:d:d:0", "u:d:d:0", "d:45:65:0", "u:45:65:0", "d:51:71:0",
                 "u:51:71:0"}}),
    CaseName());

// Standard output a pipe whose reader has gone: the next write ends the program, with one line on
// standard error and status 1, as the reader's going ends it on Linux.
TEST_F(WindowsConsole, AReaderGoneEndsTheRunAtOnce) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({wine, "cmd", "/c", windowsPath(program) + " < " + input("2\n")}, options);
  ASSERT_TRUE(session.waitForOutput(crlf(opening())));
  session.closeOutput();
  session.sendKeys("p");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot write standard output: Broken pipe\r\n");
}

// Standard output to NUL, a character device that is no console: written as a file is, and the
// run ends well.
TEST_F(WindowsConsole, StandardOutputToNulIsWrittenAsAFile) {
  const std::string command = windowsPath(tools + "write_key_records.exe") +
                              " d:45:65:0 u:45:65:0 d:51:71:0 u:51:71:0 && " + windowsPath(program) + " < " +
                              input("1\n") + " > NUL";
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({wine, "cmd", "/c", command}, options);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0) << "the terminal had \"" << visible(session.output()) << "\"";
  EXPECT_EQ(session.errorOutput(), "");
}

// A name longer than the row left after the prompt, erased back across the rows' edge: where the
// editor moves the cursor up follows from the column the line started at, the prompt's end.
// Wine's console moves no cursor by sequences and shows them as text, which makes them visible.
TEST_F(WindowsConsole, ALineErasedAcrossTheRowsEdgeStartsAfterThePrompt) {
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session(inConsole({}), options);
  ASSERT_TRUE(shown(session, capacityPrompt));
  session.sendKeys("1\r");
  ASSERT_TRUE(shown(session, prompt));
  session.sendKeys("s");
  ASSERT_TRUE(shown(session, "oper vvoda"));
  // k and blanks to the row's end and one column on; the value comes once eight are erased.
  session.sendKeys("k" + std::string(70, ' ') + std::string(8, '\x7F') + "1\r");
  ASSERT_TRUE(shown(session, prompt, 2));
  session.sendKeys("peq");
  session.waitForEnd();
  const std::string out = report();
  EXPECT_NE(out.find("s\noper vvodak\n\x1B[1     C\n" + prompt + "p\nk = 1\n"), std::string::npos) << out;
}

// The console's buffer made narrower while a name is typed: the line is drawn again at the new
// width, and erasing goes back across the edge of the rows it now takes.
TEST_F(WindowsConsole, ALineBeingTypedFollowsANewWidth) {
  const std::string resizeFile = inputPath + ".resize";
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session(inConsole({"--resize-when", windowsPath(resizeFile), "20"}), options);
  ASSERT_TRUE(shown(session, capacityPrompt));
  session.sendKeys("1\r");
  ASSERT_TRUE(shown(session, prompt));
  session.sendKeys("s");
  ASSERT_TRUE(shown(session, "oper vvoda"));
  const std::string name = "abcdefghijklmnopqrstuvwxy";
  session.sendKeys(name);
  ASSERT_TRUE(shown(session, "oper vvoda" + name));
  std::ofstream{resizeFile} << "20";
  const auto deadline = PtySession::Clock::now() + PtySession::defaultTimeout;
  while (std::ifstream(resizeFile).good()) {  // run_in_console removes it once it has resized
    ASSERT_LT(PtySession::Clock::now(), deadline) << "the console was never resized";
    ASSERT_TRUE(session.staysRunningFor(std::chrono::milliseconds(20)));
  }
  session.sendKeys(std::string(18, '\x7F') + " 1\r");
  ASSERT_TRUE(shown(session, prompt, 2));
  session.sendKeys("peq");
  session.waitForEnd();
  std::remove(resizeFile.c_str());
  const std::string out = report();
  // Drawn again at 20 columns, the line takes two rows; erasing back across their edge moves the
  // cursor up a row and to the row's end, which wine's console, moving no cursor by sequences,
  // shows as text: each of those moves where it stands on the screen is what the editor made of
  // the width and of where the line starts.
  EXPECT_NE(out.find("\noper vvodaabcdefghij\n\x1B[19C\x1B 1Cj\nWhat do you want to\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\nabcdefg = 1\n"), std::string::npos) << out;
}

// --help on Windows points at the manual that the zip holds, where there is no man.
TEST_F(WindowsProgram, HelpPointsAtTheManualBesideTheProgram) {
  PtySession session({wine, program, "--help"});
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0);
  EXPECT_TRUE(
      session.output().ends_with("\r\n\r\nThe manual: pairtable.html, in the folder of pairtable.exe\r\n"))
      << session.output();
}

// Key-down records of text typed on the console: each UTF-16 unit as the character of a key (a
// character beyond the Basic Multilingual Plane as two records, its surrogates), letters and
// digits with their virtual-key codes, CR as the Enter key.
std::vector<std::string> typedRecords(const std::u16string& text) {
  std::vector<std::string> records;
  for (const char16_t unit : text) {
    unsigned vk = 0;
    if (unit >= u'a' && unit <= u'z') {
      vk = unit - u'a' + 'A';
    } else if ((unit >= u'0' && unit <= u'9') || unit == u' ' || unit == u'\r') {
      vk = unit;
    }
    std::array<char, 32> record{};
    std::snprintf(record.data(), record.size(), "d:%x:%x:0", vk, static_cast<unsigned>(unit));
    records.emplace_back(record.data());
  }
  return records;
}

const std::string backspaceRecord = "d:8:8:0";
const std::string escapeRecord = "d:1b:1b:0";
const std::string upRecord = "d:26:0:100";
const std::string ctrlZRecord = "d:5a:1a:8";
const std::string ctrlWRecord = "d:57:17:8";
const std::string ctrlBackspaceRecord = "d:8:7f:8";
// AltGr+Q on a German layout: Left Ctrl, then Right Alt (enhanced) with it, then Q giving @.
const std::vector<std::string> altGrQRecords{"d:11:0:8",  "d:12:0:109", "d:51:40:9",
                                             "u:51:40:9", "u:12:0:108", "u:11:0:0"};
// Left Alt held over the Left arrow of its own (enhanced), not the keypad's.
const std::vector<std::string> altLeftRecords{"d:12:0:2", "d:25:0:102", "u:25:0:102", "u:12:0:0"};

std::vector<std::string> records(const std::vector<std::vector<std::string>>& parts) { return joined(parts); }

struct LineCase {
  const char* what;
  std::vector<std::string> records;  // after the capacity, 2, is typed
  std::string shows;                 // after the opening, through Exit
};

class LineRecords : public WindowsProgram, public testing::WithParamInterface<LineCase> {};

// Standard input the console, every key of the run written into it at once as a paste puts them
// there; standard output a pipe, compared exactly.
TEST_P(LineRecords, EditTheLineAsTheConsoleDoes) {
  const LineCase& c = GetParam();
  std::string command = windowsPath(tools + "write_key_records.exe");
  for (const std::string& record : records({typedRecords(u"2\r"), c.records, typedRecords(u"eq")})) {
    command += " " + record;
  }
  command += " && " + windowsPath(program);
  PtySession::Options options;
  options.stdinFromTerminal = true;
  PtySession session({wine, "cmd", "/c", command}, options);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0)
      << "status " << end.code << ", standard error " << session.errorOutput();
  EXPECT_EQ(session.output(), crlf(opening() + c.shows + "\n" + goodBye + ending));
}

std::string set() { return "\noper vvoda" + prompt; }
std::string listed(const std::string& pairs) { return "\n" + pairs + prompt; }

INSTANTIATE_TEST_SUITE_P(
    Lines, LineRecords,
    testing::Values(
        LineCase{"backspace after a wide character",
                 records({typedRecords(u"s名前"), {backspaceRecord}, typedRecords(u" 1\rp")}),
                 set() + listed("名 = 1\n\n")},
        LineCase{"backspace after a surrogate pair",
                 records({typedRecords(u"sa😀"), {backspaceRecord}, typedRecords(u"b 2\rp")}),
                 set() + listed("ab = 2\n\n")},
        LineCase{"a surrogate pair in a name", typedRecords(u"s😀 3\rp"), set() + listed("😀 = 3\n\n")},
        LineCase{"esc clears the line",
                 records({typedRecords(u"sxyz"), {escapeRecord}, typedRecords(u"k 4\rp")}),
                 set() + listed("k = 4\n\n")},
        LineCase{"ctrl-w erases a word",
                 records({typedRecords(u"sk bad"), {ctrlWRecord}, typedRecords(u"5\rp")}),
                 set() + listed("k = 5\n\n")},
        LineCase{"ctrl-backspace erases a word",
                 records({typedRecords(u"sk bad"), {ctrlBackspaceRecord}, typedRecords(u"6\rp")}),
                 set() + listed("k = 6\n\n")},
        LineCase{"ctrl-z then enter ends the read and the next read waits",
                 records({typedRecords(u"s"), {ctrlZRecord}, typedRecords(u"\rsk 7\rp")}),
                 "\noper vvoda" + inputError + prompt + set() + listed("k = 7\n\n")},
        LineCase{"altgr with a letter is its character in a name",
                 records({typedRecords(u"s"), altGrQRecords, typedRecords(u"b 2\rp")}),
                 set() + listed("@b = 2\n\n")},
        LineCase{"alt with left of its own moves by a word",
                 records({typedRecords(u"sk 4"), altLeftRecords, typedRecords(u"1\rp")}),
                 set() + listed("k = 14\n\n")},
        LineCase{"up recalls the line before",
                 records({typedRecords(u"sk 8\rs"), {upRecord, backspaceRecord}, typedRecords(u"9\rp")}),
                 set() + set() + listed("k = 9\n\n")}),
    CaseName());

// The same keys written into the console at once before the program starts, and typed one by one
// as the program waits for each: the screen and the listing come out the same.
TEST_F(WindowsConsole, KeysWrittenAtOnceShowAsTheSameKeysTypedOneByOne) {
  // All but the final key at once; the final key once Exit has been answered, so that the program
  // is seen waiting in key mode, as it is seen at every wait of the typed run, however fast it
  // took the keys before.
  const std::vector<std::u16string> lines{u"3\r", u"s", u"名前 2\r", u"s", u"café 1\r", u"p", u"e"};
  std::string command = windowsPath(tools + "write_key_records.exe");
  for (const std::u16string& line : lines) {
    for (const std::string& record : typedRecords(line)) {
      command += " " + record;
    }
  }
  command += " && " + windowsPath(tools + "run_in_console.exe") + " --report " + windowsPath(reportPath()) +
             " " + windowsPath(program);
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  {
    PtySession session({wine, "cmd", "/c", command}, options);
    ASSERT_TRUE(shown(session, goodBye));
    session.sendKeys("q");
    session.waitForEnd();
  }
  const std::string atOnce = report();
  std::remove(reportPath().c_str());

  PtySession session(inConsole({}), options);
  ASSERT_TRUE(shown(session, capacityPrompt));
  std::size_t prompts = 0;
  // Each character of a line once its echo is seen, the line's end once the next prompt is.
  const auto typeLine = [&](const std::string& shownBefore, const std::vector<std::string>& characters) {
    std::string line;
    for (const std::string& character : characters) {
      session.sendKeys(character);
      line += character;
      ASSERT_TRUE(shown(session, shownBefore + line));
    }
    session.sendKeys("\r");
    ASSERT_TRUE(shown(session, prompt, ++prompts));
  };
  typeLine(capacityPrompt, {"3"});
  for (const std::vector<std::string>& name : {std::vector<std::string>{"名", "前", " ", "2"},
                                               std::vector<std::string>{"c", "a", "f", "é", " ", "1"}}) {
    session.sendKeys("s");
    ASSERT_TRUE(shown(session, prompt + "s\noper vvoda", prompts));
    typeLine("oper vvoda", name);
  }
  session.sendKeys("p");
  ASSERT_TRUE(shown(session, prompt, ++prompts));
  session.sendKeys("e");
  ASSERT_TRUE(shown(session, goodBye));
  session.sendKeys("q");
  session.waitForEnd();
  const std::string typed = report();
  EXPECT_NE(typed.find("名前 = 2\n\ncafé = 1\n"), std::string::npos) << typed;
  EXPECT_EQ(atOnce, typed);
}

// Enter, Esc and Tab at the menu, standard output the console: no command, and nothing of them
// echoed, as no control key is; the line after them starts where the prompt left the cursor.
TEST_F(WindowsConsole, ControlKeysAtTheMenuEchoNothing) {
  std::string command = windowsPath(tools + "write_key_records.exe");
  for (const std::string& record : records({typedRecords(u"1\r\r"),
                                            {escapeRecord, "d:9:9:0"},
                                            typedRecords(u"s"),
                                            typedRecords(u"k 1\r"),
                                            typedRecords(u"e")})) {
    command += " " + record;
  }
  command += " && " + windowsPath(tools + "run_in_console.exe") + " --report " + windowsPath(reportPath()) +
             " " + windowsPath(program);
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session({wine, "cmd", "/c", command}, options);
  // The final key once Exit has been answered: the program is then seen waiting in key mode.
  ASSERT_TRUE(shown(session, goodBye));
  session.sendKeys("q");
  session.waitForEnd();
  EXPECT_EQ(report(),
            reported("processed+line+echo processed+window",
                     "Defualt constructor is done!\n" + capacityPrompt + "1\nconstructor is done!\n" +
                         prompt + "\n" + inputError + prompt + "\n" + inputError + prompt + "\n" +
                         inputError + prompt + "s\noper vvodak 1\n" + prompt + "e\n" + goodBye + ending));
}

// 250 names of CJK characters listed on one line of the console, as Copy lists them: the listing
// reaches the console in pieces of 2048 bytes, and 東 of the 114th name is cut by the first
// edge; each character is still shown whole.
TEST_F(WindowsConsole, ManyWideNamesAreListedCleanOnTheConsole) {
  std::string file = "250\n";
  std::string keys;
  for (int i = 0; i < 250; ++i) {
    file += "名前東京" + std::to_string(i) + " " + std::to_string(i) + "\n";
    keys += "s";
  }
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session(inConsole({"--stdin", input(file)}), options);
  ASSERT_TRUE(shown(session, prompt));
  session.sendKeys(keys);
  ASSERT_TRUE(shown(session, prompt, 251));
  session.sendKeys("cy");
  ASSERT_TRUE(shown(session, prompt, 252));
  session.sendKeys("eq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0);
  const std::string screen = report();
  EXPECT_EQ(screen.find("\xEF\xBF\xBD"), std::string::npos) << screen;  // no U+FFFD
  EXPECT_EQ(occurrences(screen, "名"), 250U) << screen;
  EXPECT_EQ(occurrences(screen, "東"), 250U) << screen;
}

// TEMP and TMP pointing at a folder that does not exist, which a temporary file would need: the
// names show as typed all the same.
TEST_F(WindowsConsole, NamesShowRightWithTempPointingNowhere) {
  const std::string nowhere = windowsPath(testing::TempDir() + "pairtable_no_such_folder");
  const std::string command = "set TEMP=" + nowhere + "&& set TMP=" + nowhere + "&& " +
                              windowsPath(tools + "run_in_console.exe") + " --report " +
                              windowsPath(reportPath()) + " --stdin " + input("2\n名前 1\ncafé 2\n") + " " +
                              windowsPath(program);
  PtySession::Options options;
  options.stdinFromTerminal = true;
  options.stdoutToTerminal = true;
  PtySession session({wine, "cmd", "/c", command}, options);
  ASSERT_TRUE(shown(session, prompt));
  session.sendKeys("s");
  ASSERT_TRUE(shown(session, prompt, 2));
  session.sendKeys("s");
  ASSERT_TRUE(shown(session, prompt, 3));
  session.sendKeys("peq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited && end.code == 0);
  EXPECT_NE(report().find("p\n名前 = 1\n\ncafé = 2\n\n"), std::string::npos) << report();
}

}  // namespace
