// Scripted surroundings of the COM Mapping view's presenter: the Add Device
// Servers dialog, the COM port dialog and the file dialog (message boxes:
// tests/ui/fake_services.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/ui/presenters/com_mapping.h"
#include "tests/ui/fake_services.h"

namespace lv::ui::test {

// OK adds the queued devices to the working mapping as the dialog's COM
// mapping mode does; with nothing queued the user cancels.
class AddServersDialog : public AddDevicesDialog {
 public:
  explicit AddServersDialog(commap::ComMappingLists& com) : com_(com) {}
  AddDevicesOutcome RunAddDevices(AddDevicesMode mode, MonitorKind) override {
    modes.push_back(mode);
    AddDevicesOutcome outcome;
    for (const _DS_INFO& device : queued) {
      if (com_.AssignComPorts(device) != commap::MapCheck::kOk) return {};
      outcome.added.push_back({device, -1});
    }
    outcome.ok = !queued.empty();
    queued.clear();
    return outcome;
  }
  std::vector<_DS_INFO> queued;
  std::vector<AddDevicesMode> modes;

 private:
  commap::ComMappingLists& com_;
};

// The COM port dialog: the script sets the fields and presses OK (the
// logic's Ok decides) or Cancel.
class ScriptedPortDialog : public ComPortDialog {
 public:
  bool RunComPortDialog(ComPortDialogLogic& logic) override {
    ++calls;
    shown_targets = logic.Targets();
    com_items = logic.ComItems();
    return script ? script(logic) : false;
  }
  std::function<bool(ComPortDialogLogic&)> script;
  int calls = 0;
  std::vector<ComPortTarget> shown_targets;
  std::vector<std::string> com_items;
};

class ScriptedFiles : public ComFileDialog {
 public:
  std::optional<std::string> ChooseFile(int file_kinds) override {
    kinds.push_back(file_kinds);
    return path;
  }
  std::optional<std::string> path;
  std::vector<int> kinds;
};

}  // namespace lv::ui::test
