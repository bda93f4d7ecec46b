// The small dialogs of the device commands: add by IP address
// (Taddip_form), the password entry (Tm_pass_form) and the locate window
// (Tlocate_form). Modal result 1 is OK, 2 Cancel.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

class AddIpForm : public QDialog {
  Q_OBJECT
 public:
  AddIpForm(MessageBoxes& boxes, QWidget* parent = nullptr);
  QLineEdit* m_newip;

 protected:
  void reject() override { done(kModalCancel); }

 private:
  void OnOk();
  MessageBoxes& boxes_;
};

class PassForm : public QDialog {
  Q_OBJECT
 public:
  explicit PassForm(QWidget* parent = nullptr);
  QLineEdit* m_pass;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(kModalCancel); }
};

class LocateForm : public QDialog {
  Q_OBJECT
 public:
  LocateForm(const core::DeviceRecord& device, const _DS_INFO& info, QWidget* parent = nullptr);

 protected:
  void reject() override { done(kModalOk); }
};

}  // namespace lv::ui
