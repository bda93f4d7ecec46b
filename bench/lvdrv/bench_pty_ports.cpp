// What lvdrvd costs with many mapped ports: 256 ports (argument 1) of 16
// emulated device servers are mapped as COM1..COM256; lvdrvd is started
// and must link every one of them as $LV_RUNDIR/dev/COMn, and the last
// one must carry bytes to its device and back. Then lvdrvd is left idle
// for 5 s and its CPU time, resident memory, descriptors, threads and
// inotify instances are printed, beside the same figures of the named
// alternative: one socat process per port joining a pty to the port's
// data channel.
//
// Needs root (the devices' ports lie below 1024) and socat; ./lv bench
// runs it in a private network namespace. LV_BENCH_LVDRVD names another
// lvdrvd to measure instead of the one built with it. Exits with 1 when
// a port has no link or the last one carries nothing, 2 when it cannot
// make what it needs (an inotify instance, a listening device).
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/lvdrv/lvdrvd_run.h"
#include "devsim/channels/channel_server.h"
#include "platform/os/store_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr std::uint32_t kFirstDevice = 0x7F4E0001;  // 127.78.0.1
constexpr int kIdleSeconds = 5;

std::uint32_t DeviceAddress(int i) { return kFirstDevice + static_cast<std::uint32_t>(i); }

std::string Dotted(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// A link that names something that exists.
bool Linked(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0;
}

int CountLinked(const std::string& folder, const std::string& prefix, int count) {
  int linked = 0;
  for (int com = 1; com <= count; ++com) linked += Linked(folder + "/" + prefix + std::to_string(com));
  return linked;
}

// Waits until all `count` links are there, or 30 s passed; the seconds taken.
double WaitForLinks(const std::string& folder, const std::string& prefix, int count, int& linked) {
  const auto start = Clock::now();
  do {
    linked = CountLinked(folder, prefix, count);
    if (linked == count) break;
    std::this_thread::sleep_for(milliseconds(20));
  } while (Clock::now() - start < std::chrono::seconds(30));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// 64 bytes written and read back through the terminal.
bool CarriesBytes(const std::string& path) {
  int fd = lvbench::OpenWhenThere(path, 100);
  if (fd < 0) return false;
  std::string out(64, '\0'), in;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>('A' + i % 26);
  bool ok = ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  const auto give_up = Clock::now() + std::chrono::seconds(15);
  while (ok && in.size() < out.size() && Clock::now() < give_up) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    char buffer[128];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    in.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok && in == out;
}

// The figures of the processes, idle for kIdleSeconds: CPU over that time.
lvbench::ProcessFigures Idle(const std::vector<pid_t>& pids) {
  std::this_thread::sleep_for(std::chrono::seconds(1));  // what the last open started settles
  std::vector<lvbench::ProcessFigures> before, after;
  for (pid_t pid : pids) before.push_back(lvbench::ReadProcessFigures(pid));
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  for (pid_t pid : pids) after.push_back(lvbench::ReadProcessFigures(pid));
  lvbench::ProcessFigures sum = lvbench::Sum(after);
  sum.cpu_s -= lvbench::Sum(before).cpu_s;
  return sum;
}

struct Outcome {
  int linked = 0;
  double link_s = 0;
  bool carries = false;
  lvbench::ProcessFigures idle;
};

Outcome RunLvdrvd(int ports) {
  Outcome outcome;
  const std::string log = lv::os::RunDir() + "/lvdrvd.log";
  pid_t pid = lvbench::Spawn({lvbench::LvdrvdProgram(LVDRVD_PATH)}, log);
  const std::string folder = lv::os::RunDir() + "/dev";
  outcome.link_s = WaitForLinks(folder, "COM", ports, outcome.linked);
  outcome.carries = CarriesBytes(folder + "/COM" + std::to_string(ports));
  outcome.idle = Idle({pid});
  double stop = lvbench::Stop(pid);
  if (stop > 5) std::printf("  (lvdrvd took %.1f s to end after SIGTERM)\n", stop);
  // The first thing lvdrvd said about a port without a pty.
  std::ifstream said(log);
  for (std::string line; std::getline(said, line);) {
    if (line.find("has no pty") != std::string::npos || line.find("Too many") != std::string::npos) {
      std::printf("  lvdrvd said: %s\n", line.c_str());
      break;
    }
  }
  return outcome;
}

Outcome RunSocat(int ports) {
  Outcome outcome;
  const std::string folder = lv::os::RunDir() + "/socat";
  std::filesystem::create_directories(folder);
  std::vector<pid_t> pids;
  for (int com = 1; com <= ports; ++com) {
    int device = (com - 1) / devsim::channels::kSerialPorts, p = (com - 1) % devsim::channels::kSerialPorts + 1;
    std::string address = "TCP:" + Dotted(DeviceAddress(device)) + ":" + std::to_string(lvbench::DataPort(p)) + ",nodelay";
    pids.push_back(lvbench::Spawn({"socat", "PTY,link=" + folder + "/COM" + std::to_string(com) + ",raw,echo=0", address},
                                  lv::os::RunDir() + "/socat.log"));
  }
  outcome.link_s = WaitForLinks(folder, "COM", ports, outcome.linked);
  outcome.carries = CarriesBytes(folder + "/COM" + std::to_string(ports));
  outcome.idle = Idle(pids);
  for (pid_t pid : pids) ::kill(pid, SIGTERM);
  for (pid_t pid : pids) lvbench::Stop(pid);
  return outcome;
}

void PrintRow(const char* what, double lvdrvd, double socat, const char* unit, int decimals) {
  char ratio[32] = "-";
  if (socat > 0) std::snprintf(ratio, sizeof ratio, "%.3f", lvdrvd / socat);
  std::printf("%-22s %14.*f %-4s %14.*f %-4s %12s\n", what, decimals, lvdrvd, unit, decimals, socat, unit, ratio);
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  lvbench::RememberFileLimit();
  const int ports = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 256) : 256;
  const int devices = (ports + devsim::channels::kSerialPorts - 1) / devsim::channels::kSerialPorts;
  std::string why;
  if (!lvbench::CanMakeInotifyInstances(why)) {
    std::printf("bench_pty_ports: cannot run: %s\n", why.c_str());
    return 2;
  }
  // The devices' listeners and every socat process's pty and socket.
  devsim::channels::ChannelServer::RaiseFileLimit(static_cast<std::size_t>(devices) + 16);
  char root[] = "/tmp/bench_pty_ports_XXXXXX";
  if (::mkdtemp(root) == nullptr) return 2;
  ::setenv("LV_ROOT", root, 1);
  ::setenv("LV_RUNDIR", root, 1);
  ::setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  std::vector<lvbench::MappedServer> servers(static_cast<std::size_t>(devices));
  for (int com = 1; com <= ports; ++com) {
    auto& server = servers[static_cast<std::size_t>((com - 1) / devsim::channels::kSerialPorts)];
    server.address = DeviceAddress((com - 1) / devsim::channels::kSerialPorts);
    server.com_of_port.push_back(com);
  }
  if (!lvbench::WriteDriverParameters(servers)) {
    std::printf("bench_pty_ports: cannot run: cannot write the driver's parameters under %s\n", root);
    return 2;
  }
  devsim::channels::EventLoop loop;
  if (!loop.Start(why)) {
    std::printf("bench_pty_ports: cannot run: no event loop for the devices: %s\n", why.c_str());
    return 2;
  }
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  serial.record_commands = false;
  std::vector<std::unique_ptr<devsim::channels::ChannelServer>> device_servers;
  for (int i = 0; i < devices; ++i) {
    device_servers.push_back(std::make_unique<devsim::channels::ChannelServer>(
        devsim::channels::ChannelOptions{DeviceAddress(i), false, {}, false, serial, &loop, false}));
    if (!device_servers.back()->Start(why)) {
      std::printf("bench_pty_ports: cannot run: devsim cannot listen: %s\n", why.c_str());
      return 2;
    }
  }

  Outcome lvdrvd = RunLvdrvd(ports);
  Outcome socat = RunSocat(ports);
  device_servers.clear();
  loop.Stop();
  std::filesystem::remove_all(root);

  std::printf("%d mapped ports of %d devices; then %d s idle\n", ports, devices, kIdleSeconds);
  std::printf("lvdrvd: %d of %d linked in %.2f s; the last (COM%d) carries bytes: %s\n", lvdrvd.linked, ports,
              lvdrvd.link_s, ports, lvdrvd.carries ? "yes" : "NO");
  std::printf("socat:  %d of %d linked in %.2f s; the last carries bytes: %s\n", socat.linked, ports, socat.link_s,
              socat.carries ? "yes" : "NO");
  if (lvdrvd.idle.ok && socat.idle.ok) {
    std::printf("%-22s %19s %19s %12s\n", "idle figures", "lvdrvd", "socat (one per port)", "lvdrvd/socat");
    PrintRow("CPU over the idle time", lvdrvd.idle.cpu_s, socat.idle.cpu_s, "s", 3);
    PrintRow("resident memory", static_cast<double>(lvdrvd.idle.rss_kib) / 1024, static_cast<double>(socat.idle.rss_kib) / 1024,
             "MiB", 1);
    PrintRow("descriptors", lvdrvd.idle.fds, socat.idle.fds, "", 0);
    PrintRow("threads", lvdrvd.idle.threads, socat.idle.threads, "", 0);
    PrintRow("inotify instances", lvdrvd.idle.inotify_instances, socat.idle.inotify_instances, "", 0);
    std::printf("lvdrvd per port: %.1f descriptors, %.2f threads, %.0f KiB\n",
                static_cast<double>(lvdrvd.idle.fds) / ports, static_cast<double>(lvdrvd.idle.threads) / ports,
                static_cast<double>(lvdrvd.idle.rss_kib) / ports);
  } else {
    std::printf("the idle figures could not be read (lvdrvd %s, socat %s)\n", lvdrvd.idle.ok ? "ok" : "ended",
                socat.idle.ok ? "ok" : "ended");
  }
  return lvdrvd.linked == ports && lvdrvd.carries ? 0 : 1;
}
