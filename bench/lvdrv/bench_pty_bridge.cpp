// The virtual COM data path against its alternatives, side by side in one
// run: 16 MiB echoed and read back, the CPU time of the process in the
// middle for them, and the round trip of one byte.
//
//   - lvdrvd (as its own process): a program opens $LV_RUNDIR/dev/COM5,
//     the pty bridge and the driver carry the bytes to port 1 of an
//     emulated device server whose line loops back;
//   - socat joining a raw pty to port 2 of the same device;
//   - a bare TCP connection to port 3 (nothing in the middle);
//   - a plain pty whose master a thread echoes (no TCP at all).
//
// All four stay open for the whole run. Each round moves 16 MiB through
// every path in turn; the one-byte round trips go to the paths in turn,
// sample by sample, so that the machine's load weighs on all alike. The
// figures are medians (rounds: argument 1, default 3; 500 round trips per
// round and path). Needs root (the device's ports lie below 1024) and
// socat; run it in a private network namespace. LV_BENCH_LVDRVD names
// another lvdrvd to measure instead of the one built with it.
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
#include "bench/lvdrv/lvdrvd_run.h"
#include "devsim/channels/channel_server.h"
#include "platform/os/store_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr std::uint32_t kDevice = 0x7F4D0001;  // 127.77.0.1
using lvbench::DataPort;
using lvbench::Median;
using lvbench::OpenWhenThere;
using lvbench::Spawn;
using lvbench::Stop;

// Waits until the device's data port of port `p` has taken a connection.
bool WaitForDataSession(devsim::channels::ChannelServer& server, int p) {
  return server.WaitFor(
      [p](const devsim::channels::ChannelEvent& event) {
        return event.kind == devsim::channels::ChannelEventKind::kAccepted && event.port == DataPort(p);
      },
      milliseconds(10000));
}

// One way through: the program's end of it and the process in the middle.
struct Path {
  explicit Path(const char* path_name) : name(path_name) {}
  const char* name;
  int fd = -1;
  pid_t middle = 0;
  std::function<void()> close;
  std::vector<double> mib, cpu, rtt;
  int failures = 0;
};

bool OpenLvdrvd(devsim::channels::ChannelServer& server, Path& path) {
  path.middle = Spawn({lvbench::LvdrvdProgram(LVDRVD_PATH)}, lv::os::RunDir() + "/lvdrvd.log");
  path.fd = OpenWhenThere(lv::os::RunDir() + "/dev/COM5");
  path.close = [&path] {
    if (path.fd >= 0) ::close(path.fd);
    std::this_thread::sleep_for(milliseconds(200));
    double stop = Stop(path.middle);
    if (stop > 5) std::printf("  (lvdrvd took %.1f s to end after SIGTERM)\n", stop);
  };
  bool ok = path.fd >= 0 && WaitForDataSession(server, 1);
  std::this_thread::sleep_for(milliseconds(100));  // the port's settings go out
  return ok;
}

bool OpenSocat(devsim::channels::ChannelServer& server, Path& path) {
  std::string link = lv::os::RunDir() + "/socat-pty";
  char address[64];
  std::snprintf(address, sizeof address, "TCP:127.77.0.1:%u,nodelay", DataPort(2));
  path.middle = Spawn({"socat", "PTY,link=" + link + ",raw,echo=0", address}, lv::os::RunDir() + "/socat.log");
  path.fd = OpenWhenThere(link);
  path.close = [&path, link] {
    if (path.fd >= 0) ::close(path.fd);
    Stop(path.middle);
    ::unlink(link.c_str());
  };
  return path.fd >= 0 && WaitForDataSession(server, 2);
}

bool OpenBareTcp(Path& path) {
  path.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(path.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(DataPort(3));
  address.sin_addr.s_addr = htonl(kDevice);
  path.close = [&path] { ::close(path.fd); };
  return ::connect(path.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A thread echoes the master of a pty the program holds the slave of.
bool OpenPlainPty(Path& path) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  path.fd = lvbench::OpenRawTerminal(::ptsname(master));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto echo = std::make_shared<std::thread>([master, stop] {
    std::vector<std::uint8_t> buffer(65536);
    while (!*stop) {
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
  path.close = [&path, master, stop, echo] {
    *stop = true;
    echo->join();
    if (path.fd >= 0) ::close(path.fd);
    ::close(master);
  };
  return path.fd >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  lvbench::RememberFileLimit();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  constexpr int kRoundTrips = 500;
  std::string why;
  if (!lvbench::CanMakeInotifyInstances(why)) {
    std::printf("bench_pty_bridge: cannot run: %s\n", why.c_str());
    return 2;
  }
  char root[] = "/tmp/bench_pty_XXXXXX";
  if (::mkdtemp(root) == nullptr) return 1;
  ::setenv("LV_ROOT", root, 1);
  ::setenv("LV_RUNDIR", root, 1);
  ::setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  // One server with port 1 mapped as COM5 (high-performance writes).
  if (!lvbench::WriteDriverParameters({{kDevice, {5}}})) {
    std::printf("bench_pty_bridge: cannot run: cannot write the driver's parameters under %s\n", root);
    return 2;
  }
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  devsim::channels::ChannelServer server({kDevice, false, {}, false, serial});
  if (!server.Start(why)) {
    std::printf("bench_pty_bridge: cannot run: devsim cannot listen: %s\n", why.c_str());
    return 2;
  }
  Path paths[] = {Path("pty bridge + lvdrvd -> devsim echo"), Path("socat PTY,raw -> devsim echo"),
                  Path("bare TCP -> devsim echo"), Path("plain pty, master echoed")};
  const bool opened[] = {OpenLvdrvd(server, paths[0]), OpenSocat(server, paths[1]), OpenBareTcp(paths[2]),
                         OpenPlainPty(paths[3])};
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < 4; ++i) {
      double mib = 0, cpu = -1;
      if (opened[i] && paths[i].failures == 0 && lvbench::MeasureBulk(paths[i].fd, paths[i].middle, mib, cpu)) {
        paths[i].mib.push_back(mib);
        paths[i].cpu.push_back(cpu);
      } else {
        ++paths[i].failures;
      }
    }
  }
  for (int k = 0; k < kRoundTrips * rounds; ++k) {
    for (std::size_t i = 0; i < 4; ++i) {
      double us = 0;
      if (!opened[i] || paths[i].failures != 0) continue;
      if (lvbench::RoundTrip(paths[i].fd, static_cast<unsigned char>(k), us)) {
        paths[i].rtt.push_back(us);
      } else {
        ++paths[i].failures;
      }
    }
  }
  for (auto& path : paths) {
    if (path.close) path.close();
  }
  server.Stop();
  std::filesystem::remove_all(root);

  std::printf("16 MiB echoed and read back (medians of %d rounds), one-byte round trips (median of %d)\n", rounds,
              kRoundTrips * rounds);
  std::printf("%-38s %10s %14s %16s\n", "path", "MiB/s", "round trip", "CPU (middle)");
  for (const auto& path : paths) {
    if (path.failures != 0 || path.mib.empty()) {
      std::printf("%-38s failed\n", path.name);
      continue;
    }
    char cpu[32] = "-";
    if (Median(path.cpu) >= 0) std::snprintf(cpu, sizeof cpu, "%.3f s", Median(path.cpu));
    std::printf("%-38s %10.1f %11.1f us %16s\n", path.name, Median(path.mib), Median(path.rtt), cpu);
  }
  auto have = [](const Path& p) { return p.failures == 0 && !p.mib.empty() && !p.rtt.empty(); };
  const Path &bridge = paths[0], &socat = paths[1], &tcp = paths[2], &pty = paths[3];
  if (have(bridge) && have(socat)) {
    std::printf("lvdrvd / socat:  throughput %.2f   round trip %.2f   CPU %.2f\n", Median(bridge.mib) / Median(socat.mib),
                Median(bridge.rtt) / Median(socat.rtt), Median(bridge.cpu) / Median(socat.cpu));
  }
  if (have(bridge) && have(tcp) && have(pty)) {
    double floor = Median(tcp.rtt) + Median(pty.rtt);
    std::printf("round-trip floor (bare TCP + plain pty) %.1f us: lvdrvd %.2f, socat %.2f of it\n", floor,
                Median(bridge.rtt) / floor, have(socat) ? Median(socat.rtt) / floor : 0.0);
  }
  return have(bridge) ? 0 : 1;
}
