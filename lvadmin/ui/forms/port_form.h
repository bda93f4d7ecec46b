// Tm_port_form, the serial port dialog: shows a PortSettingsEdit and hands
// back its OK result (nothing in "View Settings" mode). The group's
// caption (the port selection) and message 210 come as the dialog shows. Modal result 1 OK, 2 Cancel, Esc or the close box.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "lvadmin/ui/presenters/port_settings_edit.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

class PortForm : public QDialog {
  Q_OBJECT
 public:
  PortForm(PortSettingsEdit& edit, MessageBoxes& boxes, QWidget* parent = nullptr);

  // After OK: the first port's new entries (none when read-only) and
  // whether the alias goes to every selected port.
  const std::optional<PortSerialEntry>& Result() const { return result_; }
  bool ApplyAll() const { return apply_all_; }

  QGroupBox* m_grp;
  QComboBox* m_baud_box;
  QComboBox* m_parity_box;
  QComboBox* m_databits_box;
  QComboBox* m_stopbits_box;
  QComboBox* m_flowctl_box;
  QComboBox* m_fifo_box;
  QComboBox* m_interface_box;
  QLineEdit* m_portname;
  QCheckBox* m_apply_all;
  QPushButton* m_okbtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }

 private:
  void OnOk();

  PortSettingsEdit& edit_;
  MessageBoxes& boxes_;
  PortSerialFields shown_;
  bool warned_ = false;
  std::optional<PortSerialEntry> result_;
  bool apply_all_ = false;
};

}  // namespace lv::ui
