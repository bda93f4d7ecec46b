// The virtual COM data path against its alternatives, side by side in one
// run: 16 MiB echoed and read back, the median round trip of one byte,
// and the CPU time of the process in the middle for the 16 MiB.
//
//   - lvdrvd (as its own process): a program opens $LV_RUNDIR/dev/COM5,
//     the pty bridge and the driver carry the bytes to port 1 of an
//     emulated device server whose line loops back;
//   - socat joining a raw pty to the same device's data port;
//   - a bare TCP connection to that data port (nothing in the middle);
//   - a plain pty whose master a thread echoes (no TCP at all).
//
// Each round runs every path once; the figures are the medians of the
// rounds (argument 1, default 3). Needs root (the device's ports lie below
// 1024) and socat; run it in a private network namespace. LV_BENCH_LVDRVD
// names another lvdrvd to measure instead of the one built with it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/lvdrv/echo_figures.h"
#include "devsim/channels/channel_server.h"
#include "platform/os/store_paths.h"
#include "platform/registry/registry.h"

namespace {

using lvbench::EchoFigures;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr std::uint32_t kDevice = 0x7F4D0001;  // 127.77.0.1
constexpr const char* kParameters = "System\\CurrentControlSet\\Services\\lvdrv\\Parameters";

void SetDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// One server with port 1 mapped as COM5 (high-performance writes).
bool WriteDriverParameters() {
  HKEY parameters = nullptr, server = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kParameters, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parameters,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  SetDword(parameters, "Servers", 1);
  SetDword(parameters, "Ports", 1);
  SetDword(parameters, "SessionRecovery", 1);
  SetDword(parameters, "OpenTimeOut", 5);
  SetDword(parameters, "ResentTimeOut", 0);
  bool ok = RegCreateKeyExA(parameters, "Server1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr) ==
            ERROR_SUCCESS;
  if (ok) {
    SetDword(server, "APID", 0x1234);
    SetDword(server, "HWID", 0x0102);
    SetDword(server, "IPAddress", kDevice);
    BYTE flags[16] = {1}, comno[16] = {5}, zero[16] = {};
    RegSetValueExA(server, "PortFlag", 0, REG_BINARY, flags, 16);
    RegSetValueExA(server, "COMNO", 0, REG_BINARY, comno, 16);
    RegSetValueExA(server, "TransmissionMode", 0, REG_BINARY, zero, 16);
    RegSetValueExA(server, "FIFO", 0, REG_BINARY, zero, 16);
    RegCloseKey(server);
  }
  RegCloseKey(parameters);
  return ok;
}

// A child process with its standard error in `log`.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) ::dup2(fd, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// SIGTERM, then SIGKILL after 30 s; how long the process took to end.
double Stop(pid_t pid) {
  auto start = Clock::now();
  ::kill(pid, SIGTERM);
  for (;;) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (Clock::now() - start > std::chrono::seconds(30)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits until the device's data port took a connection (the n-th so far).
bool WaitForDataSession(devsim::channels::ChannelServer& server, std::size_t nth) {
  return server.WaitFor(
      [&, seen = std::size_t{0}](const devsim::channels::ChannelEvent& event) mutable {
        if (event.kind != devsim::channels::ChannelEventKind::kAccepted ||
            event.port != devsim::channels::kFirstDataPort) {
          return false;
        }
        return ++seen >= nth;
      },
      milliseconds(10000));
}

std::size_t DataSessions(devsim::channels::ChannelServer& server) {
  std::size_t count = 0;
  for (const auto& event : server.Events()) {
    count += event.kind == devsim::channels::ChannelEventKind::kAccepted &&
             event.port == devsim::channels::kFirstDataPort;
  }
  return count;
}

int OpenWhenThere(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    int fd = lvbench::OpenRawTerminal(path);
    if (fd >= 0) return fd;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return -1;
}

bool ThroughLvdrvd(devsim::channels::ChannelServer& server, EchoFigures& figures) {
  std::string link = lv::os::RunDir() + "/dev/COM5";
  // LV_BENCH_LVDRVD names another lvdrvd to measure (say an older build).
  const char* other = std::getenv("LV_BENCH_LVDRVD");
  pid_t pid = Spawn({other != nullptr ? other : LVDRVD_PATH}, lv::os::RunDir() + "/lvdrvd.log");
  std::size_t sessions = DataSessions(server);
  int fd = OpenWhenThere(link);
  bool ok = fd >= 0 && WaitForDataSession(server, sessions + 1);
  std::this_thread::sleep_for(milliseconds(100));  // the port's settings go out
  ok = ok && lvbench::MeasureEcho(fd, pid, figures);
  if (fd >= 0) ::close(fd);
  std::this_thread::sleep_for(milliseconds(200));
  double stop = Stop(pid);
  if (stop > 5) std::printf("  (lvdrvd took %.1f s to end after SIGTERM)\n", stop);
  return ok;
}

bool ThroughSocat(devsim::channels::ChannelServer& server, EchoFigures& figures) {
  std::string link = lv::os::RunDir() + "/socat-pty";
  char address[64];
  std::snprintf(address, sizeof address, "TCP:127.77.0.1:%u,nodelay", devsim::channels::kFirstDataPort + 1);
  std::size_t sessions = DataSessions(server);
  pid_t pid = Spawn({"socat", "PTY,link=" + link + ",raw,echo=0", address}, lv::os::RunDir() + "/socat.log");
  int fd = OpenWhenThere(link);
  bool ok = fd >= 0 && WaitForDataSession(server, sessions + 1);
  ok = ok && lvbench::MeasureEcho(fd, pid, figures);
  if (fd >= 0) ::close(fd);
  Stop(pid);
  ::unlink(link.c_str());
  return ok;
}

bool ThroughBareTcp(EchoFigures& figures) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(devsim::channels::kFirstDataPort);
  address.sin_addr.s_addr = htonl(kDevice);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            lvbench::MeasureEcho(fd, 0, figures);
  ::close(fd);
  return ok;
}

// A thread echoes the master of a pty the program holds the slave of.
bool ThroughPlainPty(EchoFigures& figures) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  std::string slave = ::ptsname(master);
  int fd = lvbench::OpenRawTerminal(slave);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    std::vector<std::uint8_t> buffer(65536);
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      ssize_t n = ::read(master, buffer.data(), buffer.size());
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        ssize_t w = ::write(master, buffer.data() + at, static_cast<std::size_t>(n - at));
        if (w <= 0) return;
        at += w;
      }
    }
  });
  bool ok = fd >= 0 && lvbench::MeasureEcho(fd, 0, figures);
  stop = true;
  echo.join();
  if (fd >= 0) ::close(fd);
  ::close(master);
  return ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Path {
  const char* name;
  std::function<bool(EchoFigures&)> run;
  std::vector<EchoFigures> rounds;
  int failures = 0;

  bool Have() const { return !rounds.empty(); }
  EchoFigures Medians() const {
    std::vector<double> mib, rtt, cpu;
    for (const auto& f : rounds) {
      mib.push_back(f.mib_per_s);
      rtt.push_back(f.rtt_us);
      cpu.push_back(f.cpu_s);
    }
    return {Median(mib), Median(rtt), Median(cpu)};
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char root[] = "/tmp/bench_pty_XXXXXX";
  if (::mkdtemp(root) == nullptr) return 1;
  ::setenv("LV_ROOT", root, 1);
  ::setenv("LV_RUNDIR", root, 1);
  ::setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  if (!WriteDriverParameters()) {
    std::printf("bench_pty_bridge: cannot write the driver's parameters under %s\n", root);
    return 1;
  }
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  devsim::channels::ChannelServer server({kDevice, false, {}, false, serial});
  std::string error;
  if (!server.Start(error)) {
    std::printf("bench_pty_bridge: skipped, devsim cannot listen: %s\n", error.c_str());
    return 0;
  }
  Path paths[] = {
      {"pty bridge + lvdrvd -> devsim echo", [&](EchoFigures& f) { return ThroughLvdrvd(server, f); }, {}, 0},
      {"socat PTY,raw -> devsim echo", [&](EchoFigures& f) { return ThroughSocat(server, f); }, {}, 0},
      {"bare TCP -> devsim echo", [](EchoFigures& f) { return ThroughBareTcp(f); }, {}, 0},
      {"plain pty, master echoed", [](EchoFigures& f) { return ThroughPlainPty(f); }, {}, 0},
  };
  for (int r = 0; r < rounds; ++r) {
    for (auto& path : paths) {
      EchoFigures figures;
      if (path.run(figures)) {
        path.rounds.push_back(figures);
      } else {
        ++path.failures;
      }
    }
  }
  std::printf("16 MiB echoed and read back, 500 one-byte round trips; medians of %d rounds\n", rounds);
  std::printf("%-38s %10s %14s %16s\n", "path", "MiB/s", "round trip", "CPU (middle)");
  for (const auto& path : paths) {
    if (!path.Have()) {
      std::printf("%-38s failed\n", path.name);
      continue;
    }
    EchoFigures m = path.Medians();
    char cpu[32] = "-";
    if (m.cpu_s >= 0) std::snprintf(cpu, sizeof cpu, "%.3f s", m.cpu_s);
    std::printf("%-38s %10.1f %11.1f us %16s", path.name, m.mib_per_s, m.rtt_us, cpu);
    if (path.failures > 0) std::printf("   (%d rounds failed)", path.failures);
    std::printf("\n");
  }
  const Path& bridge = paths[0];
  const Path& socat = paths[1];
  const Path& tcp = paths[2];
  const Path& pty = paths[3];
  if (bridge.Have() && socat.Have()) {
    EchoFigures b = bridge.Medians(), s = socat.Medians();
    std::printf("lvdrvd / socat:  throughput %.2f   round trip %.2f   CPU %.2f\n", b.mib_per_s / s.mib_per_s,
                b.rtt_us / s.rtt_us, s.cpu_s > 0 ? b.cpu_s / s.cpu_s : 0.0);
  }
  if (bridge.Have() && tcp.Have() && pty.Have()) {
    double floor = tcp.Medians().rtt_us + pty.Medians().rtt_us;
    std::printf("round-trip floor (bare TCP + plain pty) %.1f us: lvdrvd %.2f, socat %.2f of it\n", floor,
                bridge.Medians().rtt_us / floor, socat.Have() ? socat.Medians().rtt_us / floor : 0.0);
  }
  server.Stop();
  std::filesystem::remove_all(root);
  return bridge.Have() ? 0 : 1;
}
