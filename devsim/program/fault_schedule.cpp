/*
 * Builds each device's fault plan from the parsed options and puts it on the running emulation.
 * Make fills plans_, keyed by device index. ApplyAtStart hands the management plan to the engine,
 * the session plan to the session server and the channel rules to each channel server. ClosedPorts
 * gives the channel ports to refuse before a channel server starts. Advance takes the time since
 * start, opens and closes the offline windows, and reports each change to the OnOffline listener.
 */
#include "devsim/program/fault_schedule.h"

#include <algorithm>

#include "platform/os/clock.h"

namespace devsim {
namespace {

std::vector<std::uint16_t> AllChannelPorts() {
  // 2 * kSerialPorts consecutive ports, starting at kFirstDataPort.
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < 2 * channels::kSerialPorts; ++i) {
    ports.push_back(static_cast<std::uint16_t>(channels::kFirstDataPort + i));
  }
  return ports;
}

}  // namespace

std::optional<FaultSchedule> FaultSchedule::Make(const std::vector<FaultOption>& options,
                                                 const std::vector<Device>& devices, std::string* error) {
  FaultSchedule schedule;
  for (const FaultOption& option : options) {
    // One option that names no device fails the whole schedule.
    std::optional<std::vector<int>> chosen = SelectDevices(option.which, devices, error);
    if (!chosen) return std::nullopt;
    for (int device : *chosen) {
      DevicePlan& plan = schedule.plans_[device];
      // A plan is created on first use, so a device gets a management or session plan only when
      // one of its options touches it. Repeated options overwrite the plan's values, while channel
      // rules and offline windows add up.
      auto management = [&plan]() -> FaultPlan& {
        if (!plan.management) plan.management = FaultPlan{};
        return *plan.management;
      };
      auto session = [&plan]() -> session::SessionFaultPlan& {
        if (!plan.session) plan.session = session::SessionFaultPlan{};
        return *plan.session;
      };
      switch (option.kind) {
        case FaultKind::kDrop:
          management().drop_next = option.value;
          break;
        case FaultKind::kDelay:
          management().delay_ms = option.value;
          session().delay_ms = option.value;
          // Delay reaches management replies, session replies, and a channel rule on each serial
          // port.
          plan.channel_rules.push_back(
              {std::nullopt, channels::FaultAction::kDelay, std::chrono::milliseconds(option.value), 1, -1});
          break;
        case FaultKind::kStatus: {
          management().wrong_status = option.value;
          const int status = option.value;
          // The status is copied into the function, which returns it for any reply.
          session().status_for = [status](const std::vector<std::uint8_t>&) { return status; };
          break;
        }
        case FaultKind::kShort:
          management().short_length = option.value;
          session().cut_reply_after = option.value;
          break;
        case FaultKind::kRefuse:
          session().connect = session::ConnectFault::kRefuse;
          plan.channels_refused = true;
          break;
        case FaultKind::kReset:
          session().connect = session::ConnectFault::kReset;
          plan.channel_rules.push_back(
              {std::nullopt, channels::FaultAction::kReset, std::chrono::milliseconds(0), 1, -1});
          break;
        case FaultKind::kOffline: {
          // The window is in milliseconds since start: offline=30@60 gives 60000 to 90000.
          const auto from = static_cast<std::uint64_t>(option.after_s) * 1000;
          plan.offline.push_back({from, from + static_cast<std::uint64_t>(option.value) * 1000});
          break;
        }
      }
    }
  }
  return schedule;
}

std::vector<std::uint16_t> FaultSchedule::ClosedPorts(int device) const {
  auto found = plans_.find(device);
  // Only a refuse fault closes channel ports from the start, and then it closes every one of them.
  if (found == plans_.end() || !found->second.channels_refused) return {};
  return AllChannelPorts();
}

void FaultSchedule::ApplyAtStart(const Emulation& emulation) const {
  for (const auto& [device, plan] : plans_) {
    if (plan.management) emulation.engine->DeviceFaults().Set(device, *plan.management);
    if (plan.session && emulation.sessions != nullptr) emulation.sessions->SetFaults(device, *plan.session);
    if (emulation.with_channels) {
      // A copy of the number: clang before 16 cannot capture a structured
      // binding in a lambda.
      const int id = device;
      emulation.with_channels(id, [this, id](channels::ChannelServer& server) { ApplyToChannels(id, server); });
    }
  }
}

void FaultSchedule::ApplyToChannels(int device, channels::ChannelServer& server) const {
  auto plan = plans_.find(device);
  if (plan == plans_.end()) return;
  for (int p = 1; p <= channels::kSerialPorts; ++p) {
    channels::SerialPort* port = server.Serial(p);
    if (port == nullptr) continue;
    for (const channels::FaultRule& rule : plan->second.channel_rules) port->AddFault(rule);
  }
}

int FaultSchedule::Advance(const Emulation& emulation, std::uint64_t since_start_ms) {
  std::uint64_t next = UINT64_MAX;
  for (auto& [device, plan] : plans_) {
    for (Window& window : plan.offline) {
      // Each window opens once and closes once. A call made after until_ms does both in one pass,
      // and the listener hears true then false.
      if (!window.opened && since_start_ms >= window.from_ms) {
        window.opened = true;
        GoOffline(emulation, device, window);
        if (listener_) listener_(device, true);
      }
      if (window.opened && !window.closed && since_start_ms >= window.until_ms) {
        window.closed = true;
        ComeBack(emulation, device);
        if (listener_) listener_(device, false);
      }
      if (!window.opened) next = std::min(next, window.from_ms);
      if (!window.closed) next = std::min(next, window.until_ms);
    }
  }
  if (next == UINT64_MAX) return -1;
  // Returns the time to the nearest pending open or close, capped at 60000. Example: for a window
  // of 60000-90000, a call at 10000 returns 50000, at 70000 returns 20000, and at 95000 returns -1
  // if no other window is left.
  return static_cast<int>(std::min<std::uint64_t>(next - std::min(next, since_start_ms), 60'000));
}

void FaultSchedule::GoOffline(const Emulation& emulation, int device, const Window& window) const {
  const auto length = static_cast<int>(window.until_ms - window.from_ms);
  // The engine's offline end is measured on the tick clock as the window's length from now, so a
  // late call still keeps the full length.
  emulation.engine->DeviceFaults().SetOfflineUntil(device, lv::os::TickCount64() + static_cast<std::uint64_t>(length));
  if (emulation.sessions != nullptr) emulation.sessions->TakeOffline(device, length);
  if (!emulation.with_channels) return;
  emulation.with_channels(device, [](channels::ChannelServer& server) {
    for (std::uint16_t port : AllChannelPorts()) {
      // Every channel port is refused and its connections dropped, whether or not the device has a
      // refuse fault.
      server.Refuse(port, true);
      server.Drop(port, true);
    }
  });
}

void FaultSchedule::ComeBack(const Emulation& emulation, int device) const {
  // The management port and the sessions come back by themselves, at the
  // end of the time they were given.
  if (!emulation.with_channels) return;
  // Channel ports go back to the state they had at the start: still refused under a refuse fault,
  // open otherwise.
  const bool refused = plans_.at(device).channels_refused;
  emulation.with_channels(device, [refused](channels::ChannelServer& server) {
    for (std::uint16_t port : AllChannelPorts()) server.Refuse(port, refused);
  });
}

}  // namespace devsim
