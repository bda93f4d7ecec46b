// Tm_iploc_form, "IP Location Settings": the UDP port the IP Address
// Report listens on. OK takes 1..65535 only (else message 228 and the
// dialog stays open); modal result 1 for OK, 2 for Cancel.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

class IpLocForm : public QDialog {
  Q_OBJECT
 public:
  IpLocForm(MessageBoxes& boxes, std::int32_t port, QWidget* parent = nullptr);
  std::int32_t Port() const { return port_; }

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLineEdit* m_iploc_port;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* m_iploc_period;
  QPushButton* m_okbtn;
  QPushButton* BitBtn2;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }

 private:
  void OnOk();

  MessageBoxes& boxes_;
  std::int32_t port_;
};

}  // namespace lv::ui
