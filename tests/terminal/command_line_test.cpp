// SPDX-License-Identifier: MIT
// The program's arguments: --help and --version answer and end, "--" ends the options; anything
// else is a usage error. No argument at all runs the session, which every other test shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/first_prompt.h"
#include "support/menu_texts.h"
#include "support/pty_session.h"

namespace {

// Standard error is compared whole, so this tail, its newline included, must match the program's
// text to the byte. Put after the message it gives, for -x, "pairtable: unexpected argument '-x';
// usage: pairtable [-h | --help | --version]".
const std::string usageError = "; usage: pairtable [-h | --help | --version]\n";
// The version that names this build's code, then the copyright and the licence.
const std::string versionText = "pairtable " PAIRTABLE_VERSION "\n" PAIRTABLE_COPYRIGHT
                                "\nMIT licence: free to use, change and share, with no warranty.\n";

// One run of the program: the arguments it is given and how it must end. The cases use status 0
// for an answer and 2 for a usage error.
struct ArgumentCase {
  const char* what;
  std::vector<std::string> arguments;
  int status;
  // Matched as a prefix, so the help cases need to give just the first lines of a longer text.
  std::string shows;  // standard output; for an error, its start
  // Matched whole, unlike shows: an empty string requires that nothing came on standard error.
  std::string error;
};

class CommandLine : public testing::TestWithParam<ArgumentCase> {};

// With the default options standard input is a pipe that gets nothing here. A program that began a
// session instead of answering would wait for input, and the wait would time out with exited still
// false.
TEST_P(CommandLine, AnswersAndEndsWithoutASession) {
  const ArgumentCase& c = GetParam();
  // The program's path comes first because runShell executes argv[0] and passes the list on as it
  // is.
  std::vector<std::string> argv = {PAIRTABLE};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  PtySession session(argv);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, c.status);
  EXPECT_TRUE(session.output().starts_with(c.shows)) << visible(session.output());
  EXPECT_EQ(session.errorOutput(), c.error);
  // Standard output is a pipe here, so whatever the terminal shows was written or echoed there
  // directly; an answer must leave it untouched.
  EXPECT_EQ(session.terminalOutput(), "");
  EXPECT_TRUE(sameSettings(session.terminalSettings(), session.initialSettings()));
}

// An argument too many wins over an answer already asked for: "--version" then "now" must end with
// 2 and name 'now'. Only the first "--" ends the options; after it "--version", and a second "--",
// are unexpected words.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        ArgumentCase{"version", {"--version"}, 0, versionText, ""},
        ArgumentCase{
            "help", {"--help"}, 0, "usage: pairtable [-h | --help | --version]\n\nKeeps a table", ""},
        ArgumentCase{
            "short help", {"-h"}, 0, "usage: pairtable [-h | --help | --version]\n\nKeeps a table", ""},
        ArgumentCase{"unknown option", {"-x"}, 2, "", "pairtable: unexpected argument '-x'" + usageError},
        ArgumentCase{"a word", {"table"}, 2, "", "pairtable: unexpected argument 'table'" + usageError},
        ArgumentCase{"an unknown long option",
                     {"--verbose"},
                     2,
                     "",
                     "pairtable: unexpected argument '--verbose'" + usageError},
        ArgumentCase{
            "one too many", {"--version", "now"}, 2, "", "pairtable: unexpected argument 'now'" + usageError},
        ArgumentCase{"one too many after help",
                     {"--help", "extra"},
                     2,
                     "",
                     "pairtable: unexpected argument 'extra'" + usageError},
        ArgumentCase{
            "one too many after -h", {"-h", "-h"}, 2, "", "pairtable: unexpected argument '-h'" + usageError},
        ArgumentCase{
            "a long form of -h", {"-help"}, 2, "", "pairtable: unexpected argument '-help'" + usageError},
        ArgumentCase{"version then the end of options", {"--version", "--"}, 0, versionText, ""},
        ArgumentCase{"help then the end of options",
                     {"--help", "--"},
                     0,
                     "usage: pairtable [-h | --help | --version]\n\nKeeps a table",
                     ""},
        ArgumentCase{"an option after the end of options",
                     {"--", "--version"},
                     2,
                     "",
                     "pairtable: unexpected argument '--version'" + usageError},
        ArgumentCase{"a word after the end of options",
                     {"--", "table"},
                     2,
                     "",
                     "pairtable: unexpected argument 'table'" + usageError},
        ArgumentCase{"the end of options twice",
                     {"--", "--"},
                     2,
                     "",
                     "pairtable: unexpected argument '--'" + usageError},
        ArgumentCase{"a word after version and the end of options",
                     {"--version", "--", "now"},
                     2,
                     "",
                     "pairtable: unexpected argument 'now'" + usageError}),
    CaseName());

// The answer is the run's whole output: when it cannot be written, the run failed.
TEST(CommandLineAnswer, ThatCannotBeWrittenEndsWithStatusOne) {
  PtySession::Options options;
  // On Linux each write to this device fails with ENOSPC, whose message is the one expected below.
  // The file takes the place of the pipe, and runShell opens it without creating it.
  options.stdoutFile = "/dev/full";
  PtySession session({PAIRTABLE, "--version"}, options);
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  // Status 1 tells a failed write from a usage error, which ends with 2.
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(session.errorOutput(), "pairtable: cannot write standard output: No space left on device\n");
}

TEST(CommandLineHelp, NamesEveryKeyAndTheManual) {
  PtySession session({PAIRTABLE, "--help"});
  // Waiting for the end also collects the output, so the text searched below is complete.
  ASSERT_EQ(session.waitForEnd().code, 0);
  // The spaces around each key letter tie the match to the list of keys; a bare letter would be
  // found inside some word.
  for (const char* line : {"  s  Set", "  p  Print", "  g  Get", "  c  Copy", "  a  Add pair", "  e  Exit",
                           "standard input", "-h, --help", "man pairtable"}) {
    EXPECT_NE(session.output().find(line), std::string::npos) << line;
  }
}

// The help is read in a terminal of 80 columns: no line of it may be wider. (It is ASCII, so a
// byte is a column.)
TEST(CommandLineHelp, FitsEightyColumns) {
  PtySession session({PAIRTABLE, "--help"});
  ASSERT_EQ(session.waitForEnd().code, 0);
  // Standard output is a pipe, so no carriage return is added, and getline drops the newline: a
  // line's size is its width, and 80 passes where 81 fails.
  std::istringstream lines(session.output());
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80U) << line;
  }
}

// "--" alone ends the options before any: the session runs as it does with no arguments.
TEST(CommandLineEndOfOptions, AloneRunsTheSession) {
  PtySession session({PAIRTABLE, "--"});
  ASSERT_TRUE(reachFirstPrompt(session));
  // The first key chooses Exit, and the second is the key the program waits for after its
  // good-bye.
  session.sendKeys("eq");
  const PtySession::Ending end = session.waitForEnd();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(session.errorOutput(), "");
  EXPECT_TRUE(session.output().ends_with(texts::goodBye + texts::ending)) << visible(session.output());
}

TEST(CommandLineHelp, TheShortFormShowsTheSameText) {
  // Both programs run at the same time, each on a terminal and pipes of its own, so neither output
  // can mix with the other.
  PtySession longForm({PAIRTABLE, "--help"});
  PtySession shortForm({PAIRTABLE, "-h"});
  ASSERT_EQ(longForm.waitForEnd().code, 0);
  ASSERT_EQ(shortForm.waitForEnd().code, 0);
  // Compares the texts to the last byte, where the table of cases checks just how each begins.
  EXPECT_EQ(shortForm.output(), longForm.output());
}

}  // namespace
