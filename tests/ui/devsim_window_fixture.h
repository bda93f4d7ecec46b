// The main window on a real program core against devsim devices on
// loopback (LV_LOCAL_ADDRS=127.0.0.1), with management sessions where a
// test needs them.
#pragma once

#include <arpa/inet.h>

#include <memory>
#include <vector>

#include "devsim/engine.h"
#include "devsim/session/session_server.h"
#include "devsim/start_when_free.h"
#include "tests/ui/real_core_window.h"

namespace lv::ui::test {

class DevsimWindowTest : public RealCoreWindowTest<> {
 protected:
  void TearDown() override {
    CloseWindow();
    core.Shutdown();
    if (sessions_) sessions_->Stop();
    if (engine_) engine_->Stop();
  }

  // `count` devices from 127.0.1.1 upwards (another program may hold the
  // port for a moment: the start waits for it). Call within
  // ASSERT_NO_FATAL_FAILURE.
  void StartDevices(int count) {
    devsim::EngineConfig config;
    config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), count);
    ASSERT_EQ(devsim::StartWhenPortFree(engine_, [&] { return std::make_unique<devsim::Engine>(config); }), "");
  }
  // Management sessions (TCP) for these of the devices.
  void StartSessions(std::vector<int> devices) {
    devsim::session::SessionOptions options;
    options.devices = std::move(devices);
    ASSERT_EQ(devsim::StartWhenPortFree(
                  sessions_, [&] { return std::make_unique<devsim::session::SessionServer>(*engine_, options); }),
              "");
  }

  std::unique_ptr<devsim::Engine> engine_;
  std::unique_ptr<devsim::session::SessionServer> sessions_;
};

}  // namespace lv::ui::test
