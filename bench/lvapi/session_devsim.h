// One devsim device with its session server on loopback, attached as a
// handle found by unicast search (no neighbour entry or route: that needs
// CAP_NET_ADMIN and is a host-table change, not a session cost).
#pragma once

#include <arpa/inet.h>

#include <memory>
#include <string>

#include "devsim/engine.h"
#include "devsim_record.h"
#include "devsim/session/session_server.h"
#include "lvapi/lvapi.h"

namespace lvbench {

class SessionDevsim {
 public:
  explicit SessionDevsim(int flash_ms = 0) {
    devsim::EngineConfig config;
    config.addresses = {inet_addr("127.0.1.1")};
    engine_ = std::make_unique<devsim::Engine>(config);
    error_ = engine_->Start();
    if (!error_.empty()) return;
    devsim::session::SessionOptions options;
    options.devices = {0};
    options.flash_ms = flash_ms;
    server_ = std::make_unique<devsim::session::SessionServer>(*engine_, options);
    error_ = server_->Start();
    if (!error_.empty()) return;
    const _DS_INFO info = UnicastRecordOf(engine_->Devices()[0]);
    dsc_Attach(&info, &handle_);
  }
  ~SessionDevsim() {
    if (handle_ >= 0) dsc_Detach(handle_);
    if (server_) server_->Stop();
    engine_->Stop();
  }

  const std::string& Error() const { return error_; }
  int Handle() const { return handle_; }
  devsim::session::SessionServer& Server() { return *server_; }

 private:
  std::unique_ptr<devsim::Engine> engine_;
  std::unique_ptr<devsim::session::SessionServer> server_;
  std::string error_;
  int handle_ = -1;
};

}  // namespace lvbench
