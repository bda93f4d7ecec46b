// Several threads at once: exchanges beyond the thirteen local ports, and
// attach/detach racing on the handle table.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/lvapi/lvapi_fixture.h"

namespace lvtest {
namespace {

class ConcurrencyTest : public LvapiTest {};

TEST_F(ConcurrencyTest, MoreExchangesThanPortsAllSucceed) {
  // Every reply comes late, so all thirteen ports are held at once and the
  // later exchanges must wait for a free one.
  constexpr int kThreads = 20;
  StartDevices(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    engine_->DeviceFaults().Set(i, devsim::FaultPlan{.delay_ms = 40});
  }
  std::vector<int> handles;
  for (int i = 0; i < kThreads; ++i) handles.push_back(Attach(RecordOf(i), 2000, 1));
  std::vector<int> results(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      _DS_INFO info = RecordOf(i);
      results[static_cast<std::size_t>(i)] = dsc_GetDSINFO(handles[static_cast<std::size_t>(i)], &info);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], 1) << i;
  EXPECT_EQ(engine_->Log().Received(0x01).size(), static_cast<std::size_t>(kThreads));
}

TEST_F(ConcurrencyTest, AttachAndDetachFromManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      _DS_INFO info{};
      info.dev_ip = static_cast<std::uint32_t>(t);
      for (int round = 0; round < kRounds; ++round) {
        int handle = -1;
        if (dsc_Attach(&info, &handle) != 1) ++failures;
        auto slot = lvapi::HandleTable::Instance().View(handle);
        if (!slot || slot->record.dev_ip != info.dev_ip) ++failures;
        if (dsc_LibSetTimeout(handle, round, 1) != 1) ++failures;
        if (dsc_Detach(handle) != 1) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (int h = 0; h < kThreads; ++h) EXPECT_FALSE(lvapi::HandleTable::Instance().View(h));
}

TEST_F(ConcurrencyTest, SearchesWaitForEachOther) {
  StartDevices(2);
  dsc_SetSearchOpt(40, 2);
  int results[2] = {0, 0};
  std::thread first([&] { results[0] = dsc_EnumSearch(0, SearchLog::Callback); });
  std::thread second([&] { results[1] = dsc_EnumSearch(0, SearchLog::Callback); });
  first.join();
  second.join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
  // Run one after the other, each search's socket gets the first port of
  // the series; overlapping, the second would have taken the next one.
  auto requests = engine_->Log().Received(0x01);
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests) EXPECT_EQ(request.from_port, 13316);
  EXPECT_EQ(SearchLog::Get().devices.size(), 4u);
}

}  // namespace
}  // namespace lvtest
