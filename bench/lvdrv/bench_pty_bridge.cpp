// Throughput of 16 MiB and the round trip of one byte through the pty
// bridge and the driver to a devsim loopback port, each as a ratio to
// socat joining a pty to the same devsim data port and to a bare loopback
// TCP echo. Needs root (devsim's ports are below 1024) and socat.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/adm/adm.h"
#include "lvdrv/kernel/error_log.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/main/main.h"
#include "lvdrv/ptybridge/bridge.h"
#include "lvdrv/ptybridge/port_handle.h"
#include "platform/os/store_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kDevice = 0x7F4D0001;  // 127.77.0.1
constexpr std::size_t kBulk = 16u << 20;
constexpr int kRoundTrips = 500;

struct Figures {
  double mib_per_s = 0;
  double rtt_us = 0;
};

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

bool Measure(int fd, Figures& figures) {
  std::vector<std::uint8_t> out(kBulk), in(kBulk);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31 + i / 4099);
  auto start = Clock::now();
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
  if (!ok || in != out) return false;
  figures.mib_per_s = 16.0 / seconds;
  std::vector<double> times;
  for (int i = 0; i < kRoundTrips; ++i) {
    std::uint8_t byte = static_cast<std::uint8_t>(i), back = 0;
    auto t0 = Clock::now();
    if (::write(fd, &byte, 1) != 1 || !ReadExactly(fd, &back, 1) || back != byte) return false;
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  figures.rtt_us = times[times.size() / 2];
  return true;
}

int OpenRaw(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

bool ThroughBridge(Figures& figures) {
  lvdrv::kernel::ErrorLog log(lv::os::RunDir() + "/events.log", lvdrv::EventMessage);
  lvdrv::kernel::DriverObject driver;
  driver.error_log = &log;
  if (!NT_SUCCESS(lvdrv::DriverEntry(driver, lvdrv::kServiceRegistryPath))) return false;
  bool ok = false;
  {
    lvdrv::ptybridge::PortHandle control(driver);
    std::vector<std::uint8_t> add(24, 0);
    for (int i = 0; i < 4; ++i) add[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kDevice >> (8 * i));
    add[4] = 1;
    add[8] = 5;
    if (NT_SUCCESS(control.Open("\\\\.\\Lvdrvadm")) &&
        NT_SUCCESS(control.Ioctl(lvdrv::IOCTL_LVDRV_ADD_PORT, add).status)) {
      control.Close();
      lvdrv::ptybridge::Bridge bridge(driver);
      std::string error;
      if (bridge.Start(error)) {
        int fd = OpenRaw(lvdrv::ptybridge::Bridge::LinkFolder() + "/COM5");
        // Let the bridge open the port before the first byte.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ok = fd >= 0 && Measure(fd, figures);
        if (fd >= 0) ::close(fd);
        bridge.Stop();
      }
    }
  }
  lvdrv::MainUnload(driver);
  return ok;
}

bool ThroughSocat(Figures& figures) {
  std::string link = lv::os::RunDir() + "/socat-pty";
  char address[64];
  std::snprintf(address, sizeof address, "TCP:127.77.0.1:%u,nodelay", devsim::channels::kFirstDataPort + 1);
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string pty = "PTY,link=" + link + ",raw,echo=0";
    ::execlp("socat", "socat", pty.c_str(), address, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int fd = -1;
  for (int i = 0; i < 200 && fd < 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fd = OpenRaw(link);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bool ok = fd >= 0 && Measure(fd, figures);
  if (fd >= 0) ::close(fd);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  return ok;
}

bool ThroughTcpEcho(Figures& figures) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
  std::thread echo([listener] {
    int peer = ::accept(listener, nullptr, nullptr);
    int one = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<std::uint8_t> buffer(65536);
    for (ssize_t n; (n = ::read(peer, buffer.data(), buffer.size())) > 0;) {
      for (ssize_t at = 0; at < n;) at += std::max<ssize_t>(::write(peer, buffer.data() + at, static_cast<std::size_t>(n - at)), 1);
    }
    ::close(peer);
  });
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && Measure(fd, figures);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  echo.join();
  ::close(listener);
  return ok;
}

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  char root[] = "/tmp/bench_pty_XXXXXX";
  if (::mkdtemp(root) == nullptr) return 1;
  ::setenv("LV_ROOT", root, 1);
  ::setenv("LV_RUNDIR", root, 1);
  ::setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  devsim::channels::ChannelServer server({kDevice, false, {}, false, serial});
  std::string error;
  if (!server.Start(error)) {
    std::printf("bench_pty_bridge: skipped, devsim cannot listen: %s\n", error.c_str());
    return 0;
  }
  Figures bridge, socat, tcp;
  bool have_bridge = ThroughBridge(bridge);
  bool have_socat = ThroughSocat(socat);
  bool have_tcp = ThroughTcpEcho(tcp);
  auto line = [](const char* name, bool ok, const Figures& f) {
    if (ok) {
      std::printf("%-36s %8.1f MiB/s   round trip %8.1f us\n", name, f.mib_per_s, f.rtt_us);
    } else {
      std::printf("%-36s failed\n", name);
    }
  };
  line("pty bridge + lvdrv -> devsim loopback", have_bridge, bridge);
  line("socat pty -> devsim data port", have_socat, socat);
  line("bare loopback TCP echo", have_tcp, tcp);
  if (have_bridge && have_socat) {
    std::printf("bridge / socat:     throughput %.2f   round trip %.2f\n", bridge.mib_per_s / socat.mib_per_s,
                bridge.rtt_us / socat.rtt_us);
  }
  if (have_bridge && have_tcp) {
    std::printf("bridge / TCP echo:  throughput %.2f   round trip %.2f\n", bridge.mib_per_s / tcp.mib_per_s,
                bridge.rtt_us / tcp.rtt_us);
  }
  return have_bridge ? 0 : 1;
}
