/*
 * The mail server authentication dialog. Edit points it at a settings record for the length of one
 * exec. On show, edit_ fills the user name from the record, and the password field gets edit_'s
 * placeholder. OK hands both texts to edit_ to apply to the record, then closes with 1. Outside
 * Edit, record_ is null, so the show and OK leave every record alone.
 */
#include "lvadmin/ui/forms/mail_pass_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "lvadmin/ui/forms/qt_localizable.h"

namespace lv::ui {
namespace {

// The icon and buttons a window manager puts beside a dialog's title.
constexpr int kTitleBarButtonsWidth = 140;

}  // namespace

MailPassForm::MailPassForm(QWidget* parent) : QDialog(parent) {
  setObjectName("m_mailpass_form");
  setWindowTitle("Mail Server Authentication Setup");
  auto* layout = new QFormLayout(this);
  m_user = new QLineEdit(this);
  m_user->setObjectName("m_user");
  // Both fields take at most 15 characters, the length the minimum field width below is sized for.
  m_user->setMaxLength(15);
  m_pass = new QLineEdit(this);
  m_pass->setObjectName("m_pass");
  m_pass->setMaxLength(15);
  m_pass->setEchoMode(QLineEdit::Password);
  auto* user_label = new QLabel("User Name", this);
  user_label->setObjectName("Label1");
  auto* pass_label = new QLabel("Password", this);
  pass_label->setObjectName("Label2");
  layout->addRow(user_label, m_user);
  layout->addRow(pass_label, m_pass);
  m_okbtn = new QPushButton("OK", this);
  m_okbtn->setObjectName("m_okbtn");
  m_okbtn->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_okbtn);
  buttons->addWidget(cancel);
  layout->addRow(buttons);
  // Each edit holds its longest text (15 characters, or as many mask dots)
  // whole, and the dialog is wide enough for its title beside the title
  // bar's buttons.
  const int field = std::max(fontMetrics().horizontalAdvance(QString(16, QChar(0x25CF))),
                              fontMetrics().horizontalAdvance(QString(16, QLatin1Char('W')))) + 12;
  m_user->setMinimumWidth(field);
  m_pass->setMinimumWidth(field);
  connect(m_okbtn, &QPushButton::clicked, this, &MailPassForm::OnOk);
  connect(cancel, &QPushButton::clicked, this, &MailPassForm::reject);
  LocalizeQtForm(*this);
  // This comes after localizing, so the width is measured on the title as it is shown.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtonsWidth);
}

int MailPassForm::Edit(core::DeviceSettings& record) {
  // record_ lives only for this exec, so no later show or OK reaches a record that may be gone.
  record_ = &record;
  const int result = exec();
  record_ = nullptr;
  return result;
}

void MailPassForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (record_ == nullptr) return;
  m_user->setText(QString::fromStdString(edit_.Show(*record_)));
  // The password field gets the placeholder text, not a value read from the record.
  m_pass->setText(edit_.Placeholder());
}

void MailPassForm::OnOk() {
  if (record_ != nullptr) edit_.Apply(*record_, m_user->text().toStdString(), m_pass->text().toStdString());
  done(1);
}

}  // namespace lv::ui
