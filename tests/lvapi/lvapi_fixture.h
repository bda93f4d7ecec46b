// Shared fixture of the library's tests: a fresh library state per test,
// and devsim's engine in-process on loopback addresses.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "devsim/engine.h"
#include "devsim/search_record.h"
#include "devsim/start_when_free.h"
#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/lvapi.h"

namespace lvtest {

inline std::uint32_t Ip(const char* text) { return inet_addr(text); }

// What the search callback saw, in order. The callback takes no user
// value, so the record is process-wide.
struct SearchLog {
  std::vector<_DS_INFO> devices;
  std::vector<int> nulls_after;  // devices seen when each end-of-round call came
  int cancel_at_device = -1;     // return 0 for this device (0-based)
  int cancel_at_null = -1;       // return 0 for this end-of-round call (0-based)

  static SearchLog& Get() {
    static SearchLog log;
    return log;
  }
  static int Callback(_DS_INFO* info) {
    SearchLog& log = Get();
    if (info == nullptr) {
      int index = static_cast<int>(log.nulls_after.size());
      log.nulls_after.push_back(static_cast<int>(log.devices.size()));
      return index == log.cancel_at_null ? 0 : 1;
    }
    int index = static_cast<int>(log.devices.size());
    log.devices.push_back(*info);
    return index == log.cancel_at_device ? 0 : 1;
  }
};

class LvapiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lvapi::Library::Instance().ResetForTests();
    lvapi::HandleTable::Instance().ResetForTests();
    SearchLog::Get() = SearchLog{};
  }
  void TearDown() override {
    if (engine_) engine_->Stop();
    lvapi::HandleTable::Instance().ResetForTests();
  }

  // Starts `count` devices on 127.0.1.1 upwards.
  devsim::Engine& StartDevices(int count) {
    devsim::EngineConfig config;
    config.addresses = devsim::AddressSeries(Ip("127.0.1.1"), count);
    // The port is this run's (the resource lock), but another program on
    // the host may hold it for a while: wait for it rather than fail at once.
    std::string error = devsim::StartWhenPortFree(engine_, [&] { return std::make_unique<devsim::Engine>(config); });
    EXPECT_EQ(error, "") << "UDP port 4800 is held by another program";
    return *engine_;
  }

  // A record for device i as the search reports it over loopback.
  _DS_INFO RecordOf(int i) const {
    return devsim::SearchRecordOf(engine_->Devices()[static_cast<std::size_t>(i)]);
  }

  int Attach(const _DS_INFO& info, int timeout_ms = 50, int retries = 1) {
    int handle = -1;
    EXPECT_EQ(dsc_Attach(&info, &handle), 1);
    EXPECT_EQ(dsc_LibSetTimeout(handle, timeout_ms, retries), 1);
    return handle;
  }

  // The replies devsim sent to queries of `key`, once at least `expected`
  // of them are in its log (it logs a reply after sending it, so the
  // library may hold a reply before the log does), or after a second.
  std::vector<devsim::LoggedDatagram> SentReplies(std::uint8_t key, std::size_t expected = 0) {
    std::vector<devsim::LoggedDatagram> sent;
    for (int waited_ms = 0; waited_ms <= 1000; waited_ms += 5) {
      sent.clear();
      // Searches of other programs on this host's loopback may be answered
      // too: only replies of this key count.
      for (const auto& d : engine_->Log().Snapshot()) {
        if (d.direction == devsim::LoggedDatagram::Direction::kSent && !d.bytes.empty() &&
            d.bytes[0] == (key | 0x80)) {
          sent.push_back(d);
        }
      }
      if (sent.size() >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return sent;
  }

  std::unique_ptr<devsim::Engine> engine_;
};

}  // namespace lvtest
