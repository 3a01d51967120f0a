// SPDX-License-Identifier: MIT
// The Windows console's key mode, worked out from whatever mode the console had.
#include "console/windows/console_modes.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/case_name.h"

namespace {

using namespace consoleMode;

// Flags the key reads neither need nor touch: insert, quick edit, extended flags.
constexpr std::uint32_t insertMode = 0x0020;
constexpr std::uint32_t quickEdit = 0x0040;
constexpr std::uint32_t extendedFlags = 0x0080;

struct ModeCase {
  const char* what;
  std::uint32_t own;
  std::uint32_t key;
};

class KeyMode : public testing::TestWithParam<ModeCase> {};

TEST_P(KeyMode, IsTheOwnModeWithoutLinesEchoOrSequencesWithWindowInput) {
  EXPECT_EQ(keyModeOf(GetParam().own), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyMode,
    testing::Values(
        ModeCase{"a console's usual mode",
                 processedInput | lineInput | echoInput | insertMode | quickEdit | extendedFlags,
                 processedInput | windowInput | insertMode | quickEdit | extendedFlags},
        ModeCase{"virtual-terminal input left on",
                 processedInput | lineInput | echoInput | virtualTerminalInput, processedInput | windowInput},
        ModeCase{"processed input off is put on", lineInput | echoInput, processedInput | windowInput},
        ModeCase{"window input already on", processedInput | windowInput, processedInput | windowInput},
        ModeCase{"nothing set", 0, processedInput | windowInput}),
    CaseName());

}  // namespace
