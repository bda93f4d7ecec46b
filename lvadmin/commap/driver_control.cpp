/*
 * Gives each control result its log wording, and sends one port's add or remove request through
 * any DriverControl after checking the server address.
 */
#include "lvadmin/commap/driver_control.h"

namespace lv::commap {

const char* ControlResultText(ControlResult result) {
  switch (result) {
    case ControlResult::kOk:
      return "done";
    case ControlResult::kRefusedAddress:
      return "server address refused";
    case ControlResult::kNoControlDevice:
      return "driver control device not available";
    case ControlResult::kDriverRefused:
      return "driver refused the request";
    case ControlResult::kPortInUse:
      return "in use by a program";
    case ControlResult::kNoPseudoTerminal:
      return "the driver made the port, but has no pseudo-terminal for it yet";
    case ControlResult::kNoFileRoom:
      return "the driver's open-file limit leaves no room for the port, so it was not made";
  }
  // Reached only for a value outside the enumeration.
  return "unknown";
}

ControlResult DriverPortControl(DriverControl& driver, const _SVRCOMINFO& entry, int port_index, bool add) {
  AdmDevRequest request = MakeAdmDevRequest(entry, port_index);
  if (!IsServerAddressUsable(request.address)) return ControlResult::kRefusedAddress;
  return add ? driver.AddPort(request) : driver.RemovePort(request);
}

}  // namespace lv::commap
