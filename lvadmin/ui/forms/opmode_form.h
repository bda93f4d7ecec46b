// Tm_opmode_form, the operating-mode dialog: the mode combo shows exactly
// the page of its mode; OK hands the active page's controls to the
// OpModeEdit, which refuses (the focus then goes to the edit) or gives the
// port's new entries (none in "View Settings" mode). Modal result 1 OK, 2
// Cancel, Esc or the close box.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <optional>

#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/presenters/opmode_edit.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

class OpModeForm : public QDialog {
  Q_OBJECT
 public:
  OpModeForm(OpModeEdit& edit, MessageBoxes& boxes, QWidget* parent = nullptr);

  const std::optional<OpModeEntry>& Result() const { return result_; }
  // The edit of a number field on a page, null when the page has none.
  QLineEdit* InputEdit(OpModeInput input, int page) const;

  QGroupBox* m_port_grp;
  QComboBox* m_opmode_box;
  QTabWidget* m_mode_set;
  QLabel* m_svr_autoport;
  QLabel* m_udp_autoport;
  QPushButton* m_okbtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }

 private:
  // The data packing controls of one page.
  struct Packing {
    QCheckBox* delimiter1;
    QCheckBox* delimiter2;
    QLineEdit* delimiter1_hex;
    QLineEdit* delimiter2_hex;
    QLineEdit* force_tx;
  };

  QWidget* BuildPage(int page, const char* name, const char* caption);
  QGroupBox* BuildPacking(QWidget* page, int index);
  QGroupBox* BuildMisc(QWidget* page, int index);
  QGroupBox* BuildServer(QWidget* page);
  QGroupBox* BuildClient(QWidget* page);
  QGroupBox* BuildUdp(QWidget* page);
  QLabel* NewLabel(QWidget* parent, const QString& caption);
  QGroupBox* NewGroup(QWidget* parent, const QString& caption);

  void ShowModePage(int item);  // m_opmode_boxChange
  void Load();                  // Update: the controls from the shown fields
  OpModeFields Read() const;
  void OnOk();

  OpModeEdit& edit_;
  MessageBoxes& boxes_;
  OpModeFields shown_;
  std::optional<OpModeEntry> result_;
  parts::NumberedParts numbered_;

  std::array<Packing, kOpModePageCount> packing_{};
  std::array<QLineEdit*, kOpModePageCount> tcp_alive_{};
  std::array<QLineEdit*, kOpModePageCount> inactivity_{};
  QComboBox* m_maxc_drv = nullptr;
  QComboBox* m_maxc_svr = nullptr;
  QLineEdit* m_svr_cmd_port = nullptr;
  QLineEdit* m_svr_local_port = nullptr;
  std::array<QLineEdit*, 4> m_cli_ip{};
  std::array<QLineEdit*, 4> m_cli_port{};
  QComboBox* m_cli_conn = nullptr;
  std::array<QLineEdit*, 4> udp_begin_{};
  std::array<QLineEdit*, 4> udp_end_{};
  std::array<QLineEdit*, 4> m_udp_p{};
  QLineEdit* m_udp_local_port = nullptr;
};

}  // namespace lv::ui
