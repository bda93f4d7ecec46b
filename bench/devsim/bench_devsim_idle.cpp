// What an idle devsim costs: `devsim --count 512` is started, left alone
// for a while, and the CPU time it used meanwhile is printed with its
// thread count. With --compare OTHER, a second devsim program (an older
// build, say) is measured the same way and the ratio printed.
//
// Run as root, the programs run in a network namespace of their own with
// only loopback (devsim's driver channels need root for ports below 1024).
//
// usage: bench_devsim_idle [--seconds N] [--compare OTHER_DEVSIM]
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
  double cpu_s = 0;
  double wall_s = 0;
  int threads = 0;
  bool ok = false;
};

// A namespace of our own with its loopback interface up.
bool OwnNetwork() {
  if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) return false;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (fd >= 0) close(fd);
  return up;
}

// utime + stime of the process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int Threads(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  }
  return 0;
}

// Reads the program's output until it has said everything it starts
// ("sessions on" is its last start-up line) or 20 s passed.
bool WaitUntilStarted(int out) {
  std::string seen;
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < give_up) {
    pollfd p{out, POLLIN, 0};
    if (poll(&p, 1, 200) != 1) continue;
    char buffer[512];
    ssize_t n = read(out, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find("sessions on") != std::string::npos) return true;
  }
  return false;
}

Figure Measure(const std::string& program, int seconds) {
  Figure figure;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return figure;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), "--count", "512", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  if (pid > 0 && WaitUntilStarted(pipe_fds[0])) {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the last start-up work settles
    const double cpu_before = CpuSeconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    figure.cpu_s = CpuSeconds(pid) - cpu_before;
    figure.wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    figure.threads = Threads(pid);
    figure.ok = cpu_before >= 0;
  }
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  close(pipe_fds[0]);
  return figure;
}

void Print(const std::string& program, const Figure& figure) {
  if (!figure.ok) {
    std::printf("%s: did not start\n", program.c_str());
    return;
  }
  std::printf("%s --count 512, idle %.0f s: %.2f CPU s (%.1f %% of a core), %d threads\n", program.c_str(),
              figure.wall_s, figure.cpu_s, 100.0 * figure.cpu_s / figure.wall_s, figure.threads);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--compare" && i + 1 < argc) {
      other = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_devsim_idle [--seconds N] [--compare OTHER_DEVSIM]\n");
      return 2;
    }
  }
  if (!OwnNetwork()) {
    std::printf("(not root: devsim runs in this network namespace, without driver channels)\n");
  }
  const Figure ours = Measure(DEVSIM_PATH, seconds);
  Print(DEVSIM_PATH, ours);
  if (other.empty()) return ours.ok ? 0 : 1;
  const Figure theirs = Measure(other, seconds);
  Print(other, theirs);
  if (ours.ok && theirs.ok) {
    if (ours.cpu_s > 0) {
      std::printf("idle CPU: %.2f s against %.2f s, %.0f times less\n", ours.cpu_s, theirs.cpu_s,
                  theirs.cpu_s / ours.cpu_s);
    } else {
      std::printf("idle CPU: none measurable (under one clock tick) against %.2f s\n", theirs.cpu_s);
    }
  }
  return ours.ok && theirs.ok ? 0 : 1;
}
