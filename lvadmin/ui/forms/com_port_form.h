// Tm_comport_form, the COM port dialog of the COM Mapping view: the Qt face
// of ComPortDialogLogic (presenters/com_port_dialog.h). Modal result 1 when
// OK was accepted, 2 for Cancel.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "lvadmin/ui/presenters/com_port_dialog.h"

namespace lv::ui {

class ComPortForm : public QDialog {
  Q_OBJECT
 public:
  explicit ComPortForm(ComPortDialogLogic& logic, QWidget* parent = nullptr);

  ComPortDialogLogic& Logic() { return logic_; }

  QLabel* m_sel_port;
  QGroupBox* m_com_grp;
  QLabel* m_com_label;
  QComboBox* m_com_num;
  QCheckBox* m_com_auto;
  QGroupBox* m_adv_grp;
  QLabel* m_tx_label;
  QComboBox* m_tx_mode;
  QLabel* m_fifo_label;
  QComboBox* m_fifo;
  QCheckBox* m_adv_auto;
  QGroupBox* m_ser_grp;
  QLabel* m_baud_label;
  QComboBox* m_baud_box;
  QLabel* m_parity_label;
  QComboBox* m_parity_box;
  QLabel* m_databits_label;
  QComboBox* m_databits_box;
  QLabel* m_stopbits_label;
  QComboBox* m_stopbits_box;
  QLabel* m_flowctl_label;
  QComboBox* m_flowctl_box;
  QCheckBox* m_ser_auto;
  QPushButton* m_ok;
  QPushButton* m_cancel;

 protected:
  void reject() override { done(2); }

 private:
  void Fill();
  // The controls into the logic's choice.
  void Take();
  void OnOk();

  ComPortDialogLogic& logic_;
};

// Shows the dialog over the logic for one use; true when OK was accepted.
bool RunComPortForm(ComPortDialogLogic& logic, QWidget* parent);

}  // namespace lv::ui
