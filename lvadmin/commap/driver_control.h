// Adding and removing COM devices in the running driver.
//
// The program talks to the driver's control device through Win32DriverControl
// (driver_control_win32.cpp); tests record the requests instead.
#pragma once

#include <cstdint>

#include "lvadmin/commap/adm_request.h"

namespace lv::commap {

enum class ControlResult {
  kOk,
  kRefusedAddress,    // server address 0 or 255.255.255.255: nothing was sent
  kNoControlDevice,   // the control device did not open (no driver running)
  kDriverRefused,     // the driver answered the request with a failure
  kPortInUse,         // remove: a program holds the port open, so it stays
  kNoPseudoTerminal,  // add: the port is made, but has no pseudo-terminal yet
  kNoFileRoom,        // add: the driver's open-file limit leaves no room for the port: not made
};

const char* ControlResultText(ControlResult result);

class DriverControl {
 public:
  virtual ~DriverControl() = default;
  virtual ControlResult AddPort(const AdmDevRequest& request) = 0;
  virtual ControlResult RemovePort(const AdmDevRequest& request) = 0;
};

// Builds the request for one port and sends it; a server address that no
// driver may connect to is refused before anything is sent.
ControlResult DriverPortControl(DriverControl& driver, const _SVRCOMINFO& entry, int port_index, bool add);

}  // namespace lv::commap
