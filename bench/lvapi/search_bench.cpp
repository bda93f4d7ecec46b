// Broadcast search of devsim devices over loopback.
//
// 511 devices: all must be found; the wall time is given as a ratio to the
// protocol's floor (rounds x window: the last round must stay quiet for a
// whole window each time), with the CPU seconds the search used.
// 512 devices: the search ends at the cap inside its first round, each
// device found once.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <set>

#include "devsim/engine.h"
#include "lvapi/lvapi.h"

namespace {

constexpr int kWindowMs = 100;
constexpr int kRounds = 2;

std::vector<_DS_INFO> g_found;
int CollectDevice(_DS_INFO* info) {
  if (info != nullptr) g_found.push_back(*info);
  return 1;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SearchDevices(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  devsim::EngineConfig config;
  config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), count);
  devsim::Engine engine(config);
  if (std::string error = engine.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  dsc_SetSearchOpt(kWindowMs, kRounds);
  double wall = 0;
  double cpu = 0;
  std::size_t unique = 0;
  for (auto _ : state) {
    g_found.clear();
    double cpu_start = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    int result = dsc_EnumSearch(0, CollectDevice);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = CpuSeconds() - cpu_start;
    if (result != 1) state.SkipWithError("search failed");
    std::set<std::uint32_t> addresses;
    for (const auto& info : g_found) addresses.insert(info.reach_ip);
    unique = addresses.size();
  }
  engine.Stop();
  state.counters["found"] = static_cast<double>(g_found.size());
  state.counters["found_once"] = static_cast<double>(unique);
  state.counters["wall_over_floor"] = wall / (kRounds * kWindowMs / 1000.0);
  state.counters["cpu_s"] = cpu;
  state.counters["requests"] = static_cast<double>(engine.Log().Received(1).size()) /
                               static_cast<double>(state.iterations());
}

BENCHMARK(SearchDevices)->Arg(511)->Arg(512)->Iterations(3)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
