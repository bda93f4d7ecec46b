// One client connection of lvdrvd: one handle to one device.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "lvdrv/kernel/device.h"
#include "platform/win32/devio_wire.h"

namespace lvdrv::daemon {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(kernel::DriverObject& driver, int fd) : driver_(driver), fd_(fd) {}
  ~Session();

  void Start();
  // Ends the connection from the daemon's side (shutdown).
  void Interrupt();
  void Join();
  bool Finished() const { return finished_.load(); }

 private:
  enum class State { kNew, kOpening, kOpen, kClosed };

  void ReadLoop();
  void Open(std::uint32_t id, std::string name);
  void Submit(const lv::devio::Frame& frame);
  void Cancel(std::uint32_t id);
  // Cleanup and close of an open handle; cancels an open still running.
  void CloseHandle();
  // Sends a COMPLETE frame; dropped once the connection is closed.
  void SendCompletion(std::uint32_t id, NTSTATUS status, std::size_t information,
                      const std::vector<std::uint8_t>& output);
  // Runs a request the driver completes before it returns or later.
  static NTSTATUS CallAndWait(kernel::DeviceObject& device, kernel::IrpMajor major);

  kernel::DriverObject& driver_;
  int fd_;
  std::thread reader_;
  std::thread opener_;
  std::atomic<bool> finished_{false};

  std::mutex mutex_;  // guards state_, device_, live_ and closed_
  State state_ = State::kNew;
  kernel::DevicePtr device_;
  std::map<std::uint32_t, kernel::IrpPtr> live_;
  kernel::IrpPtr create_irp_;
  std::uint32_t create_id_ = 0;
  bool closing_ = false;  // the connection is ending: an open still to start is cancelled
  std::mutex send_mutex_;
  bool send_closed_ = false;
};

}  // namespace lvdrv::daemon
