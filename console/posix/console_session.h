// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <streambuf>

#include "key_decoder.h"
#include "line_editor.h"

class ConsoleSession;

// Standard input while it is the console: each line the user types, edited by the program.
class ConsoleLineBuffer : public std::streambuf {
 public:
  explicit ConsoleLineBuffer(ConsoleSession& owner) noexcept : session(owner) {}

 protected:
  int_type underflow() override;

 private:
  ConsoleSession& session;
  std::array<char, LineEditor::room + 1> line{};  // and its line end
};

// The console session of the run, on a POSIX terminal: the controlling terminal, its settings,
// the guard of the signals that would end or stop the process, and the reading of keys and lines.
// Only one is active at a time; the signal handlers and the key reads reach it through current().
class ConsoleSession {
 public:
  // Opens the console and guards the ways the process can end. While standard input is the
  // console, key mode is entered here and lines are read by the program itself.
  ConsoleSession() noexcept;
  // Flushes standard output, then gives the console its own settings back.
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

 private:
  friend class ConsoleLineBuffer;
  enum Mode : std::sig_atomic_t { ownMode, keyMode };

  bool holdKeyMode() noexcept;
  bool switchTo(Mode mode) noexcept;
  bool applySettings(Mode mode) const noexcept;
  void guardSignals() noexcept;
  void guard(int signal) noexcept;
  static void restoreAtExit();
  void installHandler(int signal) const noexcept;
  static void onSignal(int signal);

  // Keys (keys.cpp) and lines (console_lines.cpp).
  enum class Wait : std::uint8_t { byte, quiet, closed };
  Wait waitForByte(bool briefly);
  int nextKey();
  LineEditor::Outcome readLine();
  void showLineAgain();
  void write(const char* text, std::size_t length) const noexcept;

  int console = -1;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  termios ownSettings{};
  termios keySettings{};
  // Read by the handlers: changed only with every guarded signal blocked.
  volatile std::sig_atomic_t activeMode = ownMode;
  // Set by the stop handler once the process goes on; the line being typed is then shown again.
  volatile std::sig_atomic_t continued = 0;
  // The guarded signals, each with the action it had before the session.
  struct Guard {
    int signal = 0;
    struct sigaction previous {};
  };
  static constexpr std::size_t mostGuarded = 128;  // the named ones and every real-time one
  std::array<Guard, mostGuarded> guards{};
  std::size_t guardCount = 0;
  sigset_t guardedSet{};

  KeyDecoder decoder;  // survives between reads: a byte that broke off one key may begin the next
  LineEditor editor;
  bool typingLine = false;
  const char* linePrompt = nullptr;  // while a read's first line is typed; shown with it again
  ConsoleLineBuffer lines{*this};
  std::streambuf* standardInput = nullptr;  // std::cin's own buffer, while ours is set on it
};

// Brackets one read of standard input: its first line follows prompt on the screen.
class ConsoleLineRead {
 public:
  explicit ConsoleLineRead(const char* prompt) noexcept;
  ~ConsoleLineRead();
  ConsoleLineRead(const ConsoleLineRead&) = delete;
  ConsoleLineRead& operator=(const ConsoleLineRead&) = delete;
  ConsoleLineRead(ConsoleLineRead&&) = delete;
  ConsoleLineRead& operator=(ConsoleLineRead&&) = delete;
};
