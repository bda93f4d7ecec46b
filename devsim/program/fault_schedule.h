// The command line's faults put on a running emulation: each device's
// management plan (the engine), session plan and driver channel rules from
// the start, and the offline windows at their times.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "devsim/engine.h"
#include "devsim/program/fault_options.h"
#include "devsim/session/session_server.h"

namespace devsim {

// What runs: the engine, and the sessions and channel servers when the
// program serves them. A device's channel server is reached through
// with_channels, which runs the work on it, if the device has one, while it
// cannot be replaced (a device that takes a new address gets a new one).
struct Emulation {
  Engine* engine = nullptr;
  session::SessionServer* sessions = nullptr;
  std::function<void(int device, const std::function<void(channels::ChannelServer&)>& work)> with_channels;
};

class FaultSchedule {
 public:
  // The plans of the options for these devices; nothing, with *error, when
  // an option names no device.
  static std::optional<FaultSchedule> Make(const std::vector<FaultOption>& options,
                                           const std::vector<Device>& devices, std::string* error);

  bool Empty() const { return plans_.empty(); }
  // The channel ports a device refuses from the start (to give the channel
  // server before it starts).
  std::vector<std::uint16_t> ClosedPorts(int device) const;
  // Puts the plans that hold from the start on the emulation.
  void ApplyAtStart(const Emulation& emulation) const;
  // Puts the device's channel fault rules on its serial ports (at the start,
  // and on the new channels of a device that moved).
  void ApplyToChannels(int device, channels::ChannelServer& server) const;
  // Takes devices offline and back as their windows open and close, given
  // the milliseconds since start. Returns the milliseconds until the next
  // window opens or closes, -1 when none is left.
  int Advance(const Emulation& emulation, std::uint64_t since_start_ms);
  // Told each time a device goes offline (true) or comes back (false).
  void OnOffline(std::function<void(int device, bool offline)> listener) { listener_ = std::move(listener); }

 private:
  struct Window {
    std::uint64_t from_ms;
    std::uint64_t until_ms;
    bool opened = false;
    bool closed = false;
  };
  struct DevicePlan {
    std::optional<FaultPlan> management;
    std::optional<session::SessionFaultPlan> session;
    bool channels_refused = false;
    std::vector<channels::FaultRule> channel_rules;
    std::vector<Window> offline;
  };

  void GoOffline(const Emulation& emulation, int device, const Window& window) const;
  void ComeBack(const Emulation& emulation, int device) const;

  std::map<int, DevicePlan> plans_;
  std::function<void(int, bool)> listener_;
};

}  // namespace devsim
