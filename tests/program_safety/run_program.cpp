/*
 * Runs a program in a forked child with stdout and stderr going to two close-on-exec pipes and
 * with the child's environment and current folder changed first. The parent then loops: it drains
 * both pipes, reaps the child without blocking, kills it with SIGKILL once the time limit passes,
 * and sends SIGTERM once when stop_when holds. The result records whether the program started and
 * how it ended, its exit code, its output and its peak resident memory.
 */
#include "tests/program_safety/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace programtest {
namespace {

// The read end is non-blocking, so the loop ends when the pipe is empty for now (-1) or closed
// (0); the caller's next round reads on.
void Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
  ProgramRun run;
  int out[2], err[2];
  // If either pipe cannot be made, the run comes back with started false.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
  // Only this side reads without blocking; the program writes as usual.
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (const auto& [name, value] : options.env) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    // A folder that cannot be entered ends the child with 126 and a failed exec with 127, and both
    // come back as exit codes.
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  run.started = true;
  ::close(out[1]);
  ::close(err[1]);
  const auto give_up = std::chrono::steady_clock::now() + options.limit;
  int status = 0;
  rusage usage{};
  for (;;) {
    Drain(out[0], run.out);
    Drain(err[0], run.err);
    // Draining comes before reaping, and the drains after the loop catch whatever the program
    // wrote just before it ended.
    if (::wait4(pid, &status, WNOHANG, &usage) == pid) break;
    if (std::chrono::steady_clock::now() >= give_up) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    // SIGTERM is sent at most once, and the loop keeps running until the program ends or the time
    // limit passes.
    if (!run.stopped && options.stop_when && options.stop_when()) {
      run.stopped = true;
      ::kill(pid, SIGTERM);
    }
    // Waits up to 10 ms, or less if either pipe has data.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    ::poll(fds, 2, 10);
  }
  Drain(out[0], run.out);
  Drain(err[0], run.err);
  ::close(out[0]);
  ::close(err[0]);
  run.peak_kb = usage.ru_maxrss;
  run.exited = WIFEXITED(status);
  // A program ended by a signal gets exit_code -1.
  run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace programtest
