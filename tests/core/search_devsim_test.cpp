// Searches through the library against devsim devices on loopback, merged
// into the managed list.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "devsim/engine.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "tests/core/devsim_jobs.h"
#include "tests/core/recording_jobs.h"

namespace lv::core {
namespace {

class SearchDevsimTest : public ::testing::Test {
 protected:
  void StartDevices(int count) {
    devsim::EngineConfig config;
    config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), count);
    engine_ = std::make_unique<devsim::Engine>(config);
    ASSERT_EQ(engine_->Start(), "");
    dsc_SetSearchOpt(100, 2);
  }
  void TearDown() override {
    list_.ShutdownSearch();
    if (engine_) engine_->Stop();
  }
  // Polls as the search window does, reading the results meanwhile.
  bool WaitForSearch() {
    for (int i = 0; i < 3000; ++i) {
      (void)list_.FoundCount();
      if (list_.FoundCount() > 0) (void)list_.FoundDsInfo(0);
      if (list_.SearchFinished()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  _DS_INFO RecordOf(int i) const { return lvtest::DevsimRecord(*engine_, i); }

  RecordingJobs jobs_;
  TDsList list_{&jobs_};
  std::unique_ptr<devsim::Engine> engine_;
};

TEST_F(SearchDevsimTest, BroadcastOf512MergedWithKeptDevicesSurviving) {
  StartDevices(512);
  // Two devices added by address before: one of them answers, one does not.
  _DS_INFO by_address = RecordOf(3);
  std::memset(by_address.mac, 0, 6);
  _DS_INFO gone{};
  gone.dev_id = 0x80007200;
  gone.dev_type = 0x7219;
  gone.reach_ip = gone.dev_ip = inet_addr("127.0.99.1");
  for (const _DS_INFO& info : {by_address, gone}) {
    list_.AddFoundDevices(list_.CurrentSearchToken(), &info, 1);
  }
  list_.MergeFoundDevices(true);
  // And one unkept device from an earlier broadcast.
  _DS_INFO earlier = gone;
  earlier.reach_ip = earlier.dev_ip = inet_addr("127.0.98.1");
  list_.ClearFoundList();
  list_.AddFoundDevices(list_.CurrentSearchToken(), &earlier, 1);
  list_.MergeFoundDevices(false);
  ASSERT_EQ(list_.ManagedCount(), 3u);

  list_.StartSearch(kBroadcastTarget);
  EXPECT_EQ(list_.ManagedCount(), 2u);  // the unkept device is dropped at once
  ASSERT_TRUE(WaitForSearch());
  ASSERT_EQ(list_.FoundCount(), 512u);
  EXPECT_EQ(list_.MergeFoundDevices(false), 513u);
  // The kept devices keep their places; the one that answered is no longer kept
  // and has learned its MAC.
  EXPECT_EQ(list_.ManagedIndexAt(0), 0);
  EXPECT_EQ(list_.ManagedIndexAt(1), 1);
  EXPECT_FALSE(list_.ManagedDevice(0)->HasState(kKept));
  EXPECT_EQ(std::memcmp(list_.Records().InfoAt(0).mac, engine_->Devices()[3].mac.data(), 6), 0);
  EXPECT_TRUE(list_.ManagedDevice(1)->HasState(kKept));
  // One record per device ever seen.
  EXPECT_EQ(list_.Records().Size(), 514u);
}

TEST_F(SearchDevsimTest, StopThenNewSearchGetsOnlyItsOwnResults) {
  StartDevices(40);
  list_.StartSearch(kBroadcastTarget);
  list_.StopSearch();
  list_.StartSearch(engine_->Devices()[7].addr);  // at once, while the first winds down
  ASSERT_TRUE(WaitForSearch());
  ASSERT_EQ(list_.FoundCount(), 1u);
  EXPECT_EQ(list_.FoundDsInfo(0).reach_ip, engine_->Devices()[7].addr);
  EXPECT_TRUE(list_.SearchFinished());
}

TEST_F(SearchDevsimTest, ShutdownStopsARunningSearch) {
  StartDevices(8);
  dsc_SetSearchOpt(200, 50);
  list_.StartSearch(kBroadcastTarget);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto start = std::chrono::steady_clock::now();
  list_.ShutdownSearch();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(list_.SearchFinished());
}

}  // namespace
}  // namespace lv::core
