// SPDX-License-Identifier: MIT
// The program when storage cannot be had: a build of pairtable whose slot storage refuses the
// request it is told to, one scripted session for each request in turn. And the same session
// under valgrind's memcheck.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/memory_limit.h"
#include "support/menu_texts.h"

namespace {

using namespace texts;

// The session's requests for storage, in order: 1 the capacity's, which the working table takes,
// 2 the first Copy, 3 and 4 Add pair (twice the storage, else exactly one slot more), then the
// second Copy.
const std::string input = "2\na 1\nb 2\nc 3\n";

Step set(const std::string& shows = "") { return command("s", "oper vvoda" + shows); }
Step copy(const std::string& shows = copyPrompt) { return {"c", "\n" + shows}; }
Step listCopy(const std::string& listing) { return {"y", listing + prompt}; }
Step print(const std::string& listing) { return command("p", listing); }

struct FaultCase {
  const char* refused;  // which requests fail, as the environment names them
  std::string input;
  std::string start;
  std::vector<Step> steps;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << "refused: " << c.refused; }

class RefusedStorage : public testing::TestWithParam<FaultCase> {};

TEST_P(RefusedStorage, EachRequestGetsItsClearAnswerAndTheTablesStayWhole) {
  const FaultCase& c = GetParam();
  PtySession::Options options;
  options.environment.push_back(std::string("PAIRTABLE_FAIL_SLOT_REQUEST=") + c.refused);
  play({PAIRTABLE_FAILING_MEMORY}, {c.refused, c.input, c.start, c.steps}, options);
}

const std::string allThree = "\na = 1\n\nb = 2\n\nc = 3\n\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedStorage,
    testing::Values(
        FaultCase{"0", input, opening(),
                  then({set(), copy(), listCopy("a=1 \n"), command("a"), set(), set(), copy(),
                        listCopy("a=1 b=2 c=3 \n"), print(allThree.substr(1))})},
        // The capacity's storage: asked again, and the table has the storage the answer got.
        FaultCase{"1", "2\n" + input, opening(notEnoughMemory + capacityPrompt),
                  then({set(), copy(), listCopy("a=1 \n"), command("a"), set(), set(), copy(),
                        listCopy("a=1 b=2 c=3 \n"), print(allThree.substr(1))})},
        // The first Copy: no dialogue, and the answer key is taken as a command.
        FaultCase{"2", input, opening(),
                  then({set(), copy(notEnoughMemory + prompt), command("y", inputError), command("a"), set(),
                        set(), copy(), listCopy("a=1 b=2 c=3 \n"), print(allThree.substr(1))})},
        // Add pair settles for exactly one more slot.
        FaultCase{"3", input, opening(),
                  then({set(), copy(), listCopy("a=1 \n"), command("a"), set(), set(), copy(),
                        listCopy("a=1 b=2 c=3 \n"), print(allThree.substr(1))})},
        // Add pair gets nothing; the second Copy asks for nothing, the copy's storage
        // holding the table's capacity already.
        FaultCase{"3+", input, opening(),
                  then({set(), copy(), listCopy("a=1 \n"), command("a", notEnoughMemory), set(),
                        set(tableFull), copy(), listCopy("a=1 b=2 \n"), print("a = 1\n\nb = 2\n\n")})},
        // The second Copy: the first copy is kept.
        FaultCase{
            "4", input, opening(),
            then({set(), copy(), listCopy("a=1 \n"), command("a"), set(), set(),
                  copy(notEnoughMemory + prompt), command("y", inputError), print(allThree.substr(1))})}),
    [](const testing::TestParamInfo<FaultCase>& param) {
      const std::string refused = param.param.refused;
      if (refused == "0") {
        return std::string("refuse_none");
      }
      return "refuse_" + nameFromLabel(refused) + (refused.ends_with('+') ? "_and_later" : "");
    });

TEST(Valgrind, AFullSessionHasNoLeaksAndNoInvalidAccess) {
  if (builtWithAddressSanitizer()) {
    GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
  }
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) {  // NOLINT(cert-env33-c): a fixed command
    GTEST_SKIP() << "valgrind is not installed";
  }
  const Dialogue session{"memcheck", "2\na 1\nb 2\nc 3\nc 3\na\n1\n", opening(),
                         then({set(),
                               set(),
                               set(tableFull),
                               command("a"),
                               set(),
                               print(allThree.substr(1)),
                               {"g", "\n" + getPrompt},
                               {"n", "\nEnter name = Value = 1\n" + prompt},
                               {"g", "\n" + getPrompt},
                               {"v", "\nEnter value = Name = a\n" + prompt},
                               copy(),
                               listCopy("a=1 b=2 c=3 \n"),
                               command("x", inputError)})};
  // Quiet unless it finds something, and then the status tells too.
  play({"valgrind", "-q", "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=all",
        "--errors-for-leak-kinds=all", PAIRTABLE},
       session);
}

}  // namespace
