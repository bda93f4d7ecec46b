// Tm_mailpass_form, the mail server authentication dialog: made once at
// start and shown by the configuration dialog for its edited record. The
// password field shows a placeholder, never the stored password. Modal
// result 1 OK (the record changed), 2 Cancel, Esc or the close box.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "lvadmin/ui/presenters/mail_account.h"

namespace lv::ui {

class MailPassForm : public QDialog {
  Q_OBJECT
 public:
  explicit MailPassForm(QWidget* parent = nullptr);

  // Shows the dialog modally for the record; on OK the record's mail
  // account is changed.
  int Edit(core::DeviceSettings& record);

  QLineEdit* m_user;
  QLineEdit* m_pass;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }

 private:
  void OnOk();

  MailAccountEdit edit_;
  core::DeviceSettings* record_ = nullptr;
  QPushButton* m_okbtn;
};

}  // namespace lv::ui
