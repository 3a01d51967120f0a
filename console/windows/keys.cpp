// SPDX-License-Identifier: MIT
#include <windows.h>

#include "console/output/output.h"
#include "console/windows/windows_read_error.h"
#include "console/windows/windows_session.h"
#include "text/utf8.h"

namespace {

KeyEvent fromRecord(const KEY_EVENT_RECORD& record) {
  return {record.bKeyDown != 0, record.wRepeatCount, record.wVirtualKeyCode,
          static_cast<char16_t>(record.uChar.UnicodeChar), record.dwControlKeyState};
}

static_assert(controlKey::rightAlt == RIGHT_ALT_PRESSED && controlKey::leftAlt == LEFT_ALT_PRESSED &&
              controlKey::rightCtrl == RIGHT_CTRL_PRESSED && controlKey::leftCtrl == LEFT_CTRL_PRESSED &&
              controlKey::shift == SHIFT_PRESSED && controlKey::enhanced == ENHANCED_KEY);

}  // namespace

// One record per read, so that a session written into the console at once is taken as the same
// keys typed one by one; the decoder keeps what a record leaves over (a held key's further
// presses, the first half of a surrogate pair) for the next.
std::optional<int> ConsoleSession::Platform::nextKey(bool inLine) {
  while (pending.times == 0) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (ReadConsoleInputW(input, &record, 1, &read) == 0) {
      if (!windowsRead::wasCancelled(GetLastError())) {
        return std::nullopt;
      }
      // Cut short by Ctrl-C or Ctrl-Break: the handler, whose thread the console starts after
      // cancelling the read, is given a moment to begin ending the process.
      if (WaitForSingleObject(endingEvent, 1000) == WAIT_OBJECT_0) {
        waitForTheEnd();
      }
      continue;
    }
    if (read != 1) {
      continue;
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      followWidth();
      if (inLine) {
        showLineAgain();
      }
      continue;
    }
    if (record.EventType != KEY_EVENT) {
      continue;  // mouse, focus and menu events are no keys
    }
    const KeyEvent event = fromRecord(record.Event.KeyEvent);
    if (const auto press = inLine ? windowsEditing::lineKey(event) : std::nullopt) {
      pending = *press;
    } else if (const auto decoded = decoder.take(event)) {
      pending = *decoded;
    }
  }
  --pending.times;
  return pending.code;
}

// The line being typed, drawn again from the start of its row, at the console's new width.
void ConsoleSession::Platform::showLineAgain() {
  show("\r");
  show(editor.redraw());
}

// On the console's own output, through the one console writer; an echo the console refuses
// is given up, as the terminal's own echo would be.
void ConsoleSession::Platform::show(std::string_view utf8) { echoWriter.write(utf8); }

std::optional<int> ConsoleSession::Platform::readKey(bool withEcho) {
  flushOutput();  // the prompt is on the screen before the wait
  if (input == INVALID_HANDLE_VALUE || !inKeyMode) {
    return std::nullopt;
  }
  const std::optional<int> code = nextKey(false);
  if (code && withEcho && key::isPrintable(*code)) {
    const Utf8Bytes shown = encodeUtf8(static_cast<char32_t>(*code));
    show({shown.bytes.data(), shown.length});
  }
  return code;
}
