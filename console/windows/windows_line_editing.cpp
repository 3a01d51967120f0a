// SPDX-License-Identifier: MIT
#include "console/windows/windows_line_editing.h"

// Turns a Ctrl-Backspace key-down into word erases, one per repeat; with Alt also held it does not
// match.
std::optional<KeyPress> windowsEditing::lineKey(const KeyEvent& event) {
  if (event.keyDown && modifiersOf(event).ctrl && event.virtualKey == virtualKey::back &&
      event.repeatCount > 0) {
    return KeyPress{wordErase, event.repeatCount};
  }
  return std::nullopt;
}
