// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <streambuf>

#include "console/console_line_buffer.h"
#include "console/console_session.h"
#include "console/posix/key_reader.h"
#include "console/posix/line_reader.h"
#include "console/posix/signal_guard.h"
#include "console/posix/terminal_mode.h"

// The console session's part on a POSIX terminal, each job a member of its own: the controlling
// terminal and its mode (terminal_mode.h), the guard of the signals that would end or stop the
// process (signal_guard.h), the key reads (key_reader.h) and the line reads (line_reader.h).
class ConsoleSession::Platform {
 public:
  // Opens the terminal and guards the ways the process can end. While standard input is the
  // terminal, key mode is entered here and lines are read by the program itself.
  explicit Platform(ConsoleSession& owner) noexcept;
  // Gives the terminal its own settings and the signals their actions back.
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  Platform(Platform&&) = delete;
  Platform& operator=(Platform&&) = delete;

  std::optional<int> readKey(bool withEcho);
  void beginLineRead(const char* prompt) noexcept { lines.beginRead(prompt); }
  void endLineRead() noexcept { lines.endRead(); }
  TypedLine readTypedLine();
  bool dropRestOfTypedLine() noexcept;
  [[nodiscard]] bool hasConsole() const noexcept { return mode.isOpen(); }

 private:
  void showPromptAgain();

  TerminalMode mode;
  SignalGuard guard{mode};
  KeyReader keys{mode, guard};
  LineReader lines{mode, keys};
  bool echoing = true;                     // the user's settings show what is typed
  bool outputIsConsole = false;            // standard output shows on the terminal too
  bool utf8Terminal = true;                // IUTF8: the terminal shows no byte as Latin-1
  ConsoleLineBuffer typedInput;            // standard input while it is the terminal
  std::streambuf* cinOwnBuffer = nullptr;  // std::cin's own buffer, while ours is set on it
};
