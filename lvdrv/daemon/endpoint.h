// lvdrvd's I/O manager: serves the driver's devices to programs on the
// local stream socket $LV_RUNDIR/lvdrvd.sock (mode 0600, this user only).
//
// Each connection is one handle. Its reader thread turns frames into
// request packets for the driver; a completion goes back as soon as the
// driver completes, from whichever thread does. An open runs on a thread
// of its own, so that the reader can still take its cancel (or the end of
// the connection) while the port connects. The end of a connection runs
// cleanup and close.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lvdrv/kernel/device.h"

namespace lvdrv::daemon {

class Session;

class Endpoint {
 public:
  static constexpr std::size_t kMaxSessions = 1024;

  explicit Endpoint(kernel::DriverObject& driver) : driver_(driver) {}
  ~Endpoint() { Stop(); }
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Binds and listens, which claims the socket against a second daemon;
  // false with a message when it cannot. Programs that connect now wait
  // in the backlog until Serve.
  bool Listen(std::string& error);
  // Accepts and serves programs: called once the driver has made its
  // devices, so that no program sees the driver half started.
  void Serve();
  // Stops accepting, ends every session (cleanup and close) and waits.
  void Stop();

 private:
  void AcceptLoop();
  void ReapFinished();

  kernel::DriverObject& driver_;
  std::string path_;
  int listen_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;
  std::mutex sessions_mutex_;
  std::list<std::shared_ptr<Session>> sessions_;
};

}  // namespace lvdrv::daemon
