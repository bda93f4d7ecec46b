/*
 * Shows an AssignIpGrid's header and rows in an editable table and writes the typed addresses back
 * into the grid's rows. The constructor builds the widgets, connects the two buttons, localizes
 * the form and then calls Fill to copy the grid into the table. Both button handlers call
 * ReadAddresses first, so the grid works on what is in the table before AssignSequentially or Ok
 * runs. A sequential assignment that reports success refills the table. OK closes with result 1
 * only when the grid refuses no row; otherwise the refused row's address cell gets the focus.
 */
#include "lvadmin/ui/forms/assign_ip_form.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "lvadmin/uikit/cell_tab_table.h"

namespace lv::ui {
namespace {

// Index of the address in the {number, mac, ip} order Fill writes; ReadAddresses and OnOk read and
// focus the same index, so a change to that order must change this too.
constexpr int kAddressColumn = 2;
constexpr int kRowHeight = 20;
// Only a fallback, because Fill sets each column's width from the grid's header and then widens
// it.
constexpr int kDefaultColumnWidth = 60;

}  // namespace

AssignIpForm::AssignIpForm(AssignIpGrid& grid, QWidget* parent) : QDialog(parent), grid_(grid) {
  setObjectName("m_assign_ip");
  setWindowTitle("Assign IP");
  auto* layout = new QVBoxLayout(this);
  QGroupBox* group = parts::Group(this, "GroupBox1", "Assign IP Address");
  auto* group_layout = new QVBoxLayout(group);
  // Tab goes from cell to cell and on to the buttons after the last one.
  m_ip_mac = new uikit::CellTabTable(group);
  m_ip_mac->setObjectName("m_ip_mac");
  m_ip_mac->verticalHeader()->hide();
  m_ip_mac->verticalHeader()->setDefaultSectionSize(kRowHeight);
  m_ip_mac->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
  m_ip_mac->setSelectionMode(QAbstractItemView::SingleSelection);
  // Any trigger, typing included, starts an edit, but only the address cells take it because Fill
  // clears the editable flag on the others.
  m_ip_mac->setEditTriggers(QAbstractItemView::AllEditTriggers);
  group_layout->addWidget(m_ip_mac);
  m_assign_go = parts::Button(group, "m_assign_go", "Assign IP Sequentially");
  group_layout->addWidget(m_assign_go, 0, Qt::AlignLeft);
  layout->addWidget(group);
  m_okbtn = parts::Button(this, "m_okbtn", "OK");
  m_cancelbtn = parts::Button(this, "m_cancelbtn", "Cancel");
  layout->addLayout(parts::OkCancelRow(this, m_okbtn, m_cancelbtn));
  connect(m_assign_go, &QPushButton::clicked, this, &AssignIpForm::OnAssignSequentially);
  connect(m_okbtn, &QPushButton::clicked, this, &AssignIpForm::OnOk);
  // Runs once the table and buttons exist; Fill comes after it, so the header and cell texts are
  // written after this call.
  LocalizeQtForm(*this);
  Fill();
  resize(380, 300);
}

// Rebuilds the table from the grid on every call: the column count, texts and widths come from
// Header, and each row gets three cells. setColumnCount, setRowCount and setItem replace what is
// there, so refilling after a sequential assignment does not add rows. With 2 devices the table
// has 2 rows of 3 cells, and only the 2 cells in the address column are editable.
void AssignIpForm::Fill() {
  const std::vector<AssignIpHeader> header = grid_.Header();
  m_ip_mac->setColumnCount(static_cast<int>(header.size()));
  for (int c = 0; c < static_cast<int>(header.size()); ++c) {
    const AssignIpHeader& h = header[static_cast<std::size_t>(c)];
    m_ip_mac->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(h.text)));
    m_ip_mac->setColumnWidth(c, h.width);
  }
  const std::vector<AssignIpRow>& rows = grid_.Rows();
  m_ip_mac->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const AssignIpRow& row = rows[static_cast<std::size_t>(r)];
    const std::string cells[3] = {row.number, row.mac, row.ip};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      // Only the address is the user's to change.
      if (c != kAddressColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      m_ip_mac->setItem(r, c, item);
    }
  }
  // The message file's widths, widened where this font needs more room:
  // the MAC decides which device gets which address.
  int total = 0;
  for (int c = 0; c < m_ip_mac->columnCount(); ++c) {
    WidenColumnToContents(*m_ip_mac, c);
    total += m_ip_mac->columnWidth(c);
  }
  // The table asks for the sum of the columns, its frame on both sides and 24 pixels more; widths
  // 40, 120 and 110 with a 1-pixel frame give 270 + 2 + 24 = 296.
  m_ip_mac->setMinimumWidth(total + 2 * m_ip_mac->frameWidth() + 24);
}

void AssignIpForm::ReadAddresses() {
  std::vector<AssignIpRow>& rows = grid_.Rows();
  for (int r = 0; r < m_ip_mac->rowCount() && r < static_cast<int>(rows.size()); ++r) {
    const QTableWidgetItem* item = m_ip_mac->item(r, kAddressColumn);
    rows[static_cast<std::size_t>(r)].ip = item != nullptr ? item->text().trimmed().toStdString() : "";
  }
}

void AssignIpForm::OnAssignSequentially() {
  ReadAddresses();
  // The table is refilled only when the grid reports it assigned, so a refused start leaves the
  // typed addresses as they are.
  if (grid_.AssignSequentially()) Fill();
}

void AssignIpForm::OnOk() {
  ReadAddresses();
  // A negative result means no row was refused; any other value is the row to correct, whose
  // address cell is selected and focused while the dialog stays open.
  const int refused = grid_.Ok();
  if (refused < 0) {
    done(1);
    return;
  }
  m_ip_mac->setCurrentCell(refused, kAddressColumn);
  m_ip_mac->setFocus();
}

}  // namespace lv::ui
