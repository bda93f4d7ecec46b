// Broadcast search of 512 devsim devices on loopback and the merge of the
// results into the managed list. The timed part is the merge (from the
// search's end to the merged list); the counters give the size of one
// device record and the search time.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "devsim/engine.h"
#include "lvadmin/core/devlist/ds_list.h"

namespace {

void BM_SearchAndMerge512(benchmark::State& state) {
  setenv("LV_LOCAL_ADDRS", "127.0.0.1", 0);
  devsim::EngineConfig config;
  config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), 512);
  devsim::Engine engine(config);
  std::string error = engine.Start();
  if (!error.empty()) {
    state.SkipWithError(("devsim could not start: " + error).c_str());
    return;
  }
  dsc_SetSearchOpt(100, 2);
  double search_ms = 0;
  std::size_t merged = 0;
  std::unique_ptr<lv::core::TDsList> previous;
  for (auto _ : state) {
    state.PauseTiming();
    previous.reset();
    auto owned = std::make_unique<lv::core::TDsList>();
    lv::core::TDsList& list = *owned;
    auto start = std::chrono::steady_clock::now();
    list.StartSearch(lv::core::kBroadcastTarget);
    while (!list.SearchFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    search_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
    merged = list.MergeFoundDevices(false);
    benchmark::DoNotOptimize(merged);
    previous = std::move(owned);  // freed while paused in the next round
  }
  previous.reset();
  engine.Stop();
  state.counters["devices"] = static_cast<double>(merged);
  state.counters["record_bytes"] = static_cast<double>(sizeof(lv::core::DeviceRecord));
  state.counters["search_ms"] = search_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchAndMerge512)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
