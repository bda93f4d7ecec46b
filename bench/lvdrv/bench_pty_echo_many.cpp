// Many ports echoing at once: 64 programs (threads) each write 1 MiB to a
// port and read it back, all at the same time, through lvdrvd's ptys
// ($LV_RUNDIR/dev/COM1..64, ports of 4 emulated device servers whose lines
// loop back) and, as the named alternative, through 64 socat processes
// joining a pty each to the data channel of a port of 4 other servers
// of the same kind. Printed: the aggregate MiB/s and the CPU time of what
// sits in the middle (lvdrvd; all socat processes together), medians of
// the rounds (argument 1, default 3), and their ratios.
//
// Needs root (the devices' ports lie below 1024) and socat; ./lv bench
// runs it in a private network namespace. LV_BENCH_LVDRVD names another
// lvdrvd to measure. Exits with 1 when bytes do not come back whole, 2
// when it cannot make what it needs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/lvdrv/echo_figures.h"
#include "bench/lvdrv/lvdrvd_run.h"
#include "devsim/channels/channel_server.h"
#include "platform/os/store_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using lvbench::Median;
constexpr int kPorts = 64;
constexpr int kDevicesEach = kPorts / devsim::channels::kSerialPorts;
constexpr std::size_t kBytesEach = 1u << 20;
constexpr std::uint32_t kFirstDevice = 0x7F4F0001;  // 127.79.0.1: lvdrvd's, then socat's

std::string Dotted(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// Writes the pattern through `fd` and reads it back, both at once.
bool EchoOne(int fd, std::size_t seed) {
  std::vector<std::uint8_t> out(kBytesEach), in(kBytesEach);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 997);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0, got = 0;
  while (got < in.size()) {
    pollfd p{fd, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, 15000) != 1) return false;
    if (p.revents & POLLIN) {
      ssize_t n = ::read(fd, in.data() + got, in.size() - got);
      if (n == 0 || (n < 0 && errno != EAGAIN)) return false;
      if (n > 0) got += static_cast<std::size_t>(n);
    }
    if ((p.revents & POLLOUT) && sent < out.size()) {
      ssize_t n = ::write(fd, out.data() + sent, std::min<std::size_t>(16384, out.size() - sent));
      if (n < 0 && errno != EAGAIN) return false;
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
  }
  return in == out;
}

// All ports at once; the aggregate MiB/s and the CPU seconds of `middle`.
bool EchoAll(const std::vector<int>& fds, const std::vector<pid_t>& middle, double& mib_per_s, double& cpu_s) {
  auto cpu = [&middle] {
    double sum = 0;
    for (pid_t pid : middle) sum += lvbench::ProcessCpuSeconds(pid);
    return sum;
  };
  std::atomic<int> failed{0};
  const double cpu_before = cpu();
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    threads.emplace_back([&, i] {
      if (!EchoOne(fds[i], i)) ++failed;
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  cpu_s = cpu() - cpu_before;
  mib_per_s = static_cast<double>(fds.size() * kBytesEach) / (1 << 20) / seconds;
  return failed == 0;
}

struct Path {
  explicit Path(const char* path_name) : name(path_name) {}
  const char* name;
  std::vector<int> fds;
  std::vector<pid_t> middle;
  std::vector<double> mib, cpu;
  bool ok = true;
};

bool OpenLvdrvd(Path& path) {
  path.middle.push_back(lvbench::Spawn({lvbench::LvdrvdProgram(LVDRVD_PATH)}, lv::os::RunDir() + "/lvdrvd.log"));
  for (int com = 1; com <= kPorts; ++com) {
    int fd = lvbench::OpenWhenThere(lv::os::RunDir() + "/dev/COM" + std::to_string(com));
    if (fd < 0) return false;
    path.fds.push_back(fd);
  }
  return true;
}

bool OpenSocat(Path& path) {
  const std::string folder = lv::os::RunDir() + "/socat";
  std::filesystem::create_directories(folder);
  for (int k = 0; k < kPorts; ++k) {
    const std::uint32_t device = kFirstDevice + kDevicesEach + static_cast<std::uint32_t>(k / devsim::channels::kSerialPorts);
    const int p = k % devsim::channels::kSerialPorts + 1;
    const std::string link = folder + "/COM" + std::to_string(k + 1);
    path.middle.push_back(lvbench::Spawn({"socat", "PTY,link=" + link + ",raw,echo=0",
                                          "TCP:" + Dotted(device) + ":" + std::to_string(lvbench::DataPort(p)) + ",nodelay"},
                                         lv::os::RunDir() + "/socat.log"));
  }
  for (int k = 0; k < kPorts; ++k) {
    int fd = lvbench::OpenWhenThere(folder + "/COM" + std::to_string(k + 1));
    if (fd < 0) return false;
    path.fds.push_back(fd);
  }
  return true;
}

// One byte each way through every port: every session is up.
bool Warm(const Path& path) {
  for (int fd : path.fds) {
    double us = 0;
    if (!lvbench::RoundTrip(fd, 0x5A, us)) return false;
  }
  return true;
}

void Close(Path& path) {
  for (int fd : path.fds) ::close(fd);
  path.fds.clear();
  std::this_thread::sleep_for(milliseconds(200));
  for (pid_t pid : path.middle) ::kill(pid, SIGTERM);
  for (pid_t pid : path.middle) lvbench::Stop(pid);
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  lvbench::RememberFileLimit();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::string why;
  if (!lvbench::CanMakeInotifyInstances(why)) {
    std::printf("bench_pty_echo_many: cannot run: %s\n", why.c_str());
    return 2;
  }
  devsim::channels::ChannelServer::RaiseFileLimit(2 * kDevicesEach + 8);
  char root[] = "/tmp/bench_pty_many_XXXXXX";
  if (::mkdtemp(root) == nullptr) return 2;
  ::setenv("LV_ROOT", root, 1);
  ::setenv("LV_RUNDIR", root, 1);
  ::setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  std::vector<lvbench::MappedServer> servers(kDevicesEach);
  for (int k = 0; k < kPorts; ++k) {
    auto& server = servers[static_cast<std::size_t>(k / devsim::channels::kSerialPorts)];
    server.address = kFirstDevice + static_cast<std::uint32_t>(k / devsim::channels::kSerialPorts);
    server.com_of_port.push_back(k + 1);
  }
  if (!lvbench::WriteDriverParameters(servers)) {
    std::printf("bench_pty_echo_many: cannot run: cannot write the driver's parameters under %s\n", root);
    return 2;
  }
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  serial.record_commands = false;
  std::vector<std::unique_ptr<devsim::channels::ChannelServer>> devices;
  for (int i = 0; i < 2 * kDevicesEach; ++i) {
    devices.push_back(std::make_unique<devsim::channels::ChannelServer>(devsim::channels::ChannelOptions{
        kFirstDevice + static_cast<std::uint32_t>(i), false, {}, false, serial, nullptr, false}));
    if (!devices.back()->Start(why)) {
      std::printf("bench_pty_echo_many: cannot run: devsim cannot listen: %s\n", why.c_str());
      return 2;
    }
  }
  Path paths[] = {Path("lvdrvd, 64 ptys"), Path("socat, 64 processes")};
  paths[0].ok = OpenLvdrvd(paths[0]) && Warm(paths[0]);
  paths[1].ok = OpenSocat(paths[1]) && Warm(paths[1]);
  for (int r = 0; r < rounds; ++r) {
    for (auto& path : paths) {
      double mib = 0, cpu = 0;
      if (path.ok && EchoAll(path.fds, path.middle, mib, cpu)) {
        path.mib.push_back(mib);
        path.cpu.push_back(cpu);
      } else {
        path.ok = false;
      }
    }
  }
  for (auto& path : paths) Close(path);
  devices.clear();
  std::filesystem::remove_all(root);

  std::printf("%d ports echoing %zu KiB each at once (medians of %d rounds)\n", kPorts, kBytesEach >> 10, rounds);
  std::printf("%-24s %16s %18s\n", "path", "aggregate MiB/s", "CPU (middle)");
  for (const auto& path : paths) {
    if (!path.ok) {
      std::printf("%-24s failed\n", path.name);
      continue;
    }
    std::printf("%-24s %16.1f %16.3f s\n", path.name, Median(path.mib), Median(path.cpu));
  }
  if (paths[0].ok && paths[1].ok) {
    std::printf("lvdrvd / socat:  throughput %.2f   CPU %.2f\n", Median(paths[0].mib) / Median(paths[1].mib),
                Median(paths[0].cpu) / Median(paths[1].cpu));
  }
  return paths[0].ok ? 0 : 1;
}
