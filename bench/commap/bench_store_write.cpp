// The COM mapping store write of 512 servers with 16 ports each: one store
// transaction (WriteComMapping) against the same values written one
// transaction each.
//
// The one-transaction side is timed whole, and the file replacements it
// causes are counted with inotify: each file of the store must be
// rewritten exactly once. The per-value side rewrites the full-size files
// once per value, so it is timed over the first kSlowServers servers of an
// already full store and scaled to all 512.
//
// Runs in a private temporary store; it never touches the user's.
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/store_nt.h"
#include "lvadmin/commap/winini_ports.h"
#include "platform/os/store_paths.h"

using namespace lv::commap;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kServers = 512;
constexpr int kSlowServers = 8;

// Each variant differs in every value from the others, so that every
// write is a real change (the store skips unchanged values).
std::vector<_SVRCOMINFO> FullTable(uint8_t variant) {
  std::vector<_SVRCOMINFO> table(kServers);
  for (int i = 0; i < kServers; ++i) {
    table[i].info.dev_id = 0x80007200 + variant;
    table[i].info.dev_type = static_cast<uint16_t>(0x7816 + variant);
    table[i].info.reach_ip = ReachIpFromNumber(0x0A000000u + (variant << 16) + 1 + i);
    table[i].port_count = kPortsPerServer;
    for (int port = 0; port < kPortsPerServer; ++port) {
      ComMapPort& mapped = table[i].ports[port];
      mapped = DefaultMappedPort(static_cast<uint16_t>((i * kPortsPerServer + port + variant) % kComNumbers));
      mapped.enabled = variant == 1 ? 1 : 0;
      mapped.mode = variant;
      mapped.fifo = variant;
      mapped.baud_index = variant;
    }
  }
  return table;
}

// Counts files renamed into place (how the store replaces a file).
class RewriteCounter {
 public:
  RewriteCounter() : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, lv::os::StoreRoot().c_str(), IN_MOVED_TO);
    inotify_add_watch(fd_, (lv::os::StoreRoot() + "/registry").c_str(), IN_MOVED_TO);
    inotify_add_watch(fd_, (lv::os::RunDir() + "/registry").c_str(), IN_MOVED_TO);
  }
  ~RewriteCounter() { close(fd_); }

  std::map<std::string, int> Take() {
    std::map<std::string, int> counts;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t size; (size = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + size;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        if (event->len) ++counts[event->name];
        p += sizeof(inotify_event) + event->len;
      }
    }
    return counts;
  }

 private:
  int fd_;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The values of one server, each change its own transaction; answers the
// number of writes.
int WriteServerValueByValue(int number, const _SVRCOMINFO& entry) {
  RegHandle server = RegHandle::Create(HKEY_LOCAL_MACHINE, std::string(kNtParametersKey) + "\\Server" +
                                                              std::to_string(number));
  RegWriter writer;
  writer.Dword(server.get(), "APID", entry.info.dev_id);
  writer.Dword(server.get(), "HWID", entry.info.dev_type);
  writer.Dword(server.get(), "IPAddress", AddressNumber(entry.info));
  std::vector<BYTE> flags(16), com(16), mode(16), fifo(16);
  for (int port = 0; port < kPortsPerServer; ++port) {
    flags[port] = entry.ports[port].enabled;
    com[port] = static_cast<BYTE>((entry.ports[port].com_index + 1) % 256);
    mode[port] = entry.ports[port].mode;
    fifo[port] = entry.ports[port].fifo;
  }
  writer.Binary(server.get(), "PortFlag", flags);
  writer.Binary(server.get(), "COMNO", com);
  writer.Binary(server.get(), "TransmissionMode", mode);
  writer.Binary(server.get(), "FIFO", fifo);
  for (int port = 0; port < kPortsPerServer; ++port) {
    WritePortSettings(entry.ports[port].com_index + 1, entry.ports[port]);
  }
  if (!writer.ok()) std::fprintf(stderr, "write failed: %s\n", writer.error().c_str());
  return 7 + kPortsPerServer;
}

}  // namespace

int main() {
  char root_template[] = "/tmp/lv-bench-commap-XXXXXX";
  const std::string base = mkdtemp(root_template);
  setenv("LV_ROOT", (base + "/root").c_str(), 1);
  setenv("LV_RUNDIR", (base + "/run").c_str(), 1);
  lv::os::EnsurePrivateDir(lv::os::StoreRoot() + "/registry");
  lv::os::EnsurePrivateDir(lv::os::RunDir() + "/registry");

  WriteComMappingNt(FullTable(0));  // full-size files for both sides
  const std::vector<_SVRCOMINFO> table = FullTable(1);

  RewriteCounter counter;
  auto start = Clock::now();
  StoreResult result = WriteComMappingNt(table);
  const double one = Seconds(Clock::now() - start);
  std::map<std::string, int> rewrites = counter.Take();
  bool once = !rewrites.empty();
  std::printf("one transaction: %d servers x %d ports in %.3f s (%s)\n", kServers, kPortsPerServer, one,
              result.ok() ? "ok" : result.detail.c_str());
  for (const auto& [file, count] : rewrites) {
    std::printf("  %s rewritten %d time(s)\n", file.c_str(), count);
    once = once && count == 1;
  }

  const std::vector<_SVRCOMINFO> other = FullTable(2);
  int writes = 0;
  start = Clock::now();
  for (int i = 0; i < kSlowServers; ++i) writes += WriteServerValueByValue(i + 1, other[i]);
  const double measured = Seconds(Clock::now() - start);
  const double per_write = measured / writes;
  const int all_writes = kServers * (7 + kPortsPerServer) + 3;  // + Servers, SessionRecovery, Ports
  const double each = per_write * all_writes;
  std::printf("one transaction per value: %d writes in %.3f s (%.2f ms each), scaled to %d writes: %.1f s\n",
              writes, measured, per_write * 1000, all_writes, each);
  std::printf("ratio (per value / one transaction): %.0fx\n", each / one);
  std::printf("one rewrite of each file: %s\n", once ? "yes" : "NO");

  std::filesystem::remove_all(base);
  return once && result.ok() ? 0 : 1;
}
