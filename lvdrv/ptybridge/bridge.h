// The pseudo-terminal bridge of lvdrvd: a pty per mapped port, its slave
// linked as $LV_RUNDIR/dev/COMn, for programs that open serial devices
// the Linux way. Ports added or removed at run time are followed.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lvdrv/kernel/device.h"
#include "lvdrv/ptybridge/pty_port.h"

namespace lvdrv::ptybridge {

class Bridge {
 public:
  explicit Bridge(kernel::DriverObject& driver) : driver_(driver) {}
  ~Bridge() { Stop(); }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The folder of the links: $LV_RUNDIR/dev.
  static std::string LinkFolder();
  // Makes the folder and the ptys of the ports there are; false with a
  // message when the folder cannot be made.
  bool Start(std::string& error);
  void Stop();
  // Brings the ptys in line with the ports now (also done every second).
  void Rescan();

 private:
  void RescanLoop();

  kernel::DriverObject& driver_;
  std::string folder_;
  bool recovery_ = true;
  std::mutex ports_mutex_;
  std::map<int, std::unique_ptr<PtyPort>> ports_;
  std::map<int, std::string> failures_;  // ports without a pty: why
  std::mutex stop_mutex_;
  std::condition_variable stop_changed_;
  bool stopping_ = false;
  std::thread rescan_thread_;
};

}  // namespace lvdrv::ptybridge
