/*
 * Builds the three small dialogs in code. Every widget gets an object name, because LocalizeQtForm
 * looks captions up by those names. AddIpForm checks the typed address before it closes with OK.
 * PassForm empties its field each time it is shown. LocateForm only shows the device's details and
 * closes with OK whichever way it ends.
 */
#include "lvadmin/ui/forms/small_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/forms/dialog_frame.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

using parts::Button;
using parts::Label;
using parts::OkCancelRow;

AddIpForm::AddIpForm(MessageBoxes& boxes, QWidget* parent) : QDialog(parent), boxes_(boxes) {
  setObjectName("addip_form");
  setWindowTitle("Add Lorvane");
  auto* layout = new QVBoxLayout(this);
  auto* group = new CaptionGroupBox("Input an Lorvane IP address", this);
  // The group's object name is the key its caption is localised under.
  group->setObjectName("m_newip_label");
  auto* group_layout = new QVBoxLayout(group);
  m_newip = new QLineEdit(group);
  m_newip->setObjectName("m_newip");
  group_layout->addWidget(m_newip);
  layout->addWidget(group);
  auto* ok = Button(this, "m_btn_ok", "OK");
  layout->addLayout(OkCancelRow(this, ok, Button(this, "m_btn_cancel", "Cancel")));
  connect(ok, &QPushButton::clicked, this, &AddIpForm::OnOk);
  // This call comes after every named widget exists, because the adapter collects only the widgets
  // present when it is built.
  LocalizeQtForm(*this);
  MakeFixedSizeDialog(*this);
}

void AddIpForm::OnOk() {
  // The typed text is parsed, passing true as the second argument. An address IsValidHostIp
  // refuses keeps the dialog open: the error is shown with the "IP Address" field name and focus
  // goes back to the field for retyping.
  const std::uint32_t address = core::IpFromTypedText(m_newip->text().toStdString(), true);
  if (!core::IsValidHostIp(address)) {
    boxes_.Tell(BoxKind::kError,
                FieldRefusalText(core::ProcessTexts().GetErrorMessageText(kErrInvalidIpAddress), "IP Address"));
    m_newip->setFocus();
    return;
  }
  // done(kModalOk) rather than accept(), so exec() returns the result codes the header defines (1
  // OK, 2 Cancel).
  done(kModalOk);
}

PassForm::PassForm(QWidget* parent) : QDialog(parent) {
  setObjectName("m_pass_form");
  setWindowTitle("Password");
  auto* layout = new QVBoxLayout(this);
  auto* group = new CaptionGroupBox("Enter Password", this);
  group->setObjectName("m_grp");
  auto* group_layout = new QVBoxLayout(group);
  m_pass = new QLineEdit(group);
  m_pass->setObjectName("m_pass");
  // At most 15 characters can be typed, and they are shown masked.
  m_pass->setMaxLength(15);
  m_pass->setEchoMode(QLineEdit::Password);
  group_layout->addWidget(m_pass);
  layout->addWidget(group);
  auto* ok = Button(this, "m_okbtn", "OK");
  layout->addLayout(OkCancelRow(this, ok, Button(this, "m_cancelbtn", "Cancel")));
  connect(ok, &QPushButton::clicked, this, [this] { done(kModalOk); });
  LocalizeQtForm(*this);
  MakeFixedSizeDialog(*this);
}

void PassForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The field is cleared on every show, so a dialog that is shown again never offers the password
  // typed before. Focus is set after the base show.
  m_pass->clear();
  m_pass->setFocus();
}

LocateForm::LocateForm(const core::DeviceRecord& device, const _DS_INFO& info, QWidget* parent)
    : QDialog(parent) {
  setObjectName("locate_form");
  setWindowTitle("Locate Lorvane");
  auto* grid = new QGridLayout(this);
  // The serial number comes from the device record's settings through KernelValue, not from info.
  const std::uint32_t serial = core::KernelValue(device.settings, 2);
  const QString values[4] = {
      QString::fromStdString(core::ModelName(info.dev_id, info.dev_type)),
      QString::fromStdString(core::IpText(info.dev_ip, true)),
      QString::fromStdString(core::MacText(info.mac)), QString::number(serial)};
  const char* captions[4] = {"Model", "IP Address", "MAC Address", "Serial Number"};
  const char* caption_names[4] = {"Label1", "Label2", "Label3", "Label4"};
  const char* value_names[4] = {"m_model", "m_ip", "m_mac", "m_sno"};
  // The four arrays share one index order: row i pairs caption label i with value label i.
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(Label(this, caption_names[i], captions[i]), i, 0);
    grid->addWidget(Label(this, value_names[i], values[i]), i, 1);
  }
  // The status line spans both columns, under the four detail rows.
  grid->addWidget(Label(this, "Label5", "Locating..."), 4, 0, 1, 2);
  auto* stop = Button(this, "m_stop", "&Stop");
  // Stop is the default button, so Enter stops too.
  stop->setDefault(true);
  grid->addWidget(stop, 5, 0, 1, 2, Qt::AlignHCenter);
  // Stop gives kModalOk, and reject is overridden to give kModalOk as well, so Esc and the close
  // box end the same way and the dialog never returns Cancel.
  connect(stop, &QPushButton::clicked, this, [this] { done(kModalOk); });
  LocalizeQtForm(*this);
  MakeFixedSizeDialog(*this);
}

}  // namespace lv::ui
