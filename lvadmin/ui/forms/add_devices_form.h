// Tm_addds_form, the Add Device Servers dialog ("Add Lorvane"): the Qt
// face of AddDevicesLogic (presenters/add_devices.h, where callers find
// what the dialog does for each mode). Modal result 1 only when the
// chosen devices were added; 2 for Cancel.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/ui/presenters/add_devices.h"

namespace lv::ui {

class AddDevicesForm : public QDialog {
  Q_OBJECT
 public:
  explicit AddDevicesForm(AddDevicesLogic& logic, QWidget* parent = nullptr);

  AddDevicesLogic& Logic() { return logic_; }

  QGroupBox* m_all_grp;
  QRadioButton* m_select;
  QPushButton* m_rescan;
  QPushButton* m_selectall;
  QPushButton* m_clearall;
  QTreeWidget* m_dslist;
  QRadioButton* m_input;
  QLabel* m_ip_label;
  QLineEdit* m_ip;
  QLabel* m_model_label;
  QComboBox* m_model;
  QLabel* m_port_label;
  QLabel* m_port;
  QPushButton* m_ok;
  QPushButton* m_cancel;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }
  void done(int result) override;

 private:
  void FormShow();
  // m_change_click: the radio button's tag rule over the group's controls.
  void ChangeClick(QRadioButton* sender);
  void FillView();
  // The rows' check marks from the logic, without echoing them back.
  void ShowTicks();
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnOk();

  AddDevicesLogic& logic_;
  bool shown_ = false;
  bool closed_ = false;
};

// Shows the dialog for one use over the program's lists and returns its
// outcome (the body of the main window's AddDevicesDialog).
AddDevicesOutcome RunAddDevicesForm(AddDevicesMode mode, MonitorKind kind, core::TDsList& list,
                                    commap::ComMappingLists& com, MessageBoxes& boxes,
                                    std::function<void()> rescan, QWidget* parent);

}  // namespace lv::ui
