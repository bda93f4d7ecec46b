// The driver store's worst case through the platform layer: 512 servers of
// 16 ports (7 values each, about 3,600 registry values) and 8,192 win.ini
// lines, written in one transaction, against the same values written one
// transaction each.
//
// The one-per-write side would take minutes in full, so it is timed on a
// sample of writes into a store that already holds the full content (each
// write then rewrites a full-size file, as it would late in a real run) and
// scaled to the full count. Prints both times and their ratio, and checks
// that the one transaction rewrote each file exactly once.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/store/transaction.h"

namespace {

constexpr int kServers = 512;
constexpr int kPorts = 16;
constexpr int kSample = 200;

using Clock = std::chrono::steady_clock;

struct Write {
  int server;   // 1-based; 0 for a win.ini line
  int item;     // value index 0..6, or the port line number
};

std::vector<Write> AllWrites() {
  std::vector<Write> writes;
  for (int s = 1; s <= kServers; ++s) {
    for (int v = 0; v < 7; ++v) writes.push_back({s, v});
    for (int p = 0; p < kPorts; ++p) writes.push_back({0, (s - 1) * kPorts + p});
  }
  return writes;
}

bool Apply(const Write& write, DWORD generation) {
  if (write.server == 0) {
    std::string key = "COM" + std::to_string(write.item + 1) + ":";
    std::string value = std::to_string(9600 + generation) + ",n,8,1 ";
    return WriteProfileStringA("Ports", key.c_str(), value.c_str()) != FALSE;
  }
  static const char* const kNames[] = {"APID", "HWID", "IPAddress", "PortFlag", "COMNO", "TransmissionMode", "FIFO"};
  std::string path = "SYSTEM\\CurrentControlSet\\Services\\lvdrv\\Parameters\\Server" + std::to_string(write.server);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  LONG result;
  if (write.item < 3) {
    DWORD value = 0x80007200u + generation + static_cast<DWORD>(write.server);
    result = RegSetValueExA(key, kNames[write.item], 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
  } else {
    std::vector<BYTE> bytes(16, static_cast<BYTE>(generation + static_cast<DWORD>(write.item)));
    result = RegSetValueExA(key, kNames[write.item], 0, REG_BINARY, bytes.data(), 16);
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main() {
  char pattern[] = "/tmp/lv-bench-store-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  setenv("LV_ROOT", pattern, 1);
  setenv("LV_RUNDIR", (std::string(pattern) + "/run").c_str(), 1);

  const std::vector<Write> writes = AllWrites();
  unsigned long rewrites_before = lv::store::RewriteCount();
  auto start = Clock::now();
  {
    lv::store::Transaction transaction;
    for (const Write& write : writes) Apply(write, 1);
    if (!transaction.Commit()) return 1;
  }
  double one_transaction = Seconds(start);
  unsigned long rewrites = lv::store::RewriteCount() - rewrites_before;

  start = Clock::now();
  for (int i = 0; i < kSample; ++i) Apply(writes[static_cast<std::size_t>(i * 37) % writes.size()], 2);
  double per_write = Seconds(start) / kSample;
  double one_each = per_write * static_cast<double>(writes.size());

  std::printf("store write of %d servers x %d ports: %zu writes (%d registry values, %d win.ini lines)\n", kServers,
              kPorts, writes.size(), kServers * 7, kServers * kPorts);
  std::printf("  one transaction:         %9.3f s  (%lu file rewrites; expected 2)\n", one_transaction, rewrites);
  std::printf("  one transaction each:    %9.3f s  (%.2f ms per write, timed on %d writes, scaled)\n", one_each,
              per_write * 1000.0, kSample);
  std::printf("  ratio one-each / one:    %9.1f x\n", one_each / one_transaction);

  std::string cleanup = std::string("rm -rf '") + pattern + "'";
  if (std::system(cleanup.c_str()) != 0) return 1;
  return rewrites == 2 ? 0 : 1;
}
