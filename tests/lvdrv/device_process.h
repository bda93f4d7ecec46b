// Modelled device servers in a child process of their own: the device's
// ends of the connections then do not count among the test process's
// descriptors, so a test can hold the driver to an exact open-file limit.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace lvdrvtest {

class DeviceProcess {
 public:
  DeviceProcess() = default;
  ~DeviceProcess() { Stop(); }
  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;

  // Forks (call it before the test starts any thread) and starts an
  // echoing device server with 16 ports at each address; false with the
  // reason when one cannot listen.
  bool Start(const std::vector<DWORD>& addresses, std::string& error);
  // Ends the child and waits for it.
  void Stop();

 private:
  pid_t child_ = -1;
  int end_fd_ = -1;  // the child runs until this closes
};

}  // namespace lvdrvtest
