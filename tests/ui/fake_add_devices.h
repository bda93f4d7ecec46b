// A scripted Add Device Servers dialog for the tests of its callers (the
// monitor views, the COM Mapping view, the device log view).
//
//   test::FakeAddDevices dialog;
//   dialog.answer = test::TickAndOk(list, com, boxes, {pos});  // or nothing: Cancel
//   ... the caller runs ...
//   EXPECT_EQ(dialog.calls[0].mode, AddDevicesMode::kMonitor);
//
// TickAndOk and TypeAndOk run the dialog's own logic against the real
// lists, so the additions (and refusals) are those the dialog would make.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/add_targets.h"

namespace lv::ui::test {

using AddDevicesAnswer = std::function<AddDevicesOutcome(AddDevicesMode, MonitorKind)>;

class FakeAddDevices : public AddDevicesDialog {
 public:
  struct Call {
    AddDevicesMode mode;
    MonitorKind kind;
  };
  AddDevicesOutcome RunAddDevices(AddDevicesMode mode, MonitorKind kind) override {
    calls.push_back({mode, kind});
    return answer ? answer(mode, kind) : AddDevicesOutcome{};
  }
  std::vector<Call> calls;
  AddDevicesAnswer answer;  // none: the user cancels
};

namespace detail {
inline AddDevicesOutcome RunLogic(core::TDsList& list, commap::ComMappingLists& com, MessageBoxes& boxes,
                                  AddDevicesMode mode, MonitorKind kind,
                                  const std::function<std::string(AddDevicesLogic&)>& choose) {
  AddDevicesMemory memory;
  AddDevicesToLists dialog(mode, kind, list, com, boxes, memory);
  AddDevicesLogic& logic = dialog.Logic();
  logic.Show();
  const std::string typed = choose(logic);
  AddDevicesOutcome outcome;
  // A refused OK leaves the dialog open; the scripted user then cancels.
  outcome.ok = logic.Ok(typed);
  if (outcome.ok) outcome.added = logic.Added();
  return outcome;
}
}  // namespace detail

// The rows of the devices at `ticked` ticked, every other row unticked, OK.
inline AddDevicesAnswer TickAndOk(core::TDsList& list, commap::ComMappingLists& com, MessageBoxes& boxes,
                                  std::vector<core::DevicePos> ticked) {
  return [&list, &com, &boxes, ticked](AddDevicesMode mode, MonitorKind kind) {
    return detail::RunLogic(list, com, boxes, mode, kind, [&](AddDevicesLogic& logic) {
      logic.SetInputManually(false);
      logic.ClearAll();
      for (std::size_t i = 0; i < logic.Rows().size(); ++i) {
        const auto& row = logic.Rows()[i];
        if (std::find(ticked.begin(), ticked.end(), row.pos) != ticked.end()) logic.SetTicked(i, true);
      }
      return std::string();
    });
  };
}

// "Input manually" with the address text and the model row, OK.
inline AddDevicesAnswer TypeAndOk(core::TDsList& list, commap::ComMappingLists& com, MessageBoxes& boxes,
                                  std::string address, int model_index) {
  return [&list, &com, &boxes, address, model_index](AddDevicesMode mode, MonitorKind kind) {
    return detail::RunLogic(list, com, boxes, mode, kind, [&](AddDevicesLogic& logic) {
      logic.SetInputManually(true);
      logic.SelectModel(model_index);
      return address;
    });
  };
}

}  // namespace lv::ui::test
