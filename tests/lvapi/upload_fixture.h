// Fixture of the upload and download tests: files written for the test,
// "*FRM" images built from the layout, and a progress callback that
// records what it is told and can cancel in a chosen phase.
#pragma once

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "lvapi/handle_table.h"
#include "session_fixture.h"

namespace lvtest {

struct ProgressEvent {
  std::int32_t code;
  std::int32_t phase;
  std::int32_t percent;
  std::int32_t upgrade_timeout_ms;  // the handle's, when the callback ran
};

class ProgressLog {
 public:
  static ProgressLog& Instance() {
    static ProgressLog log;
    return log;
  }
  void Reset(int handle, std::int32_t cancel_phase = -1) {
    std::lock_guard lock(lock_);
    events_.clear();
    handle_ = handle;
    cancel_phase_ = cancel_phase;
  }
  std::vector<ProgressEvent> Events() {
    std::lock_guard lock(lock_);
    return events_;
  }
  // Percentages of one phase of one code, in order.
  std::vector<int> Percents(std::int32_t code, std::int32_t phase) {
    std::vector<int> percents;
    for (const auto& e : Events()) {
      if (e.code == code && e.phase == phase) percents.push_back(e.percent);
    }
    return percents;
  }

  static int Callback(std::int32_t code, std::int32_t phase, std::int32_t percent, std::int32_t) {
    return Instance().Record(code, phase, percent);
  }

 private:
  int Record(std::int32_t code, std::int32_t phase, std::int32_t percent) {
    std::int32_t upgrade = 0;
    int handle;
    {
      std::lock_guard lock(lock_);
      handle = handle_;
    }
    lvapi::HandleTable::Instance().Modify(
        handle, [&](lvapi::Slot& s) { upgrade = s.settings.upgrade_timeout_ms; });
    std::lock_guard lock(lock_);
    events_.push_back({code, phase, percent, upgrade});
    return phase == cancel_phase_ ? 0 : 1;
  }

  std::mutex lock_;
  std::vector<ProgressEvent> events_;
  int handle_ = -1;
  std::int32_t cancel_phase_ = -1;
};

inline constexpr std::int32_t Code(int command) {
  return static_cast<std::int32_t>(0x80000000u | static_cast<unsigned>(command));
}

// Bytes 0, 1, 2, ... (mod 251, so that pieces differ from each other).
inline Bytes Pattern(std::size_t size, int seed = 0) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i + seed) % 251);
  return bytes;
}

struct SectionSpec {
  std::uint16_t type;
  Bytes data;
};

// An image: magic, 60 bytes, two descriptors, then the two sections'
// data one after the other.
inline Bytes FrmImage(const SectionSpec& first, const SectionSpec& second) {
  Bytes image = Cat({B({'*', 'F', 'R', 'M'}), Bytes(60, 0)});
  std::uint32_t offset = 96;
  for (const SectionSpec* s : {&first, &second}) {
    image = Cat({image, Le16(s->type), Le16(0), Le32(offset),
                 Le32(static_cast<std::uint32_t>(s->data.size())), Le32(0)});
    offset += static_cast<std::uint32_t>(s->data.size());
  }
  return Cat({image, first.data, second.data});
}

class UploadTest : public SessionTest {
 protected:
  // A logged-in handle with the recording callback and upgrade timeout.
  int Ready(std::int32_t upgrade_timeout_ms = 60000, int timeout_ms = 200, int retries = 1) {
    int h = LoggedIn(timeout_ms, retries);
    ProgressLog::Instance().Reset(h);
    EXPECT_EQ(dsc_LibSetProc(h, &ProgressLog::Callback, 0), 1);
    EXPECT_EQ(dsc_LibSetUpgTimeout(h, upgrade_timeout_ms), 1);
    return h;
  }

  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::vector<devsim::session::ReceivedUpload> Uploads() const { return server_->Uploads(); }
};

}  // namespace lvtest
