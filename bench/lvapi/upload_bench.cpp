// An 8 MiB image uploaded to devsim (flash time 0) with dsc_Upgrade,
// against the same bytes sent over a bare loopback TCP connection to a
// peer that answers once at the end. Counters: `ratio` (library time over
// bare time), throughput of both, and the CPU seconds of the calling
// thread (the library's own work) and of the whole process (devsim's
// receiving thread included).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bare_tcp_peer.h"
#include "session_devsim.h"

namespace {

constexpr std::uint64_t kImageSize = 8u << 20;

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string WriteImage() {
  const std::string path = "/tmp/lv_bench_upload_" + std::to_string(getpid()) + ".bin";
  std::vector<char> bytes(kImageSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void Upload8MiB(benchmark::State& state) {
  lvbench::SessionDevsim device(0);
  if (!device.Error().empty()) {
    state.SkipWithError(device.Error().c_str());
    return;
  }
  const int h = device.Handle();
  dsc_LibSetTimeout(h, 1000, 2);
  dsc_LibSetUpgTimeout(h, 60000);
  if (dsc_Login(h, "") != 1) {
    state.SkipWithError("login failed");
    return;
  }
  const std::string path = WriteImage();
  double library = 0, bare = 0, thread_cpu = 0, process_cpu = 0;
  for (auto _ : state) {
    const double thread_start = CpuSeconds(RUSAGE_THREAD);
    const double process_start = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    if (dsc_Upgrade(h, path.c_str()) != 1) {
      state.SkipWithError("upload failed");
      break;
    }
    library += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    thread_cpu += CpuSeconds(RUSAGE_THREAD) - thread_start;
    process_cpu += CpuSeconds(RUSAGE_SELF) - process_start;
    const double floor = lvbench::BareStream(kImageSize);
    if (floor < 0) state.SkipWithError("bare stream failed");
    bare += floor;
  }
  dsc_Logout(h);
  std::remove(path.c_str());
  const double n = static_cast<double>(state.iterations());
  const double mib = static_cast<double>(kImageSize) / (1 << 20);
  state.counters["upload_MiB_s"] = mib * n / library;
  state.counters["bare_MiB_s"] = mib * n / bare;
  state.counters["ratio"] = library / bare;
  state.counters["caller_cpu_s"] = thread_cpu / n;
  state.counters["process_cpu_s"] = process_cpu / n;
}

BENCHMARK(Upload8MiB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
