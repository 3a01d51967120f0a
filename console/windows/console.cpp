// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "console.h"
#include "console_device.h"
#include "key_mode.h"
#include "output.h"

static_assert(consoleMode::processedInput == ENABLE_PROCESSED_INPUT);
static_assert(consoleMode::lineInput == ENABLE_LINE_INPUT);
static_assert(consoleMode::echoInput == ENABLE_ECHO_INPUT);
static_assert(consoleMode::virtualTerminalInput == ENABLE_VIRTUAL_TERMINAL_INPUT);

namespace {

enum class Mode { own, key };

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
DWORD ownMode = 0;
DWORD keyMode = 0;

// The control handler runs on a thread of its own: the mode, whether the process is ending, and
// the main thread's writes to the console all happen under this lock, so the two threads never
// see one without the other.
std::mutex modeLock;
Mode activeMode = Mode::own;
bool ending = false;
HANDLE endingEvent = nullptr;  // set once the handler has begun ending the process

// The handler's default action ends the process: the main thread waits for it, doing nothing.
[[noreturn]] void waitForTheEnd() noexcept {
  for (;;) {
    Sleep(INFINITE);
  }
}

// Ctrl-C, Ctrl-Break, closing the window, logging off, shutting down: the console gets its own
// mode back, and the default handler then ends the process as it would have.
BOOL WINAPI onControlEvent(DWORD /*event*/) {
  const std::lock_guard<std::mutex> lock(modeLock);
  ending = true;
  if (activeMode == Mode::key) {
    SetConsoleMode(input, ownMode);
    activeMode = Mode::own;
  }
  if (endingEvent != nullptr) {
    SetEvent(endingEvent);
  }
  return FALSE;
}

bool switchTo(Mode mode) {
  if (input == INVALID_HANDLE_VALUE) {
    return false;
  }
  flushOutput();  // before the lock: putting output on the console takes it too
  std::unique_lock<std::mutex> lock(modeLock);
  if (ending) {
    lock.unlock();
    waitForTheEnd();
  }
  if (activeMode == mode) {
    return true;
  }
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

ConsoleWrite::ConsoleWrite() noexcept {
  modeLock.lock();
  if (ending) {
    modeLock.unlock();
    waitForTheEnd();
  }
}

ConsoleWrite::~ConsoleWrite() { modeLock.unlock(); }

void awaitControlEvent() noexcept {
  // The console cancels the read before the handler's thread runs: give it a moment to begin.
  if (endingEvent != nullptr && WaitForSingleObject(endingEvent, 1000) == WAIT_OBJECT_0) {
    waitForTheEnd();
  }
}

namespace {

// A run that ends by exit, as when the reader of standard output has gone, leaves the console
// with its own mode too.
void restoreAtExit() {
  const std::lock_guard<std::mutex> lock(modeLock);
  if (!ending && activeMode == Mode::key) {
    SetConsoleMode(input, ownMode);
    activeMode = Mode::own;
  }
  ending = true;
}

}  // namespace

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
  keyMode = consoleMode::keyModeOf(ownMode);
  DWORD standardMode = 0;
  inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &standardMode) != 0;
  endingEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static const bool restoredAtExit = std::atexit(restoreAtExit) == 0;
  static_cast<void>(restoredAtExit);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  if (inputIsConsole) {
    readConsoleLines();
  }
}

ConsoleSession::~ConsoleSession() {
  if (input != INVALID_HANDLE_VALUE) {
    switchTo(Mode::own);
  }
  stopReadingConsoleLines();
  if (input == INVALID_HANDLE_VALUE) {
    return;
  }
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
