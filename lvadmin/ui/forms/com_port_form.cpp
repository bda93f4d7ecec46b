/*
 * Shows the COM port settings dialog as a view over a ComPortDialogLogic, which owns all of the
 * state. The constructor builds three groups of combo boxes with their Apply All check boxes, and
 * Fill loads them from the logic's item lists and current choice. OK copies every control back
 * with Take, then asks the logic to accept. The dialog closes with 1 only when the logic accepts;
 * a refused OK leaves it open with the choices already written into the logic.
 */
#include "lvadmin/ui/forms/com_port_form.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"

namespace lv::ui {
namespace {

// Clears first so a repeated call does not add the items twice, and the current index is set only
// after the items exist.
void SetItems(QComboBox* box, const std::vector<std::string>& items, int current) {
  box->clear();
  for (const std::string& item : items) box->addItem(QString::fromStdString(item));
  box->setCurrentIndex(current);
}

}  // namespace

using parts::Named;

ComPortForm::ComPortForm(ComPortDialogLogic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setObjectName("m_comport_form");
  setWindowTitle("COM Port Settings");
  setProperty("helpContext", kComPortDialogHelp);
  // The "Apply" boxes are disabled for one port; they still read.
  parts::ShowDisabledValuesReadable(this);
  auto* layout = new QVBoxLayout(this);
  m_sel_port = Named(new QLabel(this), "m_sel_port");
  layout->addWidget(m_sel_port);

  m_com_grp = Named(new QGroupBox("COM Port", this), "m_com_grp");
  auto* com = new QFormLayout(m_com_grp);
  m_com_label = Named(new QLabel("COM Number", m_com_grp), "m_com_label");
  m_com_num = Named(new QComboBox(m_com_grp), "m_com_num");
  m_com_num->setMaxVisibleItems(16);
  com->addRow(m_com_label, m_com_num);
  m_com_auto = Named(new QCheckBox("Auto Enumerating COM Number for Selected Ports.", m_com_grp), "m_com_auto");
  com->addRow(m_com_auto);
  layout->addWidget(m_com_grp);

  m_adv_grp = Named(new QGroupBox("Advanced Settings", this), "m_adv_grp");
  auto* adv = new QFormLayout(m_adv_grp);
  m_tx_label = Named(new QLabel("Tx Mode", m_adv_grp), "m_tx_label");
  m_tx_mode = Named(new QComboBox(m_adv_grp), "m_tx_mode");
  adv->addRow(m_tx_label, m_tx_mode);
  m_fifo_label = Named(new QLabel("FIFO", m_adv_grp), "m_fifo_label");
  m_fifo = Named(new QComboBox(m_adv_grp), "m_fifo");
  adv->addRow(m_fifo_label, m_fifo);
  m_adv_auto = Named(new QCheckBox("Apply All Selected Ports", m_adv_grp), "m_adv_auto");
  adv->addRow(m_adv_auto);
  layout->addWidget(m_adv_grp);

  m_ser_grp = Named(new QGroupBox("Serial Settings", this), "m_ser_grp");
  auto* ser = new QFormLayout(m_ser_grp);
  // The four arrays are parallel: entry i of each names the same label and combo box. A new serial
  // setting needs an entry at the same place in all four, and the loop bound of 5 must match.
  const std::pair<QLabel**, const char*> labels[] = {{&m_baud_label, "Baud Rate"},
                                                     {&m_parity_label, "Parity"},
                                                     {&m_databits_label, "Data Bits"},
                                                     {&m_stopbits_label, "Stop Bits"},
                                                     {&m_flowctl_label, "Flow Control"}};
  const char* label_names[] = {"m_baud_label", "m_parity_label", "m_databits_label", "m_stopbits_label",
                               "m_flowctl_label"};
  QComboBox** boxes[] = {&m_baud_box, &m_parity_box, &m_databits_box, &m_stopbits_box, &m_flowctl_box};
  const char* box_names[] = {"m_baud_box", "m_parity_box", "m_databits_box", "m_stopbits_box", "m_flowctl_box"};
  for (std::size_t i = 0; i < 5; ++i) {
    *labels[i].first = Named(new QLabel(labels[i].second, m_ser_grp), label_names[i]);
    *boxes[i] = Named(new QComboBox(m_ser_grp), box_names[i]);
    ser->addRow(*labels[i].first, *boxes[i]);
  }
  m_ser_auto = Named(new QCheckBox("Apply All Selected Ports", m_ser_grp), "m_ser_auto");
  ser->addRow(m_ser_auto);
  layout->addWidget(m_ser_grp);

  m_ok = Named(new QPushButton("OK", this), "m_ok");
  m_cancel = Named(new QPushButton("Cancel", this), "m_cancel");
  layout->addLayout(parts::OkCancelRow(this, m_ok, m_cancel));
  connect(m_ok, &QPushButton::clicked, this, &ComPortForm::OnOk);
  LocalizeQtForm(*this);
  // Fill runs last, once every control exists and the form has been localized.
  Fill();
}

void ComPortForm::Fill() {
  // c refers to the logic's live choice, so each index shown here is one that Take later
  // overwrites.
  const ComPortChoice& c = logic_.Choice();
  m_sel_port->setText(QString::fromStdString(logic_.SelectedPortText()));
  SetItems(m_com_num, logic_.ComItems(), c.com_index);
  SetItems(m_tx_mode, logic_.ModeItems(), c.mode);
  SetItems(m_fifo, logic_.FifoItems(), c.fifo);
  SetItems(m_baud_box, ComPortDialogLogic::BaudItems(), c.baud_index);
  SetItems(m_parity_box, ComPortDialogLogic::ParityItems(), c.parity);
  SetItems(m_databits_box, ComPortDialogLogic::DataBitsItems(), c.data_bits);
  SetItems(m_stopbits_box, ComPortDialogLogic::StopBitsItems(), c.stop_bits);
  SetItems(m_flowctl_box, ComPortDialogLogic::FlowItems(), c.flow);
  // The "Apply All" boxes mean something only for several ports.
  for (QCheckBox* box : {m_com_auto, m_adv_auto, m_ser_auto}) {
    // Each opening starts with Apply All unchecked, and these boxes are disabled unless the logic
    // reports several ports.
    box->setChecked(false);
    box->setEnabled(logic_.SeveralPorts());
  }
}

void ComPortForm::Take() {
  // Indexes are copied exactly as the combo boxes report them, including -1 for an empty box.
  ComPortChoice& c = logic_.Choice();
  c.com_index = m_com_num->currentIndex();
  c.mode = m_tx_mode->currentIndex();
  c.fifo = m_fifo->currentIndex();
  c.baud_index = m_baud_box->currentIndex();
  c.parity = m_parity_box->currentIndex();
  c.data_bits = m_databits_box->currentIndex();
  c.stop_bits = m_stopbits_box->currentIndex();
  c.flow = m_flowctl_box->currentIndex();
  c.com_auto = m_com_auto->isChecked();
  c.adv_auto = m_adv_auto->isChecked();
  c.ser_auto = m_ser_auto->isChecked();
}

void ComPortForm::OnOk() {
  Take();
  // When Ok refuses, the dialog stays open and the values just taken stay in the logic's choice.
  if (logic_.Ok()) done(1);
}

bool RunComPortForm(ComPortDialogLogic& logic, QWidget* parent) {
  // The dialog lives on the stack for one exec. Cancel, Esc and the close box end in reject, which
  // gives 2, so only an accepted OK returns true.
  ComPortForm form(logic, parent);
  return form.exec() == 1;
}

}  // namespace lv::ui
