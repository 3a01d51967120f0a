// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

// What the program uses of the console: one session for the whole run, its single keys, and the
// bracket of each line read. Everything the platform needs for it (termios and signals on POSIX,
// the console API on Windows) stays behind ConsoleSession::Platform, in console/posix/ and
// console/windows/.
//
// The program's words, and the usual terms for them:
//   key mode      raw (cbreak) mode: no line editing, no echo, each key passed on as typed; held
//                 from the start while standard input is the console, else from the first key
//   own settings  the terminal's settings as the session found them (canonical mode, as a rule);
//                 given back whichever way the process ends or stops
//   a continue    SIGCONT after a stop (Ctrl-Z, then fg or bg): in the foreground key mode comes
//                 back and the prompt, or the line being typed, is shown again
//   a line read   one read of standard input; while standard input is the console its lines are
//                 typed into the program's own line editor (console/input/line_editor.h), so
//                 that keys and lines are taken in exactly the order they were typed, a paste as
//                 typing
//   pending wrap  the cursor left on a row's last column after writing there, until the next
//                 character moves it to the next row
//
// The user's own settings stand: no echo with echo off, their own editing characters.
class ConsoleSession {
 public:
  // Opens the console and guards the ways the process can end. Without a console the session
  // still opens, and its key reads find the console closed.
  ConsoleSession() noexcept;
  // Flushes standard output, then gives the console its own settings back.
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
  ConsoleSession(ConsoleSession&&) = delete;
  ConsoleSession& operator=(ConsoleSession&&) = delete;

  // The session of the run, or nullptr.
  static ConsoleSession* current() noexcept;
  // Whether the console could be opened: without it there are no keys to read.
  [[nodiscard]] bool hasConsole() const noexcept;

  // The next key's code (console/input/key_codes.h), echoed or not; none when the console cannot
  // be read (there is none, it hung up, or it is at its end). Standard output is flushed first.
  std::optional<int> readKey(bool withEcho);

  // A line read from standard input begins, and ends: its first line follows prompt on the screen.
  void beginLineRead(const char* prompt) noexcept;
  void endLineRead() noexcept;

  // One line typed on the console, for standard input's buffer while standard input is the
  // console (console_line_buffer.h). At the end of input the text is empty and neither flag is
  // set; end of file typed after some text hands that text over without a line end.
  struct TypedLine {
    std::string_view text;
    bool endsWithLineEnd = false;
    bool endOfInput = false;
  };
  TypedLine readTypedLine();
  // Drops what is left of the line typed last, which end of file may have handed over without its
  // line end. False when standard input is not the console's.
  bool dropRestOfTypedLine() noexcept;

  // The platform's part, one for the run in static storage: its members are far larger than a
  // stack should carry (the line editor's buffers, the guarded signals' old actions).
  class Platform;

 private:
  Platform* platform;
};

// Single keys from the console itself, never from standard input, through the session of the
// run: each waits for the next key without waiting for Enter. With echo, the key's character is
// written to the console; keys with no printable character show nothing.
std::optional<int> readKeyWithEcho();
std::optional<int> readKeyWithoutEcho();

// Brackets one read of standard input (console/app/line_input.cpp): its first line follows
// prompt on the screen.
class ConsoleLineRead {
 public:
  explicit ConsoleLineRead(const char* prompt) noexcept;
  ~ConsoleLineRead();
  ConsoleLineRead(const ConsoleLineRead&) = delete;
  ConsoleLineRead& operator=(const ConsoleLineRead&) = delete;
  ConsoleLineRead(ConsoleLineRead&&) = delete;
  ConsoleLineRead& operator=(ConsoleLineRead&&) = delete;
};
