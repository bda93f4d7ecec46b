/*
 * Builds three small modal dialogs, each bound by reference to a caller's fields struct: port
 * alert check boxes, a digital I/O mode and state pair, and an IP address with its netmask. Each
 * constructor lays out its controls and loads them from the fields. It connects OK to a handler
 * that writes the controls back and closes with 1. Cancel, Esc and the close box close with 2 and
 * leave the fields as they were.
 */
#include "lvadmin/ui/forms/cfg_small_forms.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/cfg_tables.h"

namespace lv::ui {

using namespace parts;

PortAlertForm::PortAlertForm(PortAlertFields& fields, QWidget* parent) : QDialog(parent), fields_(fields) {
  setObjectName("m_portalert_form");
  setWindowTitle("Port Alert");
  auto* layout = new QVBoxLayout(this);
  m_grp = Group(this, "m_grp", QString::fromStdString(fields.caption));
  auto* grid = new QGridLayout(m_grp);
  grid->addWidget(Label(m_grp, "Label1", "Mail"), 0, 1, Qt::AlignHCenter);
  grid->addWidget(Label(m_grp, "Label2", "Trap"), 0, 2, Qt::AlignHCenter);
  grid->addWidget(Label(m_grp, "Label3", "DSR Changed"), 1, 0);
  grid->addWidget(Label(m_grp, "Label4", "DCD Changed"), 2, 0);
  m_mail1 = Check(m_grp, "m_mail1", "");
  m_trap1 = Check(m_grp, "m_trap1", "");
  m_mail2 = Check(m_grp, "m_mail2", "");
  m_trap2 = Check(m_grp, "m_trap2", "");
  grid->addWidget(m_mail1, 1, 1, Qt::AlignHCenter);
  grid->addWidget(m_trap1, 1, 2, Qt::AlignHCenter);
  grid->addWidget(m_mail2, 2, 1, Qt::AlignHCenter);
  grid->addWidget(m_trap2, 2, 2, Qt::AlignHCenter);
  layout->addWidget(m_grp);
  m_okbtn = Button(this, "m_okbtn", "OK");
  layout->addLayout(OkCancelRow(this, m_okbtn, Button(this, "m_cancelbtn", "Cancel")));
  // The grid is a 2x2 table under a header row: row 1 is DSR Changed and row 2 is DCD Changed,
  // with Mail in column 1 and Trap in column 2. Index 0 of mail and trap therefore belongs to DSR
  // and index 1 to DCD.
  m_mail1->setChecked(fields.mail[0]);
  m_trap1->setChecked(fields.trap[0]);
  m_mail2->setChecked(fields.mail[1]);
  m_trap2->setChecked(fields.trap[1]);
  connect(m_okbtn, &QPushButton::clicked, this, [this] {
    // Each column's two boxes are written as one pair, DSR first, and fields_ changes only here on
    // OK.
    fields_.mail = {m_mail1->isChecked(), m_mail2->isChecked()};
    fields_.trap = {m_trap1->isChecked(), m_trap2->isChecked()};
    done(1);
  });
  setMinimumWidth(320);
  LocalizeQtForm(*this);
  // Setting the caption after LocalizeQtForm leaves the caller's text as the group title, whatever
  // the localization pass did to it.
  m_grp->setTitle(QString::fromStdString(fields.caption));
}

DioSetForm::DioSetForm(DioFields& fields, QWidget* parent) : QDialog(parent), fields_(fields) {
  setObjectName("m_dioset_form");
  setWindowTitle("Digital IO Setting");
  auto* layout = new QVBoxLayout(this);
  m_dio = Label(this, "m_dio", QString::fromStdString(fields.caption));
  layout->addWidget(m_dio);
  auto* form = new QFormLayout;
  dio_mode = Combo(this, "dio_mode", {std::string(kDioModeNames[0]), std::string(kDioModeNames[1])});
  dio_state = Combo(this, "dio_state", {std::string(kDioStateNames[0]), std::string(kDioStateNames[1])});
  form->addRow(Label(this, "Label1", "Mode"), dio_mode);
  form->addRow(Label(this, "Label2", "State"), dio_state);
  layout->addLayout(form);
  m_okbtn = Button(this, "m_okbtn", "OK");
  layout->addLayout(OkCancelRow(this, m_okbtn, Button(this, "m_cancelbtn", "Cancel")));
  dio_mode->setCurrentIndex(fields.mode_item);
  dio_state->setCurrentIndex(fields.state_item);
  connect(m_okbtn, &QPushButton::clicked, this, [this] {
    // Any index above 0 is stored as 1 and anything else, including -1 for an empty selection, is
    // stored as 0, so the fields only ever hold 0 or 1.
    fields_.mode_item = dio_mode->currentIndex() > 0 ? 1 : 0;
    fields_.state_item = dio_state->currentIndex() > 0 ? 1 : 0;
    done(1);
  });
  setMinimumWidth(320);
  LocalizeQtForm(*this);
  // As in PortAlertForm, the caption is set again after localization so the caller's text is what
  // shows.
  m_dio->setText(QString::fromStdString(fields.caption));
}

IpFilterForm::IpFilterForm(IpRuleFields& fields, QWidget* parent, Check check)
    : QDialog(parent), fields_(fields) {
  setObjectName("m_ipfilterform");
  setWindowTitle("Acessible IP Settings");
  auto* layout = new QVBoxLayout(this);
  m_rule = Label(this, "m_rule", QString::fromStdString(fields.caption));
  layout->addWidget(m_rule);
  auto* form = new QFormLayout;
  m_ip = Edit(this, "m_ip", 15);
  m_netmask = Edit(this, "m_netmask", 15);
  form->addRow(Label(this, "Label1", "IP Address"), m_ip);
  form->addRow(Label(this, "Label2", "Netmask"), m_netmask);
  layout->addLayout(form);
  m_okbtn = Button(this, "m_okbtn", "OK");
  layout->addLayout(OkCancelRow(this, m_okbtn, Button(this, "m_cancelbtn", "Cancel")));
  // shown is copied once here, and the OK handler starts each attempt from this copy. Members the
  // dialog does not edit keep their values as they were at construction.
  const IpRuleFields shown = fields;
  SetText(m_ip, shown.ip);
  SetText(m_netmask, shown.netmask);
  connect(m_okbtn, &QPushButton::clicked, this, [this, shown, check] {
    IpRuleFields typed = shown;
    typed.ip = TextOf(m_ip, shown.ip);
    typed.netmask = TextOf(m_netmask, shown.netmask);
    // A refused address keeps the dialog open on its field.
    const IpRuleField bad = check ? check(typed) : IpRuleField::kNone;
    if (bad != IpRuleField::kNone) {
      (bad == IpRuleField::kIp ? m_ip : m_netmask)->setFocus();
      return;
    }
    fields_ = typed;
    done(1);
  });
  setMinimumWidth(320);
  LocalizeQtForm(*this);
  m_rule->setText(QString::fromStdString(fields.caption));
}

}  // namespace lv::ui
