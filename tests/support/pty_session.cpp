// SPDX-License-Identifier: MIT
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>

#include "descriptors.h"
#include "pty_shell.h"

// Runs a program on a pseudo-terminal for tests, types to it, gathers what it writes and records
// how it ended. The constructor sets up the terminal and any pipes, forks a shell, and returns
// once the job's pid has come back over a pipe. From then on sendKeys() and sendInput() write to
// the program, and collect() sorts the output into the terminal, stdout and stderr texts. Output
// moves only while collect() is being called, so callers repeat it until they have what they need.
// reap() fills in the ending, which the destructor consults before killing anything.
PtySession::PtySession(std::vector<std::string> argv, Options chosen)
    : master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)), options(std::move(chosen)) {
  check(master >= 0, "posix_openpt");
  check(grantpt(master) == 0 && unlockpt(master) == 0, "grantpt");
  std::array<char, 128> slavePath{};
  check(ptsname_r(master, slavePath.data(), slavePath.size()) == 0, "ptsname_r");
  // Kept open here so that the terminal outlives the program and its settings stay readable.
  // Never blocking: a write of the test's own to a stopped terminal must fail, not hang.
  slave = open(slavePath.data(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);  // NOLINT(*-vararg)
  check(slave >= 0, "open slave");
  const winsize size{options.rows, options.columns, 0, 0};
  ioctl(slave, TIOCSWINSZ, &size);
  if (options.terminal) {
    termios settings{};
    check(tcgetattr(slave, &settings) == 0, "tcgetattr");
    options.terminal(settings);
    check(tcsetattr(slave, TCSANOW, &settings) == 0, "tcsetattr");
  }

  // A pair left at -1 means no pipe was made for that stream: the program then uses the terminal,
  // or for output the named file.
  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  if (options.stdinFromOtherTerminal) {
    stdinWriter = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(stdinWriter >= 0 && grantpt(stdinWriter) == 0 && unlockpt(stdinWriter) == 0, "second terminal");
    std::array<char, 128> otherPath{};
    check(ptsname_r(stdinWriter, otherPath.data(), otherPath.size()) == 0, "ptsname_r");
    input[0] = open(otherPath.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // NOLINT(*-vararg)
    check(input[0] >= 0, "open the second terminal");
  } else if (!options.stdinFromTerminal) {
    input = makePipe();
    stdinWriter = input[1];
  }
  if (!options.stdoutToTerminal && options.stdoutFile.empty()) {
    output = makePipe();
    stdoutReader = output[0];
  }
  const std::array<int, 2> errors = makePipe();
  stderrReader = errors[0];

  // The pointers lead into argv's own strings, so argv must stay alive and unchanged until the
  // fork; the null ends the list, as exec calls require.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);

  // Taken after the caller's changes and before the program can make its own: sendKeys() looks
  // here to see how the terminal echoes control keys.
  initial = terminalSettings();
  if (!options.typedBeforeStart.empty()) {
    typeBeforeStart(options.typedBeforeStart);
  }
  const std::array<int, 2> pidReport = makePipe();
  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(stdout);
  shell = fork();
  check(shell >= 0, "fork");
  if (shell == 0) {
    // The test's own ends, or the shell would keep the terminal and standard input open.
    for (const int end : {master, slave, stdinWriter, stdoutReader, stderrReader, pidReport[0]}) {
      if (end >= 0) {
        close(end);
      }
    }
    runShell(args, slavePath.data(), input[0], output[1], errors[1], pidReport[1], options);
  }
  // The parent must give up the child's ends: a pipe reports its end only when no writer is left,
  // so the read below would hang if the child died before reporting.
  for (const int end : {input[0], output[1], errors[1], pidReport[1]}) {
    if (end >= 0) {
      close(end);
    }
  }
  const ssize_t got = read(pidReport[0], &job, sizeof job);
  close(pidReport[0]);
  check(got == static_cast<ssize_t>(sizeof job), "reading the job's pid");
  fcntl(master, F_SETFL, O_NONBLOCK);
  // Writing to a program that has gone must fail, not end the test.
  std::signal(SIGPIPE, SIG_IGN);
}

// Waits until the terminal holds the keys: written to it, they take a way of their own into its
// queue, which a program already started might race.
void PtySession::typeBeforeStart(std::string_view keys) const {
  writeAll(master, keys);
  const auto deadline = Clock::now() + scaledForLoad(defaultTimeout);
  int queued = 0;
  // In line mode the terminal counts whole lines only, so keys without a line end would wait here
  // until the deadline.
  while (ioctl(slave, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < keys.size()) {
    check(Clock::now() < deadline, "the terminal never held the keys typed before the start");
    pollfd none{-1, 0, 0};
    // With no descriptors to watch, this is just a sleep of one millisecond.
    poll(&none, 0, 1);
  }
}

PtySession::~PtySession() {
  // Once the ending is known the pids may belong to other processes, so nothing is killed then.
  if (shell > 0 && !ending) {
    kill(job, SIGKILL);
    kill(shell, SIGKILL);
    reap(true);
  }
  for (int* descriptor : {&master, &slave, &stdinWriter, &stdoutReader, &stderrReader}) {
    closeIfOpen(*descriptor);
  }
}

// Out of line mode, where the terminal would count only whole lines, and reading what is there.
std::string PtySession::takeUnreadInput() const {
  // The changed settings are not put back: terminalSettings() reports them from here on.
  termios settings{};
  check(tcgetattr(slave, &settings) == 0, "tcgetattr");
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  check(tcsetattr(slave, TCSANOW, &settings) == 0, "tcsetattr");
  std::string unread;
  std::array<char, 256> buffer{};
  for (ssize_t got = 0; (got = read(slave, buffer.data(), buffer.size())) > 0;) {
    unread.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return unread;
}

void PtySession::sendKeys(std::string_view bytes) {
  const termios now = terminalSettings();
  // With signals on and echo off, a signal key may still be echoed if the program gives the
  // settings back; that echo is noted here so that it can be taken out of the output.
  if ((now.c_lflag & ISIG) != 0 && (now.c_lflag & ECHO) == 0) {
    for (const int which : {VINTR, VQUIT, VSUSP}) {
      const auto key = static_cast<char>(now.c_cc[which]);
      if (now.c_cc[which] == _POSIX_VDISABLE || bytes.find(key) == std::string_view::npos) {
        continue;
      }
      // Where the echo would come: after all that has come so far.
      std::string& shown = options.stdoutToTerminal ? stdoutText : terminalText;
      // Starting one above the size forces a first round; the loop ends when a round adds nothing.
      // From 10 characters: 11 differs from 10, a round brings 15, the next leaves 15, done.
      for (std::size_t before = shown.size() + 1; before != shown.size();) {
        before = shown.size();
        collect(Clock::now());
      }
      // Echoed in the settings given back, the terminal's own.
      const bool caret = (initial.c_lflag & ECHOCTL) != 0;
      // Flipping bit 0x40 gives the caret form: Ctrl-C, 0x03, becomes 0x43, shown as ^C.
      signalKeyEcho = PossibleEcho{
          shown.size(), caret ? std::string{'^', static_cast<char>(key ^ 0x40)} : std::string(1, key)};
    }
  }
  writeAll(master, bytes);
}

// Call only while signalKeyEcho is set. The echo may arrive in pieces: with ^C expected at 10, a
// lone ^ matches so far and is left, and both are erased once the C follows.
void PtySession::dropSignalKeyEcho(std::string& shown) {
  const PossibleEcho& possible = *signalKeyEcho;
  if (shown.size() <= possible.at) {
    return;
  }
  const std::size_t come = std::min(shown.size() - possible.at, possible.echo.size());
  if (shown.compare(possible.at, come, possible.echo, 0, come) != 0) {
    signalKeyEcho.reset();  // something else came there: no echo
  } else if (come == possible.echo.size()) {
    shown.erase(possible.at, come);
    signalKeyEcho.reset();
  }
}

void PtySession::sendInput(std::string_view text) const {
  if (options.stdinFromTerminal) {
    writeAll(master, text);
  } else {
    check(stdinWriter >= 0, "standard input already closed");
    writeAll(stdinWriter, text);
  }
}

// Behind a pipe, the program meets the end of input after reading what was already sent.
void PtySession::closeInput() { closeIfOpen(stdinWriter); }

void PtySession::closeOutput() { closeIfOpen(stdoutReader); }

void PtySession::holdTerminalOutput(bool held) const { tcflow(slave, held ? TCOOFF : TCOON); }

void PtySession::sendSignal(int signal) const { kill(job, signal); }

void PtySession::resize(unsigned short columns, unsigned short rows) const {
  const winsize size{rows, columns, 0, 0};
  ioctl(slave, TIOCSWINSZ, &size);  // NOLINT(*-vararg): the terminal sends SIGWINCH to its foreground group
}

void PtySession::hangUp() { closeIfOpen(master); }

void PtySession::collect(Clock::time_point deadline) {
  std::array<pollfd, 3> watched{};
  std::array<std::string*, 3> sinks{};
  std::array<int*, 3> sources{};
  nfds_t count = 0;
  const auto watch = [&](int* descriptor, std::string* sink) {
    if (*descriptor >= 0) {
      watched.at(count) = {*descriptor, POLLIN, 0};
      sinks.at(count) = sink;
      sources.at(count) = descriptor;
      ++count;
    }
  };
  watch(&master, options.stdoutToTerminal ? &stdoutText : &terminalText);
  watch(&stdoutReader, &stdoutText);
  watch(&stderrReader, &stderrText);

  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // One round waits 20 ms at most, and not at all past the deadline: 500 ms left gives 20, 5 gives
  // 5, -3 gives 0.
  const int timeout = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(left.count(), 20)));
  if (poll(watched.data(), count, timeout) <= 0) {
    return;
  }
  for (nfds_t i = 0; i < count; ++i) {
    // A hang-up counts as readable too, since the read that follows is what finds the end of a
    // pipe.
    if ((watched.at(i).revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    std::array<char, 4096> chunk{};
    const ssize_t got = read(*sources.at(i), chunk.data(), chunk.size());
    if (got > 0) {
      sinks.at(i)->append(chunk.data(), static_cast<std::size_t>(got));
      if (sources.at(i) == &master && signalKeyEcho) {
        dropSignalKeyEcho(*sinks.at(i));
      }
    } else if (got == 0 && sources.at(i) != &master) {
      closeIfOpen(*sources.at(i));  // the program closed its end of the pipe
    }
  }
}

// Without wait, a shell still running leaves ending empty, so this can be called repeatedly. The
// status is the shell's, not the job's.
void PtySession::reap(bool wait) {
  int status = 0;
  const pid_t done = waitpid(shell, &status, wait ? 0 : WNOHANG);
  if (done != shell) {
    return;
  }
  Ending ended;
  ended.exited = WIFEXITED(status);
  // Exit code 3 gives code 3 and signal 0; death by SIGKILL gives code -1 and signal 9.
  ended.code = ended.exited ? WEXITSTATUS(status) : -1;
  ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  ending = ended;
}

termios PtySession::terminalSettings() const {
  // Zeroed first, so a failed call yields empty settings rather than stray values.
  termios settings{};
  tcgetattr(slave, &settings);
  return settings;
}
