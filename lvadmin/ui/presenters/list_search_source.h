// The device list as the search window's source.
#pragma once

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/ui/presenters/search_progress.h"
#include "platform/os/clock.h"

namespace lv::ui {

// Adapts a TDsList to SearchSource: the search calls forward unchanged, and KnownDevices is built
// from the managed positions.
class ListSearchSource : public SearchSource {
 public:
  explicit ListSearchSource(core::TDsList& list) : list_(list) {}
  void StartSearch(std::uint32_t target) override { list_.StartSearch(target); }
  void StopSearch() override { list_.StopSearch(); }
  bool SearchFinished() override { return list_.SearchFinished(); }
  std::size_t FoundCount() const override { return list_.FoundCount(); }
  _DS_INFO FoundDsInfo(std::size_t i) const override { return list_.FoundDsInfo(i); }
  // The managed devices (GUI thread: the list changes only there).
  std::vector<KnownDevice> KnownDevices() const override {
    // There is one entry per managed position, in ManagedList order. Each is judged restarting at
    // the current tick count, and a position without a record counts as not restarting.
    std::vector<KnownDevice> known;
    for (core::DevicePos pos : list_.ManagedList()) {
      const core::DeviceRecord* record = list_.Records().At(pos);
      known.push_back({list_.Records().InfoAt(pos),
                       record != nullptr && core::IsRestarting(*record, lv::os::TickCount())});
    }
    return known;
  }

 private:
  core::TDsList& list_;
};

}  // namespace lv::ui
