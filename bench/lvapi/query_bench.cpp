// 1000 sequential dsc_GetName calls to one devsim device over loopback,
// against the bare floor: the same 20-byte request and its 60-byte reply
// on one already open UDP socket. The counter `ratio` is the time per
// call over the bare round trip; what lies between is the library's own
// work per query (a fresh socket bound on the port series, the reply
// wait, the copy).
//
// The device is taken as found by a unicast search (flags bit 0), so no
// temporary neighbour entry or route is made: that step needs
// CAP_NET_ADMIN and is a host-table change, not a query cost.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "devsim/engine.h"
#include "devsim_record.h"
#include "lvapi/lvapi.h"

namespace {

constexpr int kCalls = 1000;

// Seconds for kCalls request/reply round trips on one open socket; < 0 on
// a lost reply.
double BareRoundTrips(const devsim::Device& device) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(4800);
  to.sin_addr.s_addr = device.addr;
  std::uint8_t request[20] = {0x10, 0, 0, 20, 0, 0, 0, 0};
  std::memcpy(request + 8, device.id_bytes.data(), 4);
  std::memcpy(request + 12, device.type_bytes.data(), 2);
  std::memcpy(request + 14, device.mac.data(), 6);
  std::uint8_t reply[128];
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1 || recv(fd, reply, sizeof reply, 0) != 60) {
      close(fd);
      return -1;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(fd);
  return seconds;
}

void GetNameSequential(benchmark::State& state) {
  devsim::EngineConfig config;
  config.addresses = {inet_addr("127.0.1.1")};
  devsim::Engine engine(config);
  if (std::string error = engine.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  _DS_INFO info = lvbench::UnicastRecordOf(engine.Devices()[0]);
  int32_t handle = -1;
  dsc_Attach(&info, &handle);
  double library = 0;
  double bare = 0;
  for (auto _ : state) {
    char name[40];
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
      if (dsc_GetName(handle, name) != 1) {
        state.SkipWithError("dsc_GetName failed");
        break;
      }
    }
    library += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Measured right after, in turn: both see the same load of the host.
    double round_trips = BareRoundTrips(engine.Devices()[0]);
    if (round_trips < 0) state.SkipWithError("bare round trip lost a reply");
    bare += round_trips;
  }
  dsc_Detach(handle);
  engine.Stop();
  const double calls = static_cast<double>(kCalls) * static_cast<double>(state.iterations());
  state.counters["call_us"] = library / calls * 1e6;
  state.counters["bare_rtt_us"] = bare / calls * 1e6;
  state.counters["ratio"] = library / bare;
}

BENCHMARK(GetNameSequential)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
