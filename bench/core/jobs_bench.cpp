// The job system at scale.
//
// ReadLists100VsOne: the whole configuration read list of 100 devsim
// devices at once, against the same list for one device. The job queue
// hands over at most one job per 10 ms round, so the 100 lists can never
// take less than (100 x list length) rounds: that floor is printed beside
// the measured time. Counters:
//   one_device_ms        the one device's list, wall time
//   many_devices_ms      the 100 devices' lists, wall time
//   queue_floor_ms       100 x list length x 10 ms, the queue's own floor
//   ratio_to_one_device  many_devices_ms / one_device_ms (1 would be
//                        perfect parallelism)
//   floor_ratio          queue_floor_ms / one_device_ms: the best ratio
//                        the queue allows
//   over_floor           many_devices_ms / queue_floor_ms (1: the queue's
//                        pace is the whole cost)
// Adding the devices queues their attach and callback registration jobs;
// the queue drains them before the clock starts, so no pass measures them.
//
// IdleWorkers512: 512 device workers and the job queue with nothing to
// do; the counter idle_cpu_percent is the process's CPU time over wall
// time, in per cent of one core (the queue's thread sleeps while no job
// waits: about 0.4 % when it woke every 10 ms, about 0.01 % now).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/devsim_jobs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Waits until the queue has handed over every job and each device is
// attached (at most a minute).
bool WaitForAttachments(lvtest::DevsimJobs& system, const std::vector<lv::core::DevicePos>& devices) {
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  const auto attached = [&] {
    for (lv::core::DevicePos pos : devices) {
      if (!system.List().Records().At(pos)->HasState(lv::core::kAttached)) return false;
    }
    return true;
  };
  while (!(system.Jobs().Queue().Empty() && attached())) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void BM_ReadLists100VsOne(benchmark::State& state) {
  constexpr int kDevices = 100;
  lvtest::DevsimJobs system;
  std::string error = system.Start(kDevices + 1);
  if (!error.empty()) {
    state.SkipWithError(("devsim could not start: " + error).c_str());
    return;
  }
  std::vector<lv::core::DevicePos> many;
  for (int i = 0; i < kDevices; ++i) many.push_back(system.List().FindOrAddDevice(system.RecordOf(i)).pos);
  lv::core::DevicePos one = system.List().FindOrAddDevice(system.RecordOf(kDevices)).pos;
  std::vector<lv::core::DevicePos> all = many;
  all.push_back(one);
  if (!WaitForAttachments(system, all)) {
    state.SkipWithError("the devices' attach jobs did not drain");
    return;
  }
  std::size_t many_operations = 0;
  for (lv::core::DevicePos pos : many) many_operations += system.ReadListLength(pos);
  double one_total = 0, many_total = 0;
  std::size_t failures = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    failures += system.RunReadList(one).size();
    auto middle = Clock::now();
    failures += system.RunReadLists(many).size();
    auto end = Clock::now();
    one_total += Seconds(middle - start);
    many_total += Seconds(end - middle);
    state.SetIterationTime(Seconds(end - middle));
  }
  if (failures != 0) state.SkipWithError("a read list failed");
  const double passes = static_cast<double>(state.iterations());
  const double one_ms = one_total * 1000 / passes;
  const double many_ms = many_total * 1000 / passes;
  const double floor_ms = static_cast<double>(many_operations) *
                          static_cast<double>(lv::core::kJobQueueRound.count());
  state.counters["one_device_ms"] = one_ms;
  state.counters["many_devices_ms"] = many_ms;
  state.counters["queue_floor_ms"] = floor_ms;
  state.counters["ratio_to_one_device"] = one_ms > 0 ? many_ms / one_ms : 0;
  state.counters["floor_ratio"] = one_ms > 0 ? floor_ms / one_ms : 0;
  state.counters["over_floor"] = floor_ms > 0 ? many_ms / floor_ms : 0;
  state.SetLabel(std::to_string(kDevices) + " devices x " +
                 std::to_string(many_operations / static_cast<std::size_t>(kDevices)) + " reads, one hand-over per " +
                 std::to_string(lv::core::kJobQueueRound.count()) + " ms");
}
BENCHMARK(BM_ReadLists100VsOne)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleWorkers512(benchmark::State& state) {
  lv::core::MessageTexts texts{"/nonexistent"};
  lv::core::ProgramSettings switches;
  lv::core::TDsMessage messages{texts};
  lv::core::TMonMessage events{switches, texts};
  // A library that reaches no device: only the workers' idle cost counts.
  lv::core::DeviceJobs jobs{std::make_shared<lv::core::DeviceLibrary>(), &messages, &events};
  lv::core::TDsList list{&jobs};
  jobs.Bind(list.Records(), list.WorkRecord());
  for (int i = 0; i < 512; ++i) {
    _DS_INFO info{};
    info.dev_id = 0x80007200;
    info.dev_type = 0x7219;
    info.reach_ip = info.dev_ip = htonl(0x7f030000u + static_cast<std::uint32_t>(i) + 1);
    info.mac[4] = static_cast<std::uint8_t>(i >> 8);
    info.mac[5] = static_cast<std::uint8_t>(i);
    list.FindOrAddDevice(info);
  }
  while (!jobs.Queue().Empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  double percent = 0;
  for (auto _ : state) {
    double cpu = ProcessCpuSeconds();
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double wall = Seconds(Clock::now() - start);
    percent = (ProcessCpuSeconds() - cpu) / wall * 100;
  }
  state.counters["idle_cpu_percent"] = percent;
  jobs.ShutdownWorkers();
  list.DetachAll([](std::int32_t) {});
}
BENCHMARK(BM_IdleWorkers512)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
