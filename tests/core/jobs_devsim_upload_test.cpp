// Uploads and the device log through the job queue, the device's worker
// and the real library against a devsim device with management sessions:
// the data arrive byte for byte, the record's progress moves through the
// sending (20) and flash-writing (40) phases, a cancel from the caller in
// either phase ends the job with -4, and the device log lands in the log
// device's buffer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "devsim/session/device_files.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_runner.h"
#include "tests/core/devsim_jobs.h"

namespace lv::core {
namespace {

struct ProgressSample {
  std::int32_t code, phase, percent;  // as the library reported them
  std::int32_t record_code, record_phase, record_percent;  // the record's afterwards
  int returned;
};

// Sees every progress report of the record on its way to DsProgressProc:
// records what the record holds afterwards, and can hold the library in
// one phase until the test has cancelled.
class ProgressObserver {
 public:
  static ProgressObserver& Instance() {
    static ProgressObserver observer;
    return observer;
  }
  void Reset(DeviceRecord* record, std::int32_t hold_phase = -1) {
    std::lock_guard<std::mutex> guard(lock_);
    record_ = record;
    hold_phase_ = hold_phase;
    held_ = released_ = false;
    samples_.clear();
  }
  // Waits until the library reports the hold phase (bounded).
  bool WaitHeld() {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return held_; });
  }
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<ProgressSample> Samples() {
    std::lock_guard<std::mutex> guard(lock_);
    return samples_;
  }

  static int Callback(std::int32_t code, std::int32_t phase, std::int32_t percent, std::int32_t user) {
    return Instance().Report(code, phase, percent, user);
  }

 private:
  int Report(std::int32_t code, std::int32_t phase, std::int32_t percent, std::int32_t user) {
    DeviceRecord* record = nullptr;
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (phase == hold_phase_ && !held_) {
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(guard, std::chrono::seconds(20), [&] { return released_; });
      }
      record = record_;
    }
    int returned = DsProgressProc(code, phase, percent, user);
    if (record == nullptr) return returned;
    std::lock_guard<std::mutex> guard(lock_);
    samples_.push_back({code, phase, percent, record->runtime.progress_code.load(),
                        record->runtime.progress_phase.load(), record->runtime.progress_percent.load(), returned});
    return returned;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  DeviceRecord* record_ = nullptr;
  std::int32_t hold_phase_ = -1;
  bool held_ = false;
  bool released_ = false;
  std::vector<ProgressSample> samples_;
};

// The real library, with the observer put in front of the progress
// callback the workers register.
class ObservedLibrary : public LvapiLibrary {
 public:
  std::int32_t LibSetProc(std::int32_t h, DSC_PROGRESS_PROC proc, std::int32_t user) override {
    return LvapiLibrary::LibSetProc(h, proc == DsProgressProc ? ProgressObserver::Callback : proc, user);
  }
};

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 251);
  return bytes;
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

class JobsDevsimUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(devices_.Start(1), "");
    ASSERT_EQ(devices_.StartSessions(), "");
    pos_ = devices_.List().FindOrAddDevice(devices_.RecordOf(0)).pos;
    ProgressObserver::Instance().Reset(&Record());
  }
  void TearDown() override { ProgressObserver::Instance().Reset(nullptr); }

  DeviceRecord& Record() { return *devices_.List().Records().At(pos_); }

  lvtest::DevsimJobs devices_{std::make_shared<ObservedLibrary>()};
  DevicePos pos_ = -1;
};

TEST_F(JobsDevsimUploadTest, AnUploadArrivesWholeWithProgressThroughBothPhases) {
  struct Case {
    std::uint32_t code;
    std::uint8_t command;
  };
  const Case cases[] = {{op::kUpgrade, 5}, {op::kUpgradeWeb, 6}};
  const std::vector<std::uint8_t> data = Pattern(1000);
  const std::string path = WriteFile("firmware.rom", data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ProgressObserver::Instance().Reset(&Record());
    ASSERT_EQ(devices_.Run(pos_, op::kLogin), 1);
    const std::size_t uploads_before = devices_.Sessions().Uploads().size();
    EXPECT_EQ(devices_.Run(pos_, c.code, 0, 0, path), 1);

    const auto uploads = devices_.Sessions().Uploads();
    ASSERT_EQ(uploads.size(), uploads_before + 1);
    EXPECT_EQ(uploads.back().command, c.command);
    EXPECT_EQ(uploads.back().bytes, data);

    // Phase 20 while sending, then 40 while the device writes, each rising
    // to 100; the record holds every report as it came.
    const auto samples = ProgressObserver::Instance().Samples();
    ASSERT_FALSE(samples.empty());
    std::int32_t phase = 20, percent = -1;
    std::vector<std::int32_t> last_percent_of_phase(41, -1);
    for (const ProgressSample& s : samples) {
      EXPECT_EQ(s.code, static_cast<std::int32_t>(0x80000000u | c.command));
      EXPECT_EQ(s.record_code, s.code);
      EXPECT_EQ(s.record_phase, s.phase);
      EXPECT_EQ(s.record_percent, s.percent);
      EXPECT_EQ(s.returned, 1);
      ASSERT_TRUE(s.phase == 20 || s.phase == 40) << s.phase;
      if (s.phase != phase) {
        EXPECT_EQ(phase, 20);  // 20 only ever turns into 40
        phase = s.phase;
        percent = -1;
      }
      EXPECT_GE(s.percent, percent);
      percent = s.percent;
      last_percent_of_phase[static_cast<std::size_t>(s.phase)] = s.percent;
    }
    EXPECT_EQ(last_percent_of_phase[20], 100);
    EXPECT_EQ(last_percent_of_phase[40], 100);
    EXPECT_EQ(Record().runtime.progress_phase.load(), 40);
    EXPECT_EQ(Record().runtime.progress_percent.load(), 100);
    EXPECT_EQ(Record().runtime.last_result.load(), 1);
    EXPECT_EQ(devices_.Run(pos_, op::kLogout), 1);
  }
}

TEST_F(JobsDevsimUploadTest, ACancelInEitherPhaseEndsTheUpgradeWithMinus4) {
  const std::vector<std::uint8_t> data = Pattern(1000);
  const std::string path = WriteFile("cancelled.rom", data);
  for (std::int32_t phase : {20, 40}) {
    SCOPED_TRACE(phase);
    ProgressObserver::Instance().Reset(&Record(), phase);
    ASSERT_EQ(devices_.Run(pos_, op::kLogin), 1);
    const std::size_t uploads_before = devices_.Sessions().Uploads().size();
    JobPtr upgrade = devices_.Jobs().EnqueueJob(pos_, op::kUpgrade, 0, 0, false, path);
    ASSERT_TRUE(ProgressObserver::Instance().WaitHeld());
    devices_.Jobs().CancelDeviceJobs(pos_);  // as the progress window's Cancel does
    ProgressObserver::Instance().Release();
    ASSERT_TRUE(lvtest::DevsimJobs::WaitDone(upgrade));
    EXPECT_EQ(upgrade->Result(), op::kCancelled);
    upgrade->Release();

    const auto samples = ProgressObserver::Instance().Samples();
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back().phase, phase);
    EXPECT_EQ(samples.back().returned, 0);  // the callback stopped the call
    EXPECT_EQ(Record().runtime.progress_phase.load(), phase);
    EXPECT_EQ(Record().runtime.cancel.load(), 0);
    EXPECT_EQ(Record().runtime.last_result.load(), op::kCancelled);
    if (phase == 20) {
      EXPECT_EQ(devices_.Sessions().Uploads().size(), uploads_before);  // the data never went whole
    } else {
      // Sent in full before the wait for the flash was cut short; the
      // device may take the last bytes in a little later.
      ASSERT_TRUE(devices_.Sessions().WaitUntil(
          [&] { return devices_.Sessions().Uploads().size() == uploads_before + 1; }, std::chrono::seconds(2)));
      EXPECT_EQ(devices_.Sessions().Uploads().back().bytes, data);
    }
    EXPECT_EQ(devices_.Run(pos_, op::kLogout), 1);
    // The device's next job runs normally.
    EXPECT_EQ(devices_.Run(pos_, op::kGetName), 1);
  }
}

TEST_F(JobsDevsimUploadTest, TheDeviceLogLandsInTheLogDevicesBuffer) {
  struct Case {
    const char* what;
    int entries;
    std::uint32_t kept;  // entries in the buffer
  };
  const Case cases[] = {{"three entries", 3, 3}, {"beyond the 64 KB buffer", 1100, 1024}};
  devices_.List().SetLogDevice(devices_.RecordOf(0));
  ASSERT_EQ(devices_.List().LogDevice(), pos_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> log;
    for (int i = 0; i < c.entries; ++i) {
      const auto entry = devsim::session::LogEntry(2024, 5, static_cast<std::uint8_t>(1 + i % 28), 10, 30,
                                                   static_cast<std::uint8_t>(i % 5), ("event " + std::to_string(i)).c_str());
      log.insert(log.end(), entry.begin(), entry.end());
    }
    devices_.Sessions().SetEventLog(0, log);
    ASSERT_EQ(devices_.Run(pos_, op::kLogin), 1);
    EXPECT_EQ(devices_.Run(pos_, op::kReadLog), 1);
    {
      std::lock_guard<std::mutex> guard(Record().runtime.lock);
      ASSERT_TRUE(Record().runtime.log);
      const DeviceLogBuffer& buffer = *Record().runtime.log;
      EXPECT_EQ(buffer.length, c.kept);
      const std::size_t bytes = std::size_t{c.kept} * 64;
      EXPECT_TRUE(std::equal(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.bytes.begin()));
    }
    EXPECT_EQ(devices_.Run(pos_, op::kLogout), 1);
  }
}

TEST_F(JobsDevsimUploadTest, ClearLogReachesTheDevice) {
  ASSERT_EQ(devices_.Run(pos_, op::kLogin), 1);
  EXPECT_EQ(devices_.Run(pos_, op::kClearLog), 1);
  const auto requests = devices_.Sessions().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().bytes.at(0), 0x54);
  EXPECT_EQ(devices_.Run(pos_, op::kLogout), 1);
}

}  // namespace
}  // namespace lv::core
