/*
 * Shows the serial settings dialog: eight labelled inputs in one grid plus an apply-to-all check
 * box, filled from PortSettingsEdit::Show and read back on OK into PortSerialFields. Combo items
 * come from name tables and from the edit's FIFO items and interfaces, and each combo's index is
 * passed back as it stands. The edit's warnings and the group caption appear on the first show
 * only.
 */
#include "lvadmin/ui/forms/port_form.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/cfg_tables.h"

namespace lv::ui {

using namespace parts;

namespace {

std::vector<std::string> BaudNames() {
  std::vector<std::string> out;
  // Rates become decimal text in kBaudRates order, so a combo index is also an index into
  // kBaudRates.
  for (std::uint32_t rate : kBaudRates) out.push_back(std::to_string(rate));
  return out;
}

}  // namespace

PortForm::PortForm(PortSettingsEdit& edit, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), edit_(edit), boxes_(boxes) {
  setObjectName("m_port_form");
  setWindowTitle("Serial Settings");
  ShowDisabledValuesReadable(this);  // "View Settings"
  auto* layout = new QVBoxLayout(this);
  m_grp = Group(this, "m_grp", "");
  auto* grid = new QGridLayout(m_grp);
  m_baud_box = Combo(m_grp, "m_baud_box", BaudNames());
  m_parity_box = Combo(m_grp, "m_parity_box", Items(core::kParityNames));
  m_databits_box = Combo(m_grp, "m_databits_box", Items(kDataBitNames));
  m_stopbits_box = Combo(m_grp, "m_stopbits_box", Items(core::kStopBitNames));
  m_flowctl_box = Combo(m_grp, "m_flowctl_box", Items(core::kFlowControlNames));
  m_fifo_box = Combo(m_grp, "m_fifo_box", edit.FifoItems());
  std::vector<std::string> interfaces;
  for (const InterfaceItem& item : edit.Interfaces()) interfaces.push_back(item.text);
  m_interface_box = Combo(m_grp, "m_interface_box", interfaces);
  m_portname = Edit(m_grp, "m_portname", 15);
  m_apply_all = Check(m_grp, "m_apply_all", "Apply port alias to all selected port.");
  // captions[i] labels inputs[i]; the loop's count of 8 must match both arrays.
  const std::pair<const char*, const char*> captions[] = {
      {"Label1", "Baud Rate"}, {"Label2", "Parity"}, {"Label3", "Data Bits"}, {"Label4", "Stop Bits"},
      {"Label5", "Flow Control"}, {"Label6", "FIFO"}, {"Label7", "Interface"}, {"Label8", "Port Alias"}};
  QWidget* inputs[] = {m_baud_box, m_parity_box, m_databits_box, m_stopbits_box,
                       m_flowctl_box, m_fifo_box, m_interface_box, m_portname};
  for (int i = 0; i < 8; ++i) {
    grid->addWidget(Label(m_grp, captions[i].first, captions[i].second), i, 0);
    grid->addWidget(inputs[i], i, 1);
  }
  grid->addWidget(m_apply_all, 8, 0, 1, 2);
  layout->addWidget(m_grp);
  m_okbtn = Button(this, "m_okbtn", "OK");
  layout->addLayout(OkCancelRow(this, m_okbtn, Button(this, "m_cancelbtn", "Cancel")));
  connect(m_okbtn, &QPushButton::clicked, this, &PortForm::OnOk);
  LocalizeQtForm(*this);

  shown_ = edit.Show();
  SetText(m_portname, shown_.alias);
  m_baud_box->setCurrentIndex(shown_.baud);
  m_parity_box->setCurrentIndex(shown_.parity);
  m_databits_box->setCurrentIndex(shown_.data_bits);
  m_stopbits_box->setCurrentIndex(shown_.stop_bits);
  m_flowctl_box->setCurrentIndex(shown_.flow);
  m_fifo_box->setCurrentIndex(shown_.fifo);
  m_interface_box->setCurrentIndex(shown_.interface_item);
  // Only the inputs and the check box are disabled; OK stays usable.
  if (edit.ReadOnly()) {
    for (QWidget* w : inputs) w->setEnabled(false);
    m_apply_all->setEnabled(false);
  }
}

void PortForm::showEvent(QShowEvent* event) {
  // The base class shows the dialog first; warned_ keeps a later show from repeating the caption
  // and warnings.
  QDialog::showEvent(event);
  if (warned_) return;
  warned_ = true;
  m_grp->setTitle(QString::fromStdString(edit_.GroupCaption()));
  edit_.ShowWarnings(boxes_);
}

// Unlike OpModeForm there is no refusal path: OK always closes with 1, and the apply-all flag is
// read apart from the result.
void PortForm::OnOk() {
  PortSerialFields f;
  f.alias = TextOf(m_portname, shown_.alias);
  f.baud = m_baud_box->currentIndex();
  f.parity = m_parity_box->currentIndex();
  f.data_bits = m_databits_box->currentIndex();
  f.stop_bits = m_stopbits_box->currentIndex();
  f.flow = m_flowctl_box->currentIndex();
  f.fifo = m_fifo_box->currentIndex();
  f.interface_item = m_interface_box->currentIndex();
  result_ = edit_.Ok(f);
  apply_all_ = m_apply_all->isChecked();
  done(1);
}

}  // namespace lv::ui
