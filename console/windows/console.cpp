// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "console.h"
#include "key_mode.h"
#include "output.h"
#include "windows_read_error.h"

static_assert(consoleMode::processedInput == ENABLE_PROCESSED_INPUT);
static_assert(consoleMode::lineInput == ENABLE_LINE_INPUT);
static_assert(consoleMode::echoInput == ENABLE_ECHO_INPUT);
static_assert(consoleMode::virtualTerminalInput == ENABLE_VIRTUAL_TERMINAL_INPUT);
static_assert(windowsRead::operationAborted == ERROR_OPERATION_ABORTED);

namespace {

// The control handler's way to the session.
std::atomic<ConsoleSession*> activeSession{nullptr};

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

ConsoleSession* ConsoleSession::current() noexcept { return activeSession.load(); }

// The console's own input and output, not standard input and output, which may be redirected.
ConsoleSession::ConsoleSession() noexcept {
  // A redirected standard input is read as bytes: in text mode the C library would end it at the
  // first 0x1A, a byte that UTF-16 text holds in ordinary characters (U+4E1A is 1A 4E). A CR before
  // a line end is a blank to every read.
  if (_isatty(_fileno(stdin)) == 0) {
    _setmode(_fileno(stdin), _O_BINARY);
  }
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
  DWORD standardMode = 0;
  inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &standardMode) != 0;
  outputIsConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &standardMode) != 0;
  endingEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  activeSession.store(this);
  static const bool restoredAtExit = std::atexit(restoreAtExit) == 0;
  static_cast<void>(restoredAtExit);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  {
    const std::lock_guard<std::mutex> guard(lock);
    inKeyMode = SetConsoleMode(input, consoleMode::keyModeOf(ownMode)) != 0;
    useConsoleWidth();
  }
  if (inputIsConsole) {
    standardInput = std::cin.rdbuf(&lines);
  }
}

ConsoleSession::~ConsoleSession() {
  if (input == INVALID_HANDLE_VALUE) {
    return;
  }
  flushOutput();  // before the lock: output to the console takes it too
  if (standardInput != nullptr) {
    std::cin.rdbuf(standardInput);
  }
  SetConsoleCtrlHandler(onControlEvent, FALSE);
  {
    std::unique_lock<std::mutex> guard(lock);
    if (ending) {
      guard.unlock();
      waitForTheEnd();
    }
    restoreOwnMode();
  }
  activeSession.store(nullptr);
  CloseHandle(input);
  input = INVALID_HANDLE_VALUE;
  if (output != INVALID_HANDLE_VALUE) {
    CloseHandle(output);
    output = INVALID_HANDLE_VALUE;
  }
  if (endingEvent != nullptr) {
    CloseHandle(endingEvent);
    endingEvent = nullptr;
  }
}

void ConsoleSession::restoreOwnMode() noexcept {
  if (inKeyMode) {
    SetConsoleMode(input, ownMode);
    inKeyMode = false;
  }
  if (outputModeChanged) {
    SetConsoleMode(output, ownOutputMode);
    outputModeChanged = false;
  }
}

// A line longer than its row is edited across rows, which moves the cursor up by the console's
// virtual-terminal sequences; a console without them edits a line at its end only.
void ConsoleSession::useConsoleWidth() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &ownOutputMode) == 0 ||
      GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return;
  }
  if ((ownOutputMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
    if (SetConsoleMode(output, ownOutputMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
      return;
    }
    outputModeChanged = true;
  }
  editor.useWidth(screen.dwSize.X);
}

// The handler's default action ends the process: the main thread waits for it, doing nothing.
void ConsoleSession::waitForTheEnd() noexcept {
  for (;;) {
    Sleep(INFINITE);
  }
}

// Ctrl-C, Ctrl-Break, closing the window, logging off, shutting down: the console gets its own
// mode back, and the default handler then ends the process as it would have.
BOOL WINAPI ConsoleSession::onControlEvent(DWORD /*event*/) {
  ConsoleSession* const session = activeSession.load();
  if (session == nullptr) {
    return FALSE;
  }
  const std::lock_guard<std::mutex> guard(session->lock);
  session->ending = true;
  session->restoreOwnMode();
  SetEvent(session->endingEvent);
  return FALSE;
}

// A run that ends by exit, as when the reader of standard output has gone, leaves the console
// with its own mode too. Held by another thread, the lock may never come free (a thread ended in
// the middle of a write): whoever holds it is ending the process, and restores the mode itself.
void ConsoleSession::restoreAtExit() {
  ConsoleSession* const session = activeSession.load();
  if (session == nullptr) {
    return;
  }
  const std::unique_lock<std::mutex> guard(session->lock, std::try_to_lock);
  if (!guard.owns_lock()) {
    return;
  }
  session->restoreOwnMode();
  session->ending = true;
}

void ConsoleSession::beginWrite() noexcept {
  lock.lock();
  if (ending) {
    lock.unlock();
    waitForTheEnd();
  }
}

void ConsoleSession::endWrite() noexcept { lock.unlock(); }

void ConsoleSession::beginLineRead(const char* prompt) noexcept { linePrompt = prompt; }

void ConsoleSession::endLineRead() noexcept { linePrompt = nullptr; }
