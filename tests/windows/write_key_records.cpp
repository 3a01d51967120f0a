// SPDX-License-Identifier: MIT
// Writes key records into the console's input with the wide call, as a keyboard, a paste or
// Alt+numeric keypad would put them there, for the program run after it in the same console.
// Each argument is one record, its numbers in hexadecimal:
//   d:VK:CHAR:STATE[:REPEAT]   a key-down (REPEAT 1 unless given)
//   u:VK:CHAR:STATE            a key-up
//   focus                      a focus event
//   menu                       a menu event
//   mouse                      a mouse event: the left button down at column 5 of row 3
//   size:COLUMNS:ROWS          a buffer-size event (hexadecimal too)
// STATE is dwControlKeyState (1 Right Alt, 2 Left Alt, 4 Right Ctrl, 8 Left Ctrl, 0x100 enhanced).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

bool parse(const wchar_t* text, INPUT_RECORD& record) {
  record = INPUT_RECORD{};
  if (std::wcscmp(text, L"focus") == 0) {
    record.EventType = FOCUS_EVENT;
    record.Event.FocusEvent.bSetFocus = TRUE;
    return true;
  }
  if (std::wcscmp(text, L"menu") == 0) {
    record.EventType = MENU_EVENT;
    record.Event.MenuEvent.dwCommandId = 0x100;
    return true;
  }
  if (std::wcscmp(text, L"mouse") == 0) {
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = COORD{5, 3};
    record.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
    return true;
  }
  unsigned columns = 0;
  unsigned rows = 0;
  if (std::swscanf(text, L"size:%x:%x", &columns, &rows) == 2) {
    record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    record.Event.WindowBufferSizeEvent.dwSize = COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    return true;
  }
  wchar_t kind = 0;
  unsigned vk = 0;
  unsigned character = 0;
  unsigned state = 0;
  unsigned repeat = 1;
  const int fields = std::swscanf(text, L"%lc:%x:%x:%x:%x", &kind, &vk, &character, &state, &repeat);
  if (fields < 4 || (kind != L'd' && kind != L'u')) {
    return false;
  }
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = kind == L'd' ? TRUE : FALSE;
  key.wRepeatCount = static_cast<WORD>(repeat);
  key.wVirtualKeyCode = static_cast<WORD>(vk);
  key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  key.uChar.UnicodeChar = static_cast<WCHAR>(character);
  key.dwControlKeyState = state;
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<INPUT_RECORD> records;
  for (int i = 1; i < argc; ++i) {
    INPUT_RECORD record{};
    if (!parse(argv[i], record)) {
      std::fwprintf(stderr, L"write_key_records: cannot read the record %ls\n", argv[i]);
      return 2;
    }
    records.push_back(record);
  }
  const HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  if (console == INVALID_HANDLE_VALUE ||
      WriteConsoleInputW(console, records.data(), static_cast<DWORD>(records.size()), &written) == 0 ||
      written != records.size()) {
    std::fwprintf(stderr, L"write_key_records: cannot write to the console\n");
    return 1;
  }
  return 0;
}
