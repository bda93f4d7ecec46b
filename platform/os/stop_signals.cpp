#include "platform/os/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace lv::os {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> write_end{-1};
std::atomic<int> read_end{-1};

// Async-signal-safe: one write, errno kept. A full pipe drops the byte;
// the reader acts on the first signal anyway.
void OnStopSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  const ssize_t written = ::write(write_end.load(), &byte, 1);
  static_cast<void>(written);
  errno = saved;
}

// Makes the pipe and installs the handler; the read end, or -1.
int Install() {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  write_end.store(ends[1]);
  read_end.store(ends[0]);
  for (int signal : kStopSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
  return ends[0];
}

}  // namespace

int CatchStopSignals() {
  static const int installed = Install();  // once, whichever thread asks first
  return installed;
}

std::vector<int> TakeCaughtStopSignals() {
  std::vector<int> caught;
  const int fd = read_end.load();
  if (fd < 0) return caught;
  unsigned char bytes[64];
  for (;;) {
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got > 0) {
      caught.insert(caught.end(), bytes, bytes + got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return caught;
  }
}

}  // namespace lv::os
