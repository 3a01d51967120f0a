// SPDX-License-Identifier: MIT
#include "pty_shell.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

// The child plays the shell: it leads a new session with the terminal as its controlling
// terminal, starts the program as a job in a process group of its own in the foreground, tells
// the test the job's pid, and ends the way the job ends. So Ctrl-C reaches the program alone,
// and Ctrl-Z stops it as in any shell.
void runShell(const std::vector<char*>& argv, const char* slavePath, int stdinFd, int stdoutFd, int stderrFd,
              int pidReport, const PtySession::Options& options) {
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
    if (options.stackLimit) {
      const rlimit limit{*options.stackLimit, *options.stackLimit};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) {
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
