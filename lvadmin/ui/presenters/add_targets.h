// The target lists of the Add Device Servers dialog: the working COM
// mapping, the Server Monitor or Port Monitor list, and the log device.
#pragma once

#include <functional>
#include <memory>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"

namespace lv::ui {

// The working COM mapping. The chosen servers' ports are checked together
// against the free COM numbers, and an add that fails part way takes back
// the entries it made, so either every server is added or none.
class ComMappingTarget : public AddTarget {
 public:
  explicit ComMappingTarget(commap::ComMappingLists& com) : com_(com) {}
  bool PreTick(const _DS_INFO& device) const override;
  int Check(const std::vector<_DS_INFO>& devices) const override;
  int Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) override;

 private:
  commap::ComMappingLists& com_;
};

// The Server Monitor list (kind 0) or the Port Monitor list with its port
// rows (kind 1); a device counts as there when an entry has its reach
// address.
class MonitorTarget : public AddTarget {
 public:
  MonitorTarget(core::TDsList& list, MonitorKind kind) : list_(list), kind_(kind) {}
  bool PreTick(const _DS_INFO& device) const override;
  int Check(const std::vector<_DS_INFO>& devices) const override;
  int Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) override;

 private:
  bool Has(const _DS_INFO& device) const;
  core::TDsList& list_;
  MonitorKind kind_;
};

// The log device: the chosen device replaces the previous one.
class LogDeviceTarget : public AddTarget {
 public:
  explicit LogDeviceTarget(core::TDsList& list) : list_(list) {}
  bool PreTick(const _DS_INFO&) const override { return false; }
  int Check(const std::vector<_DS_INFO>&) const override { return 0; }
  int Add(const std::vector<_DS_INFO>& devices, std::vector<AddedDevice>& added) override;

 private:
  core::TDsList& list_;
};

std::unique_ptr<AddTarget> MakeAddTarget(AddDevicesMode mode, MonitorKind kind, core::TDsList& list,
                                         commap::ComMappingLists& com);

// The dialog's logic for one use over the program's lists, adding to the
// target of its mode.
class AddDevicesToLists {
 public:
  AddDevicesToLists(AddDevicesMode mode, MonitorKind kind, core::TDsList& list, commap::ComMappingLists& com,
                    MessageBoxes& boxes, AddDevicesMemory& memory, std::function<void()> rescan = {})
      : target_(MakeAddTarget(mode, kind, list, com)),
        logic_(mode, kind,
               AddDevicesServices{list.Records(), *target_, core::ProcessTexts(), boxes, memory, std::move(rescan)}) {}

  AddDevicesLogic& Logic() { return logic_; }

 private:
  std::unique_ptr<AddTarget> target_;
  AddDevicesLogic logic_;
};

}  // namespace lv::ui
