/*
 * Turns an error-log code and its insertion string into the message text for the log file.
 */
#include "lvdrv/config/config.h"
#include "lvdrv/main/event_codes.h"

namespace lvdrv {

std::string EventMessage(std::uint32_t code, const std::string& insertion) {
  // Tries all eight combinations of the three port-added bits. For example, bits 5 means
  // classical, FIFO enabled and recovery on, which is codes[1][1][0] of PortAddedEvent; with
  // insertion COM3 this gives "COM3 added (Classical, FIFO enabled, session recovery on)".
  for (int bits = 0; bits < 8; ++bits) {
    bool classical = (bits & 1) != 0, fifo_disabled = (bits & 2) != 0, recovery = (bits & 4) != 0;
    if (code != PortAddedEvent(classical, fifo_disabled, recovery)) continue;
    return insertion + " added (" + (classical ? "Classical" : "Hi-Performance") + ", FIFO " +
           (fifo_disabled ? "disabled" : "enabled") + ", session recovery " + (recovery ? "on" : "off") + ")";
  }
  // These are the fixed codes. Those whose message starts with the insertion expect the COM name
  // there.
  switch (code) {
    case kEventNoTransport:
      return "the TCP transport is not available; the driver did not load";
    case kEventStarted:
      return "the driver started";
    case kEventPortNotMade:
      return insertion + " could not be made";
    case kEventRegistryNoMemory:
      return "out of memory while reading the registry; no ports were made";
    case kEventRegistryUnreadable:
      return "the Parameters key or a server key of the registry could not be read";
    case kEventComTwice:
      return insertion + " is configured twice; the later port was dropped";
    case kEventPortRemoved:
      return insertion + " removed through the control device";
    case kEventLinkLost:
      return insertion + " lost its connection to the device server";
    case kEventLinkBack:
      return insertion + " is connected to the device server again";
    case kEventCloseDropped:
      return insertion + " closed while the device server's output queue stopped draining; what it held was dropped";
    case kEventPortsMismatch:
      return "the registry's Ports value disagrees with the enabled ports; every enabled port was made";
    // An unknown code still yields a message, the bare word event.
    default:
      return "event";
  }
}

}  // namespace lvdrv
