// What the lvdrvd benchmarks share: the driver's parameters for a set of
// mapped ports, lvdrvd and socat as child processes, and what a process
// costs as /proc tells it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lvbench {

// One device server in the driver's parameters: its address (first octet
// most significant) and the COM number of each mapped port 1..16 (0: not
// mapped; 256 is stored as the registry stores it).
struct MappedServer {
  std::uint32_t address = 0;
  std::vector<int> com_of_port;  // index p - 1
};

// Rewrites the driver's Parameters key (under $LV_ROOT) for these servers,
// session recovery on, high-performance writes; false when it cannot.
bool WriteDriverParameters(const std::vector<MappedServer>& servers, std::uint32_t open_timeout_s = 5);

// Notes the open-file limit the benchmark was started with (call it first,
// before anything raises it): the programs it starts get that one, as
// they would from a shell.
void RememberFileLimit();

// A child process with its standard error in `log` (appended).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log);
// SIGTERM, then SIGKILL after 30 s; how long the process took to end.
double Stop(pid_t pid);

// The lvdrvd to measure: $LV_BENCH_LVDRVD when set (an older build, say),
// else the one built with the benchmark.
std::string LvdrvdProgram(const char* built);

// Opens the terminal in raw mode once it is there (up to `tries` × 10 ms).
int OpenWhenThere(const std::string& path, int tries = 500);

// The data port of serial port p (1..16) of a device.
std::uint16_t DataPort(int p);

// What a process holds now, from /proc; cpu_s is user + system time.
struct ProcessFigures {
  double cpu_s = 0;
  long rss_kib = 0;
  int fds = 0;
  int threads = 0;
  int inotify_instances = 0;
  bool ok = false;
};
ProcessFigures ReadProcessFigures(pid_t pid);

// Adds up the figures of several processes (each one's threads count).
ProcessFigures Sum(const std::vector<ProcessFigures>& figures);

// Can this user make the inotify instances lvdrvd's pty bridge takes now
// (its own, and one for each port a program holds open: two at least)?
// The reason when not.
bool CanMakeInotifyInstances(std::string& why);

}  // namespace lvbench
