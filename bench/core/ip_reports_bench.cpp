// One report added to a full IP report list (4096 devices): a device
// already listed, and a device not listed, which takes the place of the
// entry silent the longest. A flood of made-up reports pays the second on
// every datagram.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "lvadmin/core/devlist/ip_reports.h"

namespace {

using lv::core::kIpReportBytes;
using lv::core::kMaxIpReports;

// Device i: its number in the MAC's last three bytes.
void Number(std::uint8_t (&report)[kIpReportBytes], std::uint32_t i) {
  report[49] = static_cast<std::uint8_t>(i >> 16);
  report[50] = static_cast<std::uint8_t>(i >> 8);
  report[51] = static_cast<std::uint8_t>(i);
}

void Fill(lv::core::IpReportList& list, std::uint8_t (&report)[kIpReportBytes]) {
  for (std::uint32_t i = 0; i < kMaxIpReports; ++i) {
    Number(report, i);
    list.AddIpReport(report, 45000.0);
  }
}

void BM_IpReportKnownDeviceInFullList(benchmark::State& state) {
  lv::core::IpReportList list;
  std::uint8_t report[kIpReportBytes] = {};
  Fill(list, report);
  std::uint32_t i = 0;
  for (auto _ : state) {
    Number(report, (i++ * 2654435761U) % kMaxIpReports);  // all over the list
    benchmark::DoNotOptimize(list.AddIpReport(report, 45000.5));
  }
}
BENCHMARK(BM_IpReportKnownDeviceInFullList);

void BM_IpReportNewDeviceInFullList(benchmark::State& state) {
  lv::core::IpReportList list;
  std::uint8_t report[kIpReportBytes] = {};
  Fill(list, report);
  std::uint32_t i = kMaxIpReports;
  for (auto _ : state) {
    Number(report, i++);
    benchmark::DoNotOptimize(list.AddIpReport(report, 45000.5));
  }
  state.counters["entries"] = static_cast<double>(list.Count());
}
BENCHMARK(BM_IpReportNewDeviceInFullList);

}  // namespace

BENCHMARK_MAIN();
