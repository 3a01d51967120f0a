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
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
  }
}

void closeIfOpen(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
}

// The child plays the shell: it leads a new session with the terminal as its controlling
// terminal, starts the program as a job in a process group of its own in the foreground, tells
// the test the job's pid, and ends the way the job ends. So Ctrl-C reaches the program alone,
// and Ctrl-Z stops it as in any shell.
[[noreturn]] void runShell(const std::vector<char*>& argv, const char* slavePath, int stdinFd, int stdoutFd,
                           int stderrFd, int pidReport, const PtySession::Options& options) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE}) {
    std::signal(signal, SIG_DFL);
  }
  if (setsid() < 0) {
    _exit(120);
  }
  const int terminal =
      open(slavePath, options.withControllingTerminal ? O_RDWR : O_RDWR | O_NOCTTY);  // NOLINT
  if (terminal < 0 || (options.withControllingTerminal && ioctl(terminal, TIOCSCTTY, 0) < 0)) {
    _exit(121);
  }
  const int input = stdinFd >= 0 ? stdinFd : terminal;
  const int output = !options.stdoutFile.empty()
                         ? open(options.stdoutFile.c_str(), O_WRONLY | O_CLOEXEC)  // NOLINT(*-vararg)
                     : stdoutFd >= 0 ? stdoutFd
                                     : terminal;
  if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(stderrFd, STDERR_FILENO) < 0) {
    _exit(122);
  }

  // Like a shell, it outlives a hang-up of its terminal to report how the job ended.
  std::signal(SIGHUP, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) {
    _exit(124);
  }
  if (job == 0) {
    std::signal(SIGHUP, SIG_DFL);
    for (const int signal : options.ignoredSignals) {
      std::signal(signal, SIG_IGN);
    }
    // The signal tests end programs by SIGSEGV and the like: no core files.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setpgid(0, 0);
    if (options.withControllingTerminal) {
      std::signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
      tcsetpgrp(terminal, getpid());
      std::signal(SIGTTOU, SIG_DFL);
    }
    close(terminal);
    close(pidReport);
    for (const std::string& setting : options.environment) {
      const std::size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    if (options.addressSpaceLimit) {
      const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) {
        _exit(123);
      }
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  setpgid(job, job);
  if (write(pidReport, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) {
    _exit(125);
  }
  close(pidReport);
  close(STDIN_FILENO);
  close(STDOUT_FILENO);

  int status = 0;
  while (waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) {
      _exit(126);
    }
  }
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
}

std::array<int, 2> makePipe() {
  std::array<int, 2> ends{};
  check(pipe2(ends.data(), O_CLOEXEC) == 0, "pipe2");
  return ends;
}

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    check(written > 0, "write");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

PtySession::PtySession(std::vector<std::string> argv, Options chosen)
    : master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)), options(std::move(chosen)) {
  check(master >= 0, "posix_openpt");
  check(grantpt(master) == 0 && unlockpt(master) == 0, "grantpt");
  std::array<char, 128> slavePath{};
  check(ptsname_r(master, slavePath.data(), slavePath.size()) == 0, "ptsname_r");
  // Kept open here so that the terminal outlives the program and its settings stay readable.
  slave = open(slavePath.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // NOLINT(*-vararg)
  check(slave >= 0, "open slave");
  const winsize size{24, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &size);

  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  if (!options.stdinFromTerminal) {
    input = makePipe();
    stdinWriter = input[1];
  }
  if (!options.stdoutToTerminal && options.stdoutFile.empty()) {
    output = makePipe();
    stdoutReader = output[0];
  }
  const std::array<int, 2> errors = makePipe();
  stderrReader = errors[0];

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) {
    args.push_back(arg.data());
  }
  args.push_back(nullptr);

  initial = terminalSettings();
  const std::array<int, 2> pidReport = makePipe();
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

PtySession::~PtySession() {
  if (shell > 0 && !ending) {
    kill(job, SIGKILL);
    kill(shell, SIGKILL);
    reap(true);
  }
  for (int* descriptor : {&master, &slave, &stdinWriter, &stdoutReader, &stderrReader}) {
    closeIfOpen(*descriptor);
  }
}

void PtySession::sendKeys(std::string_view bytes) const { writeAll(master, bytes); }

void PtySession::sendInput(std::string_view text) const {
  if (options.stdinFromTerminal) {
    writeAll(master, text);
  } else {
    check(stdinWriter >= 0, "standard input already closed");
    writeAll(stdinWriter, text);
  }
}

void PtySession::closeInput() { closeIfOpen(stdinWriter); }

void PtySession::closeOutput() { closeIfOpen(stdoutReader); }

void PtySession::sendSignal(int signal) const { kill(job, signal); }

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
  const int timeout = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(left.count(), 20)));
  if (poll(watched.data(), count, timeout) <= 0) {
    return;
  }
  for (nfds_t i = 0; i < count; ++i) {
    if ((watched.at(i).revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    std::array<char, 4096> chunk{};
    const ssize_t got = read(*sources.at(i), chunk.data(), chunk.size());
    if (got > 0) {
      sinks.at(i)->append(chunk.data(), static_cast<std::size_t>(got));
    } else if (got == 0 && sources.at(i) != &master) {
      closeIfOpen(*sources.at(i));  // the program closed its end of the pipe
    }
  }
}

void PtySession::reap(bool wait) {
  int status = 0;
  const pid_t done = waitpid(shell, &status, wait ? 0 : WNOHANG);
  if (done != shell) {
    return;
  }
  Ending ended;
  ended.exited = WIFEXITED(status);
  ended.code = ended.exited ? WEXITSTATUS(status) : -1;
  ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  ending = ended;
}

testing::AssertionResult PtySession::waitForOutput(std::string_view expected,
                                                   std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (stdoutText.size() < expected.size() && Clock::now() < deadline) {
    collect(deadline);
    if (!ending) {
      reap(false);
    } else if (stdoutReader < 0 && !options.stdoutToTerminal) {
      break;  // ended and fully read: nothing more can come
    }
  }
  if (stdoutText == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "waited for standard output\n  \"" << visible(expected)
                                     << "\"\nbut it was\n  \"" << visible(stdoutText)
                                     << "\"\nstandard error: \"" << visible(stderrText) << "\"";
}

std::optional<std::size_t> PtySession::waitForOneOf(const std::vector<std::string>& candidates,
                                                    std::chrono::milliseconds timeout) {
  std::size_t longest = 0;
  for (const std::string& candidate : candidates) {
    longest = std::max(longest, candidate.size());
  }
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (stdoutText == candidates[i]) {
        return i;
      }
    }
    if (stdoutText.size() > longest || Clock::now() >= deadline) {
      return std::nullopt;
    }
    collect(deadline);
  }
}

testing::AssertionResult PtySession::waitForOutputContaining(std::string_view text,
                                                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (stdoutText.find(text) == std::string::npos && Clock::now() < deadline) {
    collect(deadline);
  }
  if (stdoutText.find(text) != std::string::npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "waited for \"" << visible(text)
                                     << "\" in standard output, which was\n  \"" << visible(stdoutText)
                                     << "\"";
}

PtySession::Ending PtySession::waitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ending && Clock::now() < deadline) {
    collect(deadline);
    reap(false);
  }
  // Whatever was written before the end is still in the pipes and the terminal.
  for (int round = 0; round < 5; ++round) {
    collect(Clock::now() + std::chrono::milliseconds(20));
  }
  return ending.value_or(Ending{});
}

bool PtySession::staysRunningFor(std::chrono::milliseconds time) {
  const auto deadline = Clock::now() + time;
  while (!ending && Clock::now() < deadline) {
    collect(deadline);
    reap(false);
  }
  return !ending;
}

bool PtySession::waitForSettings(bool asBefore, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (sameSettings(terminalSettings(), initial) != asBefore) {
    if (Clock::now() >= deadline) {
      return false;
    }
    staysRunningFor(std::chrono::milliseconds(10));
  }
  return true;
}

testing::AssertionResult PtySession::waitForKeyMode(std::chrono::milliseconds timeout) {
  if (waitForSettings(false, timeout)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the terminal never left its own settings; standard output was\n  \""
                                     << visible(stdoutText) << "\"";
}

bool PtySession::waitForStop(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string statPath = "/proc/" + std::to_string(job) + "/stat";
  for (;;) {
    // The state is the field after the name in parentheses; a name may itself hold ")".
    std::string stat;
    if (FILE* file = std::fopen(statPath.c_str(), "r")) {
      std::array<char, 512> text{};
      stat.assign(text.data(), std::fread(text.data(), 1, text.size() - 1, file));
      std::fclose(file);
    }
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    staysRunningFor(std::chrono::milliseconds(5));
  }
}

testing::AssertionResult PtySession::diesOf(int signal, std::string_view typed) {
  if (typed.empty()) {
    sendSignal(signal);
  } else {
    sendKeys(typed);
  }
  const Ending end = waitForEnd();
  if (end.exited || end.signal != signal) {
    return testing::AssertionFailure() << "expected death by signal " << signal << ", but it "
                                       << (end.exited ? "exited with " + std::to_string(end.code)
                                                      : "ended by signal " + std::to_string(end.signal));
  }
  if (!sameSettings(terminalSettings(), initial)) {
    return testing::AssertionFailure()
           << "died of signal " << signal << " with the terminal's settings changed";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::suspendAndContinueAtAKey() {
  if (!waitForSettings(false)) {
    return testing::AssertionFailure() << "the program is not waiting in key mode";
  }
  sendKeys("\x1A");
  if (!waitForStop()) {
    return testing::AssertionFailure()
           << (staysRunningFor(std::chrono::milliseconds(0)) ? "did not stop at Ctrl-Z" : "ended at Ctrl-Z");
  }
  if (!waitForSettings(true)) {
    return testing::AssertionFailure() << "stopped in key mode";
  }
  sendSignal(SIGCONT);
  if (!waitForSettings(false)) {
    return testing::AssertionFailure() << "continued without key mode";
  }
  return testing::AssertionSuccess();
}

termios PtySession::terminalSettings() const {
  termios settings{};
  tcgetattr(slave, &settings);
  return settings;
}

std::string visible(std::string_view text) {
  std::string shown;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      shown += "\\n";
    } else if (ch == '\r') {
      shown += "\\r";
    } else if (ch == '\\' || ch == '"') {
      shown += '\\';
      shown += ch;
    } else if (byte < 0x20 || byte >= 0x7F) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
      shown += escaped.data();
    } else {
      shown += ch;
    }
  }
  return shown;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
