// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <optional>
#include <streambuf>
#include <string_view>

#include "console/console_line_buffer.h"
#include "console/console_session.h"
#include "console/input/line_editor.h"
#include "console/windows/console_writer.h"
#include "console/windows/windows_key_decoder.h"
#include "console/windows/windows_line_editing.h"

// The console session's part on the Windows console: the console's own input and output
// (whatever standard input and output are), its modes, the key records read from it, the line
// editor, and the flags that the control handler shares with the main thread. Only one is
// active at a time; the control handler reaches it through current().
//
// Key mode is set when the session opens and held until it ends; the control handler, and an
// exit from anywhere, give the console its own mode back.
class ConsoleSession::Platform {
 public:
  // Opens the console and guards the ways the process can end. Without a console, key reads
  // find it closed.
  explicit Platform(ConsoleSession& owner) noexcept;
  // Flushes standard output, then gives the console its own mode back.
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  Platform(Platform&&) = delete;
  Platform& operator=(Platform&&) = delete;

  // The session of the run's part, or nullptr.
  static Platform* current() noexcept;

  std::optional<int> readKey(bool withEcho);
  void beginLineRead(const char* prompt) noexcept;
  void endLineRead() noexcept;
  TypedLine readTypedLine();
  bool dropRestOfTypedLine() noexcept;
  [[nodiscard]] bool hasConsole() const noexcept { return input != INVALID_HANDLE_VALUE; }

  // Bracket every write of the main thread to the console: once the control handler has begun
  // ending the process, the main thread writes nothing more and waits for the end. The handler
  // itself never waits for a write: one that blocks (the console holds its output while text is
  // selected) would hold up the end of the run.
  void beginWrite() noexcept;
  void endWrite() noexcept;

 private:
  static BOOL WINAPI onControlEvent(DWORD event);
  static void restoreAtExit();
  [[noreturn]] static void waitForTheEnd() noexcept;
  void restoreOwnMode() noexcept;  // from either thread, once each
  void useConsoleWidth() noexcept;
  void followWidth() noexcept;

  // Keys and lines (keys.cpp, console_lines.cpp).
  // The next key's code, or none when the console cannot be read.
  std::optional<int> nextKey(bool inLine);
  void showLineAgain();
  LineEditor::Outcome readLine();
  void show(std::string_view utf8);

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  DWORD ownMode = 0;
  DWORD ownOutputMode = 0;
  // The handler runs on a thread of its own and takes no lock: whichever thread first clears a
  // flag gives that mode back.
  std::atomic<bool> outputModeChanged{false};  // virtual-terminal output switched on for the editor
  std::atomic<bool> inKeyMode{false};
  bool widthFollowed = false;  // the editor edits across rows, at the console's width
  std::atomic<bool> ending{false};
  HANDLE endingEvent = nullptr;  // set once the handler has begun ending the process

  KeyEventDecoder decoder;  // survives between reads: a held key's presses, half a character
  KeyPress pending{0, 0};
  LineEditor editor;
  WindowsLineEditing lineKeys{editor};
  ConsoleWriter echoWriter;  // on output, once it is open
  const char* linePrompt = nullptr;
  ConsoleLineBuffer lines;
  std::streambuf* cinOwnBuffer = nullptr;  // std::cin's own buffer, while ours is set on it
};
