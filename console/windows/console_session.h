// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <array>
#include <mutex>
#include <streambuf>
#include <string_view>

#include "console_line_buffer.h"
#include "line_editor.h"
#include "windows_key_decoder.h"
#include "windows_line_editing.h"

// The console session of the run, on the Windows console: the console's own input and output
// (whatever standard input and output are), its modes, the key records read from it, the line
// editor, and the lock that the control handler shares with the main thread. Only one is active
// at a time; the control handler and the key reads reach it through current().
//
// Key mode is set when the session opens and held until it ends; the control handler, and an
// exit from anywhere, give the console its own mode back.
class ConsoleSession {
 public:
  // Opens the console and guards the ways the process can end. Without a console, key reads
  // report key::closed.
  ConsoleSession() noexcept;
  // Flushes standard output, then gives the console its own mode back.
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ConsoleSession(ConsoleSession&&) = delete;
  ConsoleSession& operator=(ConsoleSession&&) = delete;

  // The session of the run, or nullptr.
  static ConsoleSession* current() noexcept;

  // The next key, echoed or not; key::closed when the console cannot be read.
  int readKey(bool withEcho);

  // A line read from standard input begins, and ends: its first line follows prompt on the screen.
  void beginLineRead(const char* prompt) noexcept;
  void endLineRead() noexcept;

  // Bracket every write of the main thread to the console: once the control handler has begun
  // ending the process, the main thread writes nothing more and waits for the end.
  void beginWrite() noexcept;
  void endWrite() noexcept;

 private:
  friend class ConsoleLineBuffer;

  static BOOL WINAPI onControlEvent(DWORD event);
  static void restoreAtExit();
  [[noreturn]] static void waitForTheEnd() noexcept;
  void restoreOwnMode() noexcept;  // with the lock held
  void useConsoleWidth() noexcept;

  // Keys and lines (keys.cpp, console_lines.cpp).
  int nextKey(bool inLine);
  LineEditor::Outcome readLine();
  [[nodiscard]] std::string_view typedLine() const { return lineKeys.line(); }
  void show(std::string_view utf8);

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  DWORD ownMode = 0;
  DWORD ownOutputMode = 0;
  bool outputModeChanged = false;  // virtual-terminal output switched on for the line editor

  // The handler runs on a thread of its own: the mode, whether the process is ending, and the
  // main thread's writes to the console all happen under this lock.
  std::mutex lock;
  bool inKeyMode = false;
  bool ending = false;
  HANDLE endingEvent = nullptr;  // set once the handler has begun ending the process

  KeyEventDecoder decoder;  // survives between reads: a held key's presses, half a character
  KeyPress pending{0, 0};
  LineEditor editor;
  WindowsLineEditing lineKeys{editor};
  const char* linePrompt = nullptr;
  ConsoleLineBuffer lines{*this};
  std::streambuf* standardInput = nullptr;  // std::cin's own buffer, while ours is set on it
};
