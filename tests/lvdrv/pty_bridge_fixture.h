// The pty bridge in the test process on a modelled device server's port,
// mapped as COM9 and linked as $LV_RUNDIR/dev/COM9.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/python_serial.h"
#include "tests/lvdrv/scaled_model_clock.h"
#include "tests/support/temp_store.h"

namespace lvdrvtest {

// The device's far end of the line, scripted by the test; paced at the
// line's speed (on the tests' scaled clock) or as fast as it comes.
inline devsim::channels::SerialOptions PtyPeer(bool paced) {
  devsim::channels::SerialOptions options;
  options.mode = devsim::channels::DataMode::kScriptedPeer;
  options.paced = paced;
  if (paced) options.clock = ScaledModelClock();
  return options;
}

// Reads from `fd` until `count` bytes came, the other end closed, or
// `limit` passed (all that came within it, with no count).
inline std::string ReadSome(int fd, std::size_t count,
                            std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    char buffer[256];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// What the driver sent on port 1's data connection, one string for each
// connection it made.
inline std::vector<std::string> DataByConnection(const devsim::channels::ChannelServer& server) {
  std::vector<std::string> connections;
  for (const auto& e : server.Events()) {
    if (e.port != devsim::channels::kFirstDataPort) continue;
    if (e.kind == devsim::channels::ChannelEventKind::kAccepted) connections.emplace_back();
    if (e.kind == devsim::channels::ChannelEventKind::kData && !connections.empty()) {
      connections.back().append(e.bytes.begin(), e.bytes.end());
    }
  }
  return connections;
}

// Standard error (lvdrvd's messages) from now until Take(), or until the
// object ends (also when a test stops early).
class CapturedStderr {
 public:
  CapturedStderr() { ::testing::internal::CaptureStderr(); }
  ~CapturedStderr() { Take(); }
  std::string Take() {
    if (taken_) return said_;
    taken_ = true;
    said_ = ::testing::internal::GetCapturedStderr();
    return said_;
  }

 private:
  bool taken_ = false;
  std::string said_;
};

class PtyBridgeTest : public DriverFixture {
 protected:
  void TearDown() override {
    if (bridge_) bridge_->Stop();
    bridge_.reset();
    DriverFixture::TearDown();
    server_.reset();
  }

  // A modelled loopback port at 127.s.40.n as COM9 (or, unreachable, a
  // port nobody listens on) and the bridge; false when the device server
  // cannot listen (ports below 1024 need root).
  // `serial`: the modelled port (default: a loopback without line pacing).
  bool Start(int n, bool reachable = true, DWORD recovery = 1,
             std::optional<devsim::channels::SerialOptions> serial = {}) {
    if (reachable) {
      if (!serial) {
        serial.emplace();
        serial->paced = false;
      }
      server_ = std::make_unique<devsim::channels::ChannelServer>(
          devsim::channels::ChannelOptions{Loopback(40, n), false, {}, false, *serial});
      if (!StartChannels(*server_, skipped_)) return false;
    }
    WriteParameters(0, 0, recovery, 1);
    StartDriver();
    EXPECT_EQ(STATUS_SUCCESS, AddPort(Loopback(40, n), 1, 9));
    bridge_ = std::make_unique<lvdrv::ptybridge::Bridge>(*driver_);
    std::string error;
    EXPECT_TRUE(bridge_->Start(error)) << error;
    return true;
  }

  std::string Link() const { return lvdrv::ptybridge::Bridge::LinkFolder() + "/COM9"; }

  // The tests' time scale for one test: a slower one where the device's
  // answers must come late but within the driver's wait for them, or
  // where the bridge's own periods must run as long as in use. Set before
  // the bridge starts and put back once the fixture is torn down, after
  // the test's threads ended (the environment is not for threads to share
  // while it changes).
  void UseTimeScale(const char* scale) {
    time_scale_.emplace("LV_TIME_SCALE");
    ::setenv("LV_TIME_SCALE", scale, 1);
  }

  // Port 1 of the device goes away (connects refused, both connections
  // dropped at one moment) or takes connects again; false when the device
  // could not do it.
  bool DeviceAway(bool away) {
    const std::uint16_t command = devsim::channels::kFirstCommandPort, data = devsim::channels::kFirstDataPort;
    if (!server_->Refuse(command, away) || !server_->Refuse(data, away)) return false;
    if (away) server_->Drop({command, data}, true);
    return true;
  }

  bool WaitForRecord(const std::function<bool(const devsim::channels::CommandRecord&)>& match) {
    return server_->Serial(1)->WaitForRecord(match, std::chrono::milliseconds(10000));
  }

  std::unique_ptr<devsim::channels::ChannelServer> server_;
  std::unique_ptr<lvdrv::ptybridge::Bridge> bridge_;
  std::string skipped_;

 private:
  std::optional<lvtest::ScopedEnv> time_scale_;
};

#define START_BRIDGE(...)                                               \
  do {                                                                  \
    if (!Start(__VA_ARGS__)) GTEST_SKIP() << "devsim: " << skipped_;    \
  } while (0)

}  // namespace lvdrvtest
