// The fault plans on devsim's command line, so that a user can rehearse
// failures by hand: "--fault WHICH:KIND[=VALUE]", repeatable.
//
// WHICH names devices by index (counting from 0, as --help numbers them):
// "all", "N" or "N-M", or by address: "a.b.c.d". KIND is one of
//   drop=N          the next N management requests (UDP 4800) go unanswered
//   delay=MS        every answer leaves MS ms late: management replies,
//                   session replies and the driver channels' command replies
//   status=B        management and session replies carry status byte B
//                   (1..255, decimal or 0x..)
//   short=N         management replies are cut to N bytes; a session reply
//                   longer than N is cut there and the session closed
//   refuse          connects to the session port (TCP 4900) and to the
//                   driver channels are refused
//   reset           session connects are reset at once; driver channel
//                   connections are reset when the port would first answer
//   offline=S[@T]   T seconds after start (0 when left out) the device goes
//                   away for S seconds: nothing answered, sessions and
//                   channel connections ended, connects refused; then it is
//                   back
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devsim/device_table.h"

namespace devsim {

enum class FaultKind { kDrop, kDelay, kStatus, kShort, kRefuse, kReset, kOffline };

struct FaultOption {
  std::string which;  // as given; see SelectDevices
  FaultKind kind = FaultKind::kDrop;
  int value = 0;    // count, milliseconds, status byte, length or seconds offline
  int after_s = 0;  // offline only: seconds after start
};

// The lines of --help that list the faults.
extern const char* const kFaultHelp;

// Parses "WHICH:KIND[=VALUE]"; nothing, with *error saying why, when it is
// not one.
std::optional<FaultOption> ParseFaultOption(const std::string& text, std::string* error);

// The indices of the devices WHICH names; nothing, with *error, when it is
// malformed or names no device.
std::optional<std::vector<int>> SelectDevices(const std::string& which, const std::vector<Device>& devices,
                                              std::string* error);

}  // namespace devsim
