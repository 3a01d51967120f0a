// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string_view>

#include "console/console_line_buffer.h"
#include "console/console_session.h"
#include "console/input/key_decoder.h"
#include "console/input/line_editor.h"

// The console session's part on a POSIX terminal: the controlling terminal and its settings
// (terminal_mode.cpp), the guard of the signals that would end or stop the process
// (signal_guard.cpp), and the reading of keys (keys.cpp) and lines (console_lines.cpp). Only one
// is active at a time; the signal handlers reach it through active.
class ConsoleSession::Platform {
 public:
  // Opens the console and guards the ways the process can end. While standard input is the
  // console, key mode is entered here and lines are read by the program itself.
  explicit Platform(ConsoleSession& owner) noexcept;
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  Platform(Platform&&) = delete;
  Platform& operator=(Platform&&) = delete;

  std::optional<int> readKey(bool withEcho);
  void beginLineRead(const char* prompt) noexcept;
  void endLineRead() noexcept;
  TypedLine readTypedLine();
  bool dropRestOfTypedLine() noexcept;

 private:
  // The handlers' way to the session. Lock-free, so a handler may read it.
  static std::atomic<Platform*> active;
  enum Mode : std::sig_atomic_t { ownMode, keyMode };

  // The terminal's mode (terminal_mode.cpp).
  bool enterKeyMode() noexcept;
  bool switchTo(Mode mode) noexcept;
  bool applySettings(Mode mode) const noexcept;
  [[nodiscard]] bool inForeground() const noexcept;
  [[nodiscard]] bool inBackground() const noexcept;
  void measureWidth() noexcept;
  static void restoreAtExit();

  // The guard (signal_guard.cpp).
  void guardSignals() noexcept;
  void guard(int signal) noexcept;
  void installHandler(int signal) const noexcept;
  void followResizes() noexcept;
  void restoreSignals() noexcept;
  static void onSignal(int signal);
  static void onResize(int signal);

  // Keys (keys.cpp) and lines (console_lines.cpp).
  enum class Wait : std::uint8_t { byte, quiet, interrupted, continued, closed };
  // What the console gives next: a key, or in its place word that the process was continued in
  // the foreground (the reader shows its prompt, or its line, again), or that it is closed.
  struct Next {
    enum class Kind : std::uint8_t { key, continued, closed };
    Kind kind = Kind::closed;
    int code = 0;
  };
  Wait waitForByte(bool briefly);
  Next nextKey();
  void showPromptAgain();
  void showTypedLineAgain();
  LineEditor::Outcome readLine();
  void startLine();
  void echo(std::string_view bytes);
  void flushEcho();
  void noteOnRow(std::string_view shown);
  void write(const char* text, std::size_t length) const noexcept;

  int console = -1;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  bool readsWithoutBlocking = false;  // the console's reads return at once when it has no byte
  bool echoing = true;                // the user's settings show what is typed
  bool dumbTerminal = false;          // TERM=dumb: no width, only end-of-line editing
  bool utf8Terminal = true;           // IUTF8: the terminal shows no byte as Latin-1
  termios ownSettings{};              // the terminal's, as the session found them
  termios keySettings{};
  // The mode the program wants, and the settings the terminal has: after a continue in the
  // background the two differ until the process is in the foreground again. Read by the
  // handlers: changed only with the guarded signals blocked.
  volatile std::sig_atomic_t activeMode = ownMode;
  volatile std::sig_atomic_t appliedMode = ownMode;
  // Set by a handler once the process goes on after a stop; the wait then shows the prompt and
  // the line being typed again, once.
  volatile std::sig_atomic_t continued = 0;
  volatile std::sig_atomic_t resized = 0;  // by the resize handler: the width is asked again
  // The guarded signals, each with the action it had before the session.
  struct Guard {
    int signal = 0;
    struct sigaction previous {};
  };
  static constexpr std::size_t mostGuarded = 128;  // the named ones and every real-time one
  std::array<Guard, mostGuarded> guards{};
  std::size_t guardCount = 0;
  sigset_t guardedSet{};
  struct sigaction previousResize {};
  bool followingResizes = false;

  KeyDecoder decoder;  // survives between reads: a byte that broke off one key may begin the next
  LineEditor editor;
  const char* linePrompt = nullptr;  // while a read's first line is typed; shown with it again
  // End of file ended the last line after some text, and the same read goes on: the next line
  // starts where that text ends on the screen, not at a prompt.
  bool lineGoesOn = false;
  // The echo of keys already waiting, written together once the console has no more.
  std::array<char, 4096> pendingEcho{};
  std::size_t pendingEchoLength = 0;
  // What the console's row shows of our own echo since its last line end, where standard output
  // is elsewhere: the column a line read starts at.
  int echoColumn = 0;
  ConsoleLineBuffer lines;
  std::streambuf* cinOwnBuffer = nullptr;  // std::cin's own buffer, while ours is set on it
};
