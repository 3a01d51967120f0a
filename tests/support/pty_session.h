// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_settings.h"
#include "visible.h"

// Runs a program with a fresh pseudo-terminal as its controlling terminal, the way a person runs
// it from a shell: keys are written to the terminal, lines to standard input, and what the
// program writes is collected for byte-for-byte comparison.
class PtySession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds defaultTimeout{10'000};
  // A wait's timeout stretched by how busy the machine is (the load per processor, when above
  // one): a program that gets no processor for seconds is no faulty program. A wait ends at its
  // event, so the stretch costs nothing when the program keeps up.
  static std::chrono::milliseconds scaledForLoad(std::chrono::milliseconds timeout);

  struct Options {
    bool stdinFromTerminal = false;  // otherwise a pipe, written with sendInput
    // Standard input on a second pseudo-terminal, not the controlling one, in its own line mode;
    // written with sendInput.
    bool stdinFromOtherTerminal = false;
    bool stdoutToTerminal = false;  // otherwise a pipe, read as output()
    bool withControllingTerminal = true;
    std::string stdoutFile;           // a file to write standard output to, in place of the pipe
    std::vector<int> ignoredSignals;  // the program starts with these ignored, as under nohup
    std::optional<rlim_t> addressSpaceLimit;
    std::optional<rlim_t> stackLimit;      // the main thread's stack, in bytes
    std::vector<std::string> environment;  // NAME=value settings added to the program's own
    // The terminal's settings before the program starts, as stty would change them; by default
    // those of a terminal under a UTF-8 locale (IUTF8 on).
    std::function<void(termios&)> terminal = [](termios& settings) { settings.c_iflag |= IUTF8; };
    // Whole lines typed on the terminal before the program starts, and so waiting in the
    // terminal's own line mode when it does.
    std::string typedBeforeStart;
    // The terminal's size.
    unsigned short columns = 80;
    unsigned short rows = 24;
  };

  // How the program ended.
  struct Ending {
    bool exited = false;  // ended by exit, with code; otherwise by signal, or not at all
    int code = -1;
    int signal = 0;
  };

  explicit PtySession(std::vector<std::string> argv, Options chosen);
  explicit PtySession(std::vector<std::string> argv) : PtySession(std::move(argv), Options{}) {}
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  PtySession(PtySession&&) = delete;
  PtySession& operator=(PtySession&&) = delete;

  // Keys as a person types them, written to the terminal. A signal key typed while the terminal
  // does not echo may still be echoed by it (see dropSignalKeyEcho); that echo is left out of what
  // the terminal shows.
  void sendKeys(std::string_view bytes);
  // Types the keys, then waits until the program has read every byte of them (Linux only, from
  // the count of bytes it has read): the terminal's queue is empty again, so a signal key typed
  // next cannot flush them, and a key typed next is a key of its own.
  testing::AssertionResult sendKeysAndWaitUntilRead(std::string_view bytes,
                                                    std::chrono::milliseconds timeout = defaultTimeout);
  // Text for standard input: the pipe, or the terminal when standard input is the terminal.
  void sendInput(std::string_view text) const;
  // Ends standard input (the pipe's writing end is closed).
  void closeInput();
  // Closes the reading end of standard output's pipe, as when the reader of a pipeline ends.
  void closeOutput();
  // Stops the terminal's output, as a terminal that takes no more for a while (XOFF) does, or
  // lets it go on: meanwhile the program's writes to the terminal find it full.
  void holdTerminalOutput(bool held) const;
  void sendSignal(int signal) const;
  // The terminal's window takes a new size, and the terminal tells its foreground process group
  // by SIGWINCH, once.
  void resize(unsigned short columns, unsigned short rows) const;
  // Closes the terminal's other side, as when a terminal window is closed.
  void hangUp();
  // Once the program has ended: the bytes typed on the terminal that it left unread, which the
  // shell would read next. Takes them, and leaves the terminal out of its line mode.
  [[nodiscard]] std::string takeUnreadInput() const;

  // Waits until standard output has grown to expected's length, then compares the two. Fails,
  // saying what it waited for and what came, when they differ or nothing more comes in time.
  testing::AssertionResult waitForOutput(std::string_view expected,
                                         std::chrono::milliseconds timeout = defaultTimeout);
  // The same for what the program wrote to the terminal, which comes by a way of its own: output
  // that has arrived says nothing of the echo of the key before it.
  testing::AssertionResult waitForTerminalOutput(std::string_view expected,
                                                 std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until standard output is one of the candidates; gives its index, or none when it
  // became none of them in time.
  std::optional<std::size_t> waitForOneOf(const std::vector<std::string>& candidates,
                                          std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until standard output holds text anywhere.
  testing::AssertionResult waitForOutputContaining(std::string_view text,
                                                   std::chrono::milliseconds timeout = defaultTimeout);
  // Waits for the program to end; what it wrote until then is collected too.
  Ending waitForEnd(std::chrono::milliseconds timeout = defaultTimeout);
  // True when the program is still running after the given time.
  bool staysRunningFor(std::chrono::milliseconds time);
  // Waits until the terminal's settings are (or, with false, are no longer) those it had before
  // the program started.
  bool waitForSettings(bool asBefore, std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until the terminal is in the program's key mode, as it is once the program reads keys.
  testing::AssertionResult waitForKeyMode(std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until the program is stopped (by Ctrl-Z or a stop signal).
  bool waitForStop(std::chrono::milliseconds timeout = defaultTimeout);
  // Raises the signal, by typing the key given or else by sending it, and checks that the
  // program dies of it with the terminal's settings as they were before it started.
  testing::AssertionResult diesOf(int signal, std::string_view typed = "");
  // Types Ctrl-Z while the program waits for a key, checks that the program stops and the
  // terminal gets its own settings back meanwhile, then continues it and checks that key mode
  // returns.
  testing::AssertionResult suspendAndContinueAtAKey();

  [[nodiscard]] const std::string& output() const { return stdoutText; }
  [[nodiscard]] const std::string& terminalOutput() const { return terminalText; }
  [[nodiscard]] const std::string& errorOutput() const { return stderrText; }
  // The terminal's settings right now, as the program or its end left them.
  [[nodiscard]] termios terminalSettings() const;
  // The settings the terminal had before the program started.
  [[nodiscard]] const termios& initialSettings() const { return initial; }
  // The program's pid.
  [[nodiscard]] pid_t pid() const { return job; }
  // The signals the program holds back right now, as the kernel reports them (Linux only); none
  // if it cannot tell.
  [[nodiscard]] std::optional<sigset_t> blockedSignals() const;

 private:
  // Moves whatever has arrived into the buffers, waiting at most until deadline for something.
  void collect(Clock::time_point deadline);
  // The terminal sends a signal key's signal before it looks at ECHO, and lets the settings
  // change in between: a program that gives the terminal back its own settings at once (as for a
  // stop) can have a key echoed that was typed while nothing was echoed. That echo is the
  // terminal's, and comes right where the key was typed, if at all.
  void dropSignalKeyEcho(std::string& shown);
  void reap(bool wait);
  void typeBeforeStart(std::string_view keys) const;
  // Reads what the program left in the pipes and on the terminal once it has ended.
  void drainAfterEnd();
  // The bytes the program has read so far, or none once it has gone.
  [[nodiscard]] std::optional<std::uint64_t> bytesRead() const;
  testing::AssertionResult waitForText(const std::string& text, std::string_view expected, const char* what,
                                       std::chrono::milliseconds timeout);

  int master = -1;
  int slave = -1;
  int stdinWriter = -1;
  int stdoutReader = -1;
  int stderrReader = -1;
  pid_t shell = -1;
  pid_t job = -1;
  termios initial{};
  std::optional<Ending> ending;
  Options options;
  std::string stdoutText;
  std::string terminalText;
  std::string stderrText;
  struct PossibleEcho {
    std::size_t at;  // in what the terminal shows
    std::string echo;
  };
  std::optional<PossibleEcho> signalKeyEcho;
};
