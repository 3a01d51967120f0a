// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "console/never_destroyed.h"
#include "console/output/output.h"
#include "console/windows/console_modes.h"
#include "console/windows/windows_read_error.h"
#include "console/windows/windows_session.h"

static_assert(consoleMode::processedInput == ENABLE_PROCESSED_INPUT);
static_assert(consoleMode::lineInput == ENABLE_LINE_INPUT);
static_assert(consoleMode::echoInput == ENABLE_ECHO_INPUT);
static_assert(consoleMode::virtualTerminalInput == ENABLE_VIRTUAL_TERMINAL_INPUT);
static_assert(consoleMode::windowInput == ENABLE_WINDOW_INPUT);
static_assert(windowsRead::operationAborted == ERROR_OPERATION_ABORTED);

namespace {

// The control handler's way to the session.
std::atomic<ConsoleSession::Platform*> activeSession{nullptr};
std::atomic<ConsoleSession*> running{nullptr};

NeverDestroyed<ConsoleSession::Platform> storage;

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

ConsoleSession::ConsoleSession() noexcept : platform(storage.bringToLife(*this)) { running.store(this); }

ConsoleSession::~ConsoleSession() {
  running.store(nullptr);
  storage.end();
}

ConsoleSession* ConsoleSession::current() noexcept { return running.load(); }

bool ConsoleSession::hasConsole() const noexcept { return platform->hasConsole(); }

std::optional<int> ConsoleSession::readKey(bool withEcho) { return platform->readKey(withEcho); }

void ConsoleSession::beginLineRead(const char* prompt) noexcept { platform->beginLineRead(prompt); }

void ConsoleSession::endLineRead() noexcept { platform->endLineRead(); }

ConsoleSession::TypedLine ConsoleSession::readTypedLine() { return platform->readTypedLine(); }

bool ConsoleSession::dropRestOfTypedLine() noexcept { return platform->dropRestOfTypedLine(); }

ConsoleSession::Platform* ConsoleSession::Platform::current() noexcept { return activeSession.load(); }

// The console's own input and output, not standard input and output, which may be redirected.
ConsoleSession::Platform::Platform(ConsoleSession& owner) noexcept : lines(owner) {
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
  if (output != INVALID_HANDLE_VALUE) {
    echoWriter.useHandle(output);
  }
  DWORD standardMode = 0;
  inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &standardMode) != 0;
  outputIsConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &standardMode) != 0;
  endingEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  activeSession.store(this);
  static const bool restoredAtExit = std::atexit(restoreAtExit) == 0;
  static_cast<void>(restoredAtExit);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  // Each mode's flag is raised after the mode is set: a handler that came between finds it
  // lowered, and the check of ending after it gives the mode back.
  inKeyMode.store(SetConsoleMode(input, consoleMode::keyModeOf(ownMode)) != 0);
  useConsoleWidth();
  if (ending.load()) {
    restoreOwnMode();
    waitForTheEnd();
  }
  if (inputIsConsole) {
    cinOwnBuffer = std::cin.rdbuf(&lines);
  }
}

ConsoleSession::Platform::~Platform() {
  if (input == INVALID_HANDLE_VALUE) {
    return;
  }
  flushOutput();  // before the lock: output to the console takes it too
  if (cinOwnBuffer != nullptr) {
    std::cin.rdbuf(cinOwnBuffer);
  }
  SetConsoleCtrlHandler(onControlEvent, FALSE);
  if (ending.load()) {
    waitForTheEnd();
  }
  restoreOwnMode();
  activeSession.store(nullptr);
  CloseHandle(input);
  input = INVALID_HANDLE_VALUE;
  if (output != INVALID_HANDLE_VALUE) {
    echoWriter.useHandle(nullptr);
    CloseHandle(output);
    output = INVALID_HANDLE_VALUE;
  }
  if (endingEvent != nullptr) {
    CloseHandle(endingEvent);
    endingEvent = nullptr;
  }
}

void ConsoleSession::Platform::restoreOwnMode() noexcept {
  if (inKeyMode.exchange(false)) {
    SetConsoleMode(input, ownMode);
  }
  if (outputModeChanged.exchange(false)) {
    SetConsoleMode(output, ownOutputMode);
  }
}

// A line longer than its row is edited across rows, which moves the cursor up by the console's
// virtual-terminal sequences; a console without them edits a line at its end only. The editor's
// screen keeps a row's wrap pending once its last column is filled, as terminals do: the console
// does so where its line ends are not its own (the program's output ends its lines with CR LF).
void ConsoleSession::Platform::useConsoleWidth() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &ownOutputMode) == 0 ||
      GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return;
  }
  const DWORD wanted = ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  if ((ownOutputMode & wanted) != wanted) {
    if (SetConsoleMode(output, ownOutputMode | wanted) == 0) {
      return;
    }
    outputModeChanged.store(true);
  }
  editor.useWidth(screen.dwSize.X);
  widthFollowed = true;
}

// After the console's buffer has changed its size: the editor edits at the new width (a
// console that moves no cursor was never given one).
void ConsoleSession::Platform::followWidth() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!widthFollowed || GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return;
  }
  editor.useWidth(screen.dwSize.X, screen.srWindow.Bottom - screen.srWindow.Top + 1);
}

// The handler's default action ends the process: the main thread waits for it, doing nothing.
void ConsoleSession::Platform::waitForTheEnd() noexcept {
  for (;;) {
    Sleep(INFINITE);
  }
}

// Ctrl-C, Ctrl-Break, closing the window, logging off, shutting down: the console gets its own
// mode back, and the default handler then ends the process as it would have.
BOOL WINAPI ConsoleSession::Platform::onControlEvent(DWORD /*event*/) {
  Platform* const session = activeSession.load();
  if (session == nullptr) {
    return FALSE;
  }
  session->ending.store(true);
  session->restoreOwnMode();
  SetEvent(session->endingEvent);
  return FALSE;
}

// A run that ends by exit, as when the reader of standard output has gone, leaves the console
// with its own modes too.
void ConsoleSession::Platform::restoreAtExit() {
  Platform* const session = activeSession.load();
  if (session == nullptr) {
    return;
  }
  session->ending.store(true);
  session->restoreOwnMode();
}

void ConsoleSession::Platform::beginWrite() noexcept {
  if (ending.load()) {
    waitForTheEnd();
  }
}

void ConsoleSession::Platform::endWrite() noexcept {}

void ConsoleSession::Platform::beginLineRead(const char* prompt) noexcept { linePrompt = prompt; }

void ConsoleSession::Platform::endLineRead() noexcept { linePrompt = nullptr; }
