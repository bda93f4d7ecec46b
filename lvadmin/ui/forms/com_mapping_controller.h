// The COM Mapping function's view in the main window: fills m_com_view
// from ComMappingView (presenters/com_mapping.h), runs its commands with
// the selected rows, shows the COM port dialog and the file dialog, and
// reaches the driver's control device. The window owns it and connects
// its commands to the m_com_* actions.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lvadmin/commap/driver_control_win32.h"
#include "lvadmin/commap/message_log_adapter.h"
#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/presenters/close_sequence.h"
#include "lvadmin/ui/presenters/com_mapping.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {

class ComMappingController : public QObject, private ComPortDialog, private ComFileDialog {
  Q_OBJECT
 public:
  ComMappingController(ProgramCore& core, MessageBoxes& boxes, AddDevicesDialog& add_dialog,
                       uikit::TkTListView& view, QWidget* parent);
  ~ComMappingController() override;

  using Command = std::pair<const char*, std::function<void()>>;
  // The commands by action name: m_com_add ... m_com_import.
  std::vector<Command> Commands();

  // The show sequence's RefreshComMapping: the stored mapping into the view.
  void RefreshComMapping();
  // The close question's Yes: Apply without its question. Not applied when
  // it was refused or the store could not be written (the edits are kept).
  ComApplyResult ApplyFromClose();

  ComMappingView& Presenter() { return *presenter_; }
  // The selected rows' numbers in view order.
  std::vector<int> SelectedRows() const;

 private:
  bool RunComPortDialog(ComPortDialogLogic& logic) override;
  std::optional<std::string> ChooseFile(int file_kinds) override;

  // The presenter's rows into the view; rows listed stay selected.
  void ShowRows(const std::vector<int>& selected = {});
  void Run(const std::function<void(const std::vector<int>&)>& command, bool keep_selection);

  MessageBoxes& boxes_;
  uikit::TkTListView& view_;
  QWidget* parent_;
  commap::Win32DriverControl driver_;
  commap::MessageLogAdapter log_;
  std::unique_ptr<ComMappingView> presenter_;
  std::vector<int> index_of_row_;  // row number -> position in the presenter's rows
};

}  // namespace lv::ui
