// The configuration dialog's small sub-dialogs: the port alerts of the
// selected serial ports (Tm_portalert_form), one digital I/O channel
// (Tm_dioset_form) and one accessible-IP rule (Tm_ipfilterform). Each
// shows the fields it is given and, on OK, writes the controls back into
// them. Modal result 1 OK, 2 Cancel, Esc or the close box.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lvadmin/ui/presenters/cfg_small_edits.h"

namespace lv::ui {

class PortAlertForm : public QDialog {
  Q_OBJECT
 public:
  explicit PortAlertForm(PortAlertFields& fields, QWidget* parent = nullptr);

  QGroupBox* m_grp;
  QCheckBox* m_mail1;
  QCheckBox* m_trap1;
  QCheckBox* m_mail2;
  QCheckBox* m_trap2;
  QPushButton* m_okbtn;

 protected:
  void reject() override { done(2); }

 private:
  PortAlertFields& fields_;
};

class DioSetForm : public QDialog {
  Q_OBJECT
 public:
  explicit DioSetForm(DioFields& fields, QWidget* parent = nullptr);

  QLabel* m_dio;
  QComboBox* dio_mode;
  QComboBox* dio_state;
  QPushButton* m_okbtn;

 protected:
  void reject() override { done(2); }

 private:
  DioFields& fields_;
};

class IpFilterForm : public QDialog {
  Q_OBJECT
 public:
  // check: OK closes only when it answers kNone (it has said what is
  // wrong); none: every input is taken.
  using Check = std::function<IpRuleField(const IpRuleFields&)>;
  explicit IpFilterForm(IpRuleFields& fields, QWidget* parent = nullptr, Check check = nullptr);

  QLabel* m_rule;
  QLineEdit* m_ip;
  QLineEdit* m_netmask;
  QPushButton* m_okbtn;

 protected:
  void reject() override { done(2); }

 private:
  IpRuleFields& fields_;
};

}  // namespace lv::ui
