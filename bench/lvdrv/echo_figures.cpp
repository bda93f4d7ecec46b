/*
 * Measures an echo path through one descriptor. MeasureBulk writes a fixed 16 MiB pattern on a
 * second thread while reading it back, and RoundTrip times one byte. CPU time read from /proc
 * before and after a transfer gives what a process between the two ends spent on it. All reads go
 * through ReadExactly, which fails after ten seconds without input.
 */
#include "bench/lvdrv/echo_figures.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace lvbench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBulk = 16u << 20;

// Loops because a read may return fewer bytes than asked. Each wait allows 10 s, and a timeout,
// end of file or read error gives false.
bool ReadExactly(int fd, std::uint8_t* data, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return false;
    ssize_t n = ::read(fd, data + got, count - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Built once on first use and shared by every MeasureBulk call, so the 16 MiB are not recomputed
// on each run.
const std::vector<std::uint8_t>& BulkPattern() {
  static const std::vector<std::uint8_t> pattern = [] {
    std::vector<std::uint8_t> out(kBulk);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31 + i / 4099);
    return out;
  }();
  return pattern;
}

}  // namespace

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Fields after the command name (which may hold blanks) start at ") ".
  auto at = text.rfind(')');
  if (at == std::string::npos) return -1;
  std::istringstream fields(text.substr(at + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // The text after ") " starts at field 3, so counting from 3 reaches utime at 14 and stime at 15,
  // both in clock ticks.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool MeasureBulk(int fd, pid_t middle, double& mib_per_s, double& cpu_s) {
  const auto& out = BulkPattern();
  std::vector<std::uint8_t> in(out.size());
  double cpu_before = middle > 0 ? ProcessCpuSeconds(middle) : 0;
  auto start = Clock::now();
  // Writing on its own thread lets reading go on at the same time. Written first from this thread,
  // the 16 MiB would stop once the path's buffers filled, with nothing reading them.
  std::thread writer([&] {
    for (std::size_t at = 0; at < out.size();) {
      ssize_t n = ::write(fd, out.data() + at, std::min<std::size_t>(65536, out.size() - at));
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  });
  bool ok = ReadExactly(fd, in.data(), in.size());
  writer.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  cpu_s = middle > 0 ? ProcessCpuSeconds(middle) - cpu_before : -1;
  mib_per_s = static_cast<double>(kBulk >> 20) / seconds;
  return ok && in == out;
}

bool RoundTrip(int fd, unsigned char byte, double& us) {
  std::uint8_t back = 0;
  auto t0 = Clock::now();
  if (::write(fd, &byte, 1) != 1 || !ReadExactly(fd, &back, 1) || back != byte) return false;
  us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For an even count this takes the upper middle: {1, 2, 3, 4} gives 3.
  return values.empty() ? 0 : values[values.size() / 2];
}

int OpenRawTerminal(const std::string& path) {
  // O_NOCTTY keeps the terminal from becoming the benchmark's controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
  return fd;
}

}  // namespace lvbench
