// Tm_assign_ip, the "Assign IP" dialog: one row per selected device (No,
// MAC Address, IP Address), "Assign IP Sequentially" from the first row's
// address, and OK once every row holds its own valid address. The logic is
// AssignIpGrid (assign_ip.h). Modal result 1 OK, 2 Cancel.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include "lvadmin/ui/presenters/assign_ip.h"

namespace lv::ui {

class AssignIpForm : public QDialog {
  Q_OBJECT
 public:
  AssignIpForm(AssignIpGrid& grid, QWidget* parent = nullptr);

  QTableWidget* m_ip_mac;
  QPushButton* m_assign_go;
  QPushButton* m_okbtn;
  QPushButton* m_cancelbtn;

 protected:
  void reject() override { done(2); }

 private:
  void Fill();
  // The address column's texts into the grid's rows.
  void ReadAddresses();
  void OnAssignSequentially();
  void OnOk();

  AssignIpGrid& grid_;
};

}  // namespace lv::ui
