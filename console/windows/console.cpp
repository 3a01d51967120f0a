#include <windows.h>

#include <mutex>

#include "console.h"
#include "console_device.h"
#include "output.h"

namespace {

enum class Mode { own, key };

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
DWORD ownMode = 0;
DWORD keyMode = 0;

// The control handler runs on a thread of its own: the mode, and whether the process is ending,
// change only under this lock, so the two threads never see one without the other.
std::mutex modeLock;
Mode activeMode = Mode::own;
bool ending = false;

// Ctrl-C, Ctrl-Break, closing the window, logging off, shutting down: the console gets its own
// mode back, and the default handler then ends the process as it would have.
BOOL WINAPI onControlEvent(DWORD /*event*/) {
  const std::lock_guard<std::mutex> lock(modeLock);
  ending = true;
  if (activeMode == Mode::key) {
    SetConsoleMode(input, ownMode);
    activeMode = Mode::own;
  }
  return FALSE;
}

bool switchTo(Mode mode) {
  if (input == INVALID_HANDLE_VALUE) {
    return false;
  }
  const std::lock_guard<std::mutex> lock(modeLock);
  if (ending) {
    return false;
  }
  if (activeMode == mode) {
    return true;
  }
  flushOutput();
  if (SetConsoleMode(input, mode == Mode::key ? keyMode : ownMode) == 0) {
    return false;
  }
  activeMode = mode;
  return true;
}

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

HANDLE consoleInput() noexcept { return input; }
HANDLE consoleOutput() noexcept { return output; }

ConsoleSession::ConsoleSession() noexcept {
  // The console's own input and output, not standard input and output, which may be redirected.
  const HANDLE opened = openConsole(L"CONIN$");
  if (opened == INVALID_HANDLE_VALUE) {
    return;
  }
  if (GetConsoleMode(opened, &ownMode) == 0) {
    CloseHandle(opened);
    return;
  }
  input = opened;
  output = openConsole(L"CONOUT$");
  // Key mode: no line editing and no echo. Processed input stays on, so that Ctrl-C is the
  // control event it always is, and not a key.
  keyMode = ownMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  DWORD standardMode = 0;
  inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &standardMode) != 0;
  SetConsoleCtrlHandler(onControlEvent, TRUE);
}

ConsoleSession::~ConsoleSession() {
  if (input == INVALID_HANDLE_VALUE) {
    return;
  }
  switchTo(Mode::own);
  SetConsoleCtrlHandler(onControlEvent, FALSE);
  const std::lock_guard<std::mutex> lock(modeLock);
  CloseHandle(input);
  input = INVALID_HANDLE_VALUE;
  if (output != INVALID_HANDLE_VALUE) {
    CloseHandle(output);
    output = INVALID_HANDLE_VALUE;
  }
}

bool holdKeyMode() noexcept { return switchTo(Mode::key); }

ConsoleLineRead::ConsoleLineRead(const char* /*prompt*/) noexcept
    : switched(input != INVALID_HANDLE_VALUE && inputIsConsole) {
  if (switched) {
    switchTo(Mode::own);
  }
}

ConsoleLineRead::~ConsoleLineRead() {
  if (switched) {
    switchTo(Mode::key);
  }
}
