// SPDX-License-Identifier: MIT
#include <windows.h>

#include <array>
#include <cstdint>

#include "console.h"
#include "console_device.h"
#include "keys.h"
#include "output.h"
#include "windows_key_decoder.h"

namespace {

// Survive between reads: a held key's further presses, and half a character.
KeyEventDecoder decoder;
KeyPress pending{0, 0};

KeyEvent fromRecord(const KEY_EVENT_RECORD& record) {
  const DWORD state = record.dwControlKeyState;
  const bool altHeld = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrlHeld = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  KeyEvent event;
  event.keyDown = record.bKeyDown != 0;
  event.repeatCount = record.wRepeatCount;
  event.virtualKey = record.wVirtualKeyCode;
  event.character = static_cast<char16_t>(record.uChar.UnicodeChar);
  event.alt = altHeld && !ctrlHeld;
  event.ctrl = ctrlHeld && !altHeld;
  event.enhanced = (state & ENHANCED_KEY) != 0;
  return event;
}

int nextKey(HANDLE console) {
  while (pending.times == 0) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (ReadConsoleInputW(console, &record, 1, &read) == 0) {
      return key::closed;
    }
    if (read != 1 || record.EventType != KEY_EVENT) {
      continue;  // mouse, focus, menu and window events are no keys
    }
    if (const auto press = decoder.take(fromRecord(record.Event.KeyEvent))) {
      pending = *press;
    }
  }
  --pending.times;
  return pending.code;
}

// The key's character on the console, as UTF-16: one unit, or a surrogate pair.
void echo(int code) {
  const HANDLE console = consoleOutput();
  if (!key::isPrintable(code) || console == INVALID_HANDLE_VALUE) {
    return;
  }
  const auto point = static_cast<std::uint32_t>(code);
  std::array<wchar_t, 2> units{};
  DWORD length = 1;
  if (point < 0x10000) {
    units[0] = static_cast<wchar_t>(point);
  } else {
    units[0] = static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10U));
    units[1] = static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FFU));
    length = 2;
  }
  const ConsoleWrite writing;
  DWORD written = 0;
  WriteConsoleW(console, units.data(), length, &written, nullptr);
}

int readKey(bool withEcho) {
  flushOutput();  // the prompt is on the screen before the wait
  if (!holdKeyMode()) {
    return key::closed;
  }
  const int code = nextKey(consoleInput());
  if (withEcho) {
    echo(code);
  }
  return code;
}

}  // namespace

int readKeyWithEcho() { return readKey(true); }

int readKeyWithoutEcho() { return readKey(false); }
