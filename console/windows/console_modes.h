// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The console input mode of key mode, worked out from the console's own: a pure function of it,
// with the flags numbered as the Windows headers number them, so that it is tested anywhere.
namespace consoleMode {

inline constexpr std::uint32_t processedInput = 0x0001;
inline constexpr std::uint32_t lineInput = 0x0002;
inline constexpr std::uint32_t echoInput = 0x0004;
inline constexpr std::uint32_t windowInput = 0x0008;
inline constexpr std::uint32_t virtualTerminalInput = 0x0200;

// No line editing and no echo: each key comes as its record as it is typed. Processed input stays
// on, so that Ctrl-C is the control event it always is, and not a key. Virtual-terminal input goes
// off (another program, or one that crashed, may have left it on): with it, keys come as escape
// sequences, and the records' virtual-key codes are what the keys are read by. Window input goes
// on: a change of the buffer's size comes as a record, and the line being typed follows it.
constexpr std::uint32_t keyModeOf(std::uint32_t own) {
  return (own | processedInput | windowInput) & ~(lineInput | echoInput | virtualTerminalInput);
}

}  // namespace consoleMode
