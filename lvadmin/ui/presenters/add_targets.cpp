/*
 * Supplies the three AddTarget kinds that AddDevicesLogic adds to, chosen by MakeAddTarget from
 * the mode. ComMappingTarget turns commap::MapCheck results into the dialog's refusal flags and
 * undoes a partly made add. MonitorTarget looks devices up in the Server Monitor or Port Monitor
 * list of TDsList, depending on its kind. LogDeviceTarget replaces the log device. In every Add,
 * `added` is appended to only after the whole batch succeeds.
 */
#include "lvadmin/ui/presenters/add_targets.h"

namespace lv::ui {
namespace {

// kOk gives 0, kDuplicate the already-there flag, kCapacity the no-room flag.
int FlagsOf(commap::MapCheck check) {
  switch (check) {
    case commap::MapCheck::kOk: return 0;
    case commap::MapCheck::kDuplicate: return kAddFlagAlreadyThere;
    case commap::MapCheck::kCapacity: return kAddFlagNoRoom;
  }
  // A value outside the three enumerators is reported as no room.
  return kAddFlagNoRoom;
}

}  // namespace

bool ComMappingTarget::PreTick(const _DS_INFO& device) const {
  return com_.CheckComMapping(device) == commap::MapCheck::kOk;
}

int ComMappingTarget::Check(const std::vector<_DS_INFO>& devices) const {
  return FlagsOf(com_.CheckComMappings(devices));
}

int ComMappingTarget::Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) {
  // Entries at this index or later in Working() are the ones this call makes.
  const int before = static_cast<int>(com_.Working().size());
  for (const _DS_INFO& device : devices) {
    const commap::MapCheck result = com_.AssignComPorts(device);
    if (result == commap::MapCheck::kOk) continue;
    // Take back this add's entries; the purge gives their numbers back.
    for (int server = static_cast<int>(com_.Working().size()) - 1; server >= before; --server) {
      com_.MarkServerDeleted(server);
    }
    com_.Purge();
    return FlagsOf(result);
  }
  // Reached only when every device was assigned; COM mapping entries keep no record, hence -1.
  for (const _DS_INFO& device : devices) added.push_back({device, -1});
  return 0;
}

bool MonitorTarget::Has(const _DS_INFO& device) const {
  return kind_ == MonitorKind::kServerMonitor ? list_.IsMonitored(device) : list_.IsPortMonitored(device);
}

bool MonitorTarget::PreTick(const _DS_INFO& device) const { return !Has(device); }

int MonitorTarget::Check(const std::vector<_DS_INFO>& devices) const {
  for (const _DS_INFO& device : devices) {
    if (Has(device)) return kAddFlagAlreadyThere;
  }
  return 0;
}

int MonitorTarget::Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) {
  // Check runs again inside Add, so one device already in the list refuses the whole batch before
  // any is appended.
  if (const int flags = Check(devices); flags != 0) return flags;
  for (const _DS_INFO& device : devices) {
    const core::DevicePos pos = kind_ == MonitorKind::kServerMonitor ? list_.AddMonitoredDevice(device)
                                                                     : list_.AddPortMonitoredDevice(device);
    added.push_back({device, pos});
  }
  return 0;
}

int LogDeviceTarget::Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) {
  if (devices.empty()) return 0;
  // One device is ticked at most; were there more, the last would stay.
  for (const _DS_INFO& device : devices) list_.SetLogDevice(device);
  // The record position comes from the list's log device, or -1 when it has none.
  added.push_back({devices.back(), list_.LogDevice().value_or(-1)});
  return 0;
}

std::unique_ptr<AddTarget> MakeAddTarget(AddDevicesMode mode, MonitorKind kind, core::TDsList& list,
                                         commap::ComMappingLists& com) {
  switch (mode) {
    case AddDevicesMode::kComMapping: return std::make_unique<ComMappingTarget>(com);
    case AddDevicesMode::kMonitor: return std::make_unique<MonitorTarget>(list, kind);
    case AddDevicesMode::kLogDevice: return std::make_unique<LogDeviceTarget>(list);
  }
  // Reached only for a mode value outside the three enumerators.
  return std::make_unique<LogDeviceTarget>(list);
}

}  // namespace lv::ui
