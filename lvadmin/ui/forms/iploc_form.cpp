/*
 * The IP Location Settings dialog: it shows the given port each time it is shown, and on OK it
 * parses the port field and keeps the result in port_ for Port(). A bad port keeps the dialog open
 * with an error message and puts focus on the field. A valid port, or a field that is not offered,
 * closes the dialog with result 1. The polling period's controls are built and laid out but stay
 * hidden and disabled.
 */
#include "lvadmin/ui/forms/iploc_form.h"


#include <QGridLayout>
#include <QVBoxLayout>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvadmin/ui/presenters/ip_report.h"

namespace lv::ui {
namespace {
// The dialog's own page ("IP Location Settings"), not the IP Address
// Report's.
constexpr int kHelpContext = 2005;
}  // namespace

using parts::Named;

IpLocForm::IpLocForm(MessageBoxes& boxes, std::int32_t port, QWidget* parent)
    : QDialog(parent), boxes_(boxes), port_(port) {
  setObjectName("m_iploc_form");
  setWindowTitle("IP Location Settings");
  setProperty("helpContext", kHelpContext);
  auto* layout = new QVBoxLayout(this);
  GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  Label1 = Named(new QLabel("Local TCP Listen Port", GroupBox1), "Label1");
  m_iploc_port = Named(new QLineEdit(GroupBox1), "m_iploc_port");
  // Five characters fit 65535, the highest port.
  m_iploc_port->setMaxLength(5);
  // The polling period is fixed: its controls exist but are never offered.
  Label2 = Named(new QLabel("Polling Period", GroupBox1), "Label2");
  Label3 = Named(new QLabel("(1-65535 ms)", GroupBox1), "Label3");
  m_iploc_period = Named(new QLineEdit(GroupBox1), "m_iploc_period");
  for (QWidget* hidden : std::initializer_list<QWidget*>{Label2, Label3, m_iploc_period}) {
    hidden->setVisible(false);
    hidden->setEnabled(false);
  }
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(m_iploc_port, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(m_iploc_period, 1, 1);
  grid->addWidget(Label3, 1, 2);
  layout->addWidget(GroupBox1);
  m_okbtn = Named(new QPushButton("OK", this), "m_okbtn");
  BitBtn2 = Named(new QPushButton("Cancel", this), "BitBtn2");
  layout->addLayout(parts::OkCancelRow(this, m_okbtn, BitBtn2));
  connect(m_okbtn, &QPushButton::clicked, this, &IpLocForm::OnOk);
  LocalizeQtForm(*this);
}

void IpLocForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The field is filled after the base show, on every show, from port_: the constructor's port, or
  // the last one taken by OK.
  m_iploc_port->setText(QString::number(port_));
}

void IpLocForm::OnOk() {
  // The port is read only while its field and its group box are both visible and enabled;
  // otherwise OK keeps port_ as it was.
  const bool offered = !m_iploc_port->isHidden() && m_iploc_port->isEnabled() && !GroupBox1->isHidden() &&
                       GroupBox1->isEnabled();
  if (offered) {
    const std::optional<std::int32_t> port = ParseReportPort(m_iploc_port->text().toStdString());
    // Parsing refuses text outside 1..65535, and the message names that range and the field's
    // label.
    if (!port) {
      boxes_.Tell(BoxKind::kError, RangeRefusalText(core::ProcessTexts().GetErrorMessageText(kErrInvalidPort),
                                                    "Local TCP Listen Port", 1, 65535));
      m_iploc_port->setFocus();
      return;
    }
    port_ = *port;
  }
  done(1);
}

}  // namespace lv::ui
