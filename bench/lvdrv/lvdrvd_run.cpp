/*
 * Sets up and measures lvdrvd benchmark runs. It writes the driver's Parameters key with one
 * Server<n> subkey per device server, and starts children with their standard error appended to a
 * log. It stops them with SIGTERM, then SIGKILL, and reads a process's CPU, memory, thread,
 * descriptor and inotify counts from /proc. RememberFileLimit must run before anything raises the
 * open-file limit, so that Spawn can restore the starting limit in each child.
 */
#include "bench/lvdrv/lvdrvd_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "bench/lvdrv/echo_figures.h"
#include "devsim/channels/channel_server.h"
#include "platform/registry/registry.h"
#include "tests/lvdrv/process_figures.h"

namespace lvbench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kParameters = "System\\CurrentControlSet\\Services\\lvdrv\\Parameters";

void SetDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// Each of the 16 ports has one byte in PortFlag and COMNO, and entries past the 16th are ignored.
// `ports` grows by each mapped port, so the caller can total it over all servers.
bool WriteServer(HKEY parameters, int index, const MappedServer& server, int& ports) {
  HKEY key = nullptr;
  std::string name = "Server" + std::to_string(index);
  if (RegCreateKeyExA(parameters, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  SetDword(key, "APID", 0x1234);
  SetDword(key, "HWID", 0x0102);
  SetDword(key, "IPAddress", server.address);
  BYTE flags[16] = {}, comno[16] = {}, zero[16] = {};
  for (std::size_t p = 0; p < server.com_of_port.size() && p < 16; ++p) {
    if (server.com_of_port[p] == 0) continue;
    flags[p] = 1;
    // COMNO holds one byte, so COM 256 is stored as 0 while its flag stays 1.
    comno[p] = static_cast<BYTE>(server.com_of_port[p] % 256);
    ++ports;
  }
  RegSetValueExA(key, "PortFlag", 0, REG_BINARY, flags, 16);
  RegSetValueExA(key, "COMNO", 0, REG_BINARY, comno, 16);
  RegSetValueExA(key, "TransmissionMode", 0, REG_BINARY, zero, 16);
  RegSetValueExA(key, "FIFO", 0, REG_BINARY, zero, 16);
  RegCloseKey(key);
  return true;
}

// The "Name:   value" line of /proc/<pid>/status as a number.
long StatusNumber(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // A prefix test on the line. atol skips the blanks after the colon, so "VmRSS:   2048 kB"
    // gives 2048.
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  }
  return -1;
}

rlimit started_limit{};
bool limit_remembered = false;

}  // namespace

void RememberFileLimit() { limit_remembered = ::getrlimit(RLIMIT_NOFILE, &started_limit) == 0; }

bool WriteDriverParameters(const std::vector<MappedServer>& servers, std::uint32_t open_timeout_s) {
  HKEY parameters = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kParameters, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &parameters,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  int ports = 0;
  bool ok = true;
  // Subkeys are numbered from 1, and the loop stops at the first server that fails. The summary
  // values below are written either way.
  for (std::size_t i = 0; i < servers.size() && ok; ++i) ok = WriteServer(parameters, static_cast<int>(i) + 1, servers[i], ports);
  SetDword(parameters, "Servers", static_cast<DWORD>(servers.size()));
  SetDword(parameters, "SessionRecovery", 1);
  SetDword(parameters, "OpenTimeOut", open_timeout_s);
  SetDword(parameters, "ResentTimeOut", 0);
  SetDword(parameters, "Ports", static_cast<DWORD>(ports));
  RegCloseKey(parameters);
  return ok;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  pid_t pid = ::fork();
  // fork returns 0 in the child. The parent gets the child's pid, or -1 when fork fails.
  if (pid != 0) return pid;
  // The child runs with the limit the benchmark started with, not with whatever was raised since.
  if (limit_remembered) ::setrlimit(RLIMIT_NOFILE, &started_limit);
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) ::dup2(fd, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

double Stop(pid_t pid) {
  auto start = Clock::now();
  ::kill(pid, SIGTERM);
  for (;;) {
    // Polls every 5 ms instead of blocking, so that the 30 s limit can be checked. Reaping here
    // leaves no zombie, and the time returned includes a forced kill.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (Clock::now() - start > std::chrono::seconds(30)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string LvdrvdProgram(const char* built) {
  const char* other = std::getenv("LV_BENCH_LVDRVD");
  return other != nullptr && *other != '\0' ? other : built;
}

int OpenWhenThere(const std::string& path, int tries) {
  for (int i = 0; i < tries; ++i) {
    int fd = OpenRawTerminal(path);
    if (fd >= 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::uint16_t DataPort(int p) { return static_cast<std::uint16_t>(devsim::channels::kFirstDataPort + p - 1); }

ProcessFigures ReadProcessFigures(pid_t pid) {
  ProcessFigures figures;
  figures.cpu_s = ProcessCpuSeconds(pid);
  figures.rss_kib = StatusNumber(pid, "VmRSS");
  figures.threads = static_cast<int>(StatusNumber(pid, "Threads"));
  // Descriptors and inotify instances as the tests count them.
  const lvdrvtest::ProcessFigures held = lvdrvtest::ReadProcessFigures(pid);
  // A negative descriptor count becomes 0. A vanished process fails `ok`, because StatusNumber
  // then gives -1.
  figures.fds = std::max(held.fds, 0);
  figures.inotify_instances = held.inotify_instances;
  figures.ok = figures.cpu_s >= 0 && figures.rss_kib >= 0 && figures.threads > 0;
  return figures;
}

ProcessFigures Sum(const std::vector<ProcessFigures>& figures) {
  ProcessFigures sum;
  // An empty list is not ok, and a single failed reading makes the whole sum not ok.
  sum.ok = !figures.empty();
  for (const auto& f : figures) {
    sum.cpu_s += f.cpu_s;
    sum.rss_kib += f.rss_kib;
    sum.fds += f.fds;
    sum.threads += f.threads;
    sum.inotify_instances += f.inotify_instances;
    sum.ok = sum.ok && f.ok;
  }
  return sum;
}

bool CanMakeInotifyInstances(std::string& why) {
  // Makes two at once, as the bridge needs at least two. errno is taken before close can change
  // it, and both instances are closed again.
  int fds[2] = {::inotify_init1(IN_CLOEXEC), ::inotify_init1(IN_CLOEXEC)};
  const int error = errno;
  const bool made = fds[0] >= 0 && fds[1] >= 0;
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  if (made) return true;
  why = std::string("no inotify instance can be made (") + std::strerror(error) +
        "; see fs.inotify.max_user_instances)";
  return false;
}

}  // namespace lvbench
