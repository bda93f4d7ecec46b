// Tm_cfg_form, the configuration dialog (help context 2001): nine pages of
// settings in seventeen groups, each edited only while its "Modify" box is
// ticked, the Information group, and the sub-dialogs of the port, rule,
// alert, mail account and digital I/O settings.
//
// The form only copies between its widgets and a CfgDialog (see
// lvadmin/ui/presenters/cfg_dialog.h for how Configure and Import use it):
//   CfgDialog dialog(services, copy, {first position, selected count});
//   CfgForm form(dialog, boxes, parent);
//   if (form.exec() == kModalOk) { dialog.Record(), dialog.ChangedTags() }
// Modal result 1 OK (only once OK accepted everything), 2 Cancel, Esc or
// the close box.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <array>
#include <utility>

#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/presenters/cfg_dialog.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

class CfgForm : public QDialog {
  Q_OBJECT
 public:
  CfgForm(CfgDialog& dialog, MessageBoxes& boxes, QWidget* parent = nullptr);

  CfgDialog& Dialog() { return dialog_; }
  QCheckBox* ModifyBox(int tag) const { return modify_[static_cast<std::size_t>(tag - 1)]; }
  QGroupBox* GroupOf(int tag) const { return groups_[static_cast<std::size_t>(tag - 1)]; }

  // The sub-dialogs' openers (buttons and double clicks).
  void OpenSerial();
  void OpenOpMode();
  void OpenPortAlert();
  void OpenMailSetup();
  void OpenIpRule();
  void OpenDio();

  QTabWidget* m_cfg_page;
  QTabWidget* m_warn_page;
  QWidget* m_portevent_tab;
  // Basic
  QLineEdit* m_svr_name;
  QLineEdit* m_tm_svr;
  QComboBox* m_tm_zone;
  QDateEdit* m_dsdate;
  QTimeEdit* m_dstime;
  QCheckBox* m_web;
  QCheckBox* m_telnet;
  // Network
  QLineEdit* m_ip;
  QLineEdit* m_mask;
  QLineEdit* m_gateway;
  QLineEdit* m_dns1;
  QLineEdit* m_dns2;
  QComboBox* m_ipcfg;
  QCheckBox* m_enable_snmp;
  QLineEdit* m_community;
  QLineEdit* m_contact;
  QLineEdit* m_location;
  // Serial, Operating Mode
  QGroupBox* m_ser_grp;
  QTreeWidget* m_serlist;
  QPushButton* m_port_set;
  QPushButton* m_port_view;
  QGroupBox* m_opmode_grp;
  QTreeWidget* m_opmode_list;
  QPushButton* m_opmode_set;
  QPushButton* m_opmode_view;
  // Accessible IPs
  QCheckBox* m_sec_enable;
  QTreeWidget* m_ipfilter_list;
  QPushButton* m_ipfilter_set;
  // Auto Warning
  QLineEdit* m_mail_svr;
  QLineEdit* m_from_addr;
  std::array<QLineEdit*, 4> m_to_addr{};
  QCheckBox* m_authmail;
  QPushButton* m_mailpass_set;
  QLineEdit* m_trap;
  std::array<QCheckBox*, 5> m_mail{};
  std::array<QCheckBox*, 3> m_trap_box{};
  QTreeWidget* m_palert_list;
  QPushButton* m_palert_set;
  // IP Address Report
  QLineEdit* m_iploc_svr;
  QLineEdit* m_iploc_port;
  QLineEdit* m_iploc_period;
  // Password
  QLineEdit* m_newpass;
  QLineEdit* m_newpass2;
  // Digital IO
  QTreeWidget* m_dio_list;
  QPushButton* m_dio_set;
  // Beside the pages
  QGroupBox* m_info;
  QLabel* m_model;
  QLabel* m_mac;
  QLabel* m_sno;
  QLabel* m_ver;
  QLabel* m_cfg_tip;
  QPushButton* m_okbtn;
  QPushButton* m_cancelbtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }

 private:
  // Building (cfg_form_pages.cpp).
  void BuildForm();
  QWidget* BuildBasicPage();
  QWidget* BuildNetworkPage();
  QWidget* BuildSerialPage();
  QWidget* BuildOpModePage();
  QWidget* BuildIpFilterPage();
  QWidget* BuildAutoWarningPage();
  QWidget* BuildIpReportPage();
  QWidget* BuildPasswordPage();
  QWidget* BuildDioPage();
  QWidget* BuildBottom();
  QWidget* Page(const char* name);
  // The tag's Modify box and group box, added to the page's column.
  QGroupBox* AddGroup(QWidget* page, int tag, const QString& caption);
  QLabel* NewLabel(QWidget* parent, const QString& caption);
  QTreeWidget* NewList(QWidget* parent, const char* name, const std::vector<int>& columns);
  // A page of one group: its list with a "Settings" button under it, and
  // a "View Settings" button under the group.
  struct ListPage {
    QWidget* page = nullptr;
    QGroupBox* group = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* settings = nullptr;
    QPushButton* view = nullptr;
  };
  ListPage BuildListPage(const char* page_name, int tag, const char* list_name, const std::vector<int>& columns,
                         const char* settings_name, const char* view_name);
  // The group's list, and its button at the right under it, added to the
  // group's column (made when the group has none yet).
  std::pair<QTreeWidget*, QPushButton*> AddListWithButton(QWidget* group, const char* list_name,
                                                          const std::vector<int>& columns, const char* button_name,
                                                          const QString& caption);

  // Behaviour (cfg_form.cpp).
  void Connect();
  void Load();
  void LoadRows();
  void FillRows(QTreeWidget* list, const std::vector<CfgRow>& rows, bool checkable);
  void ApplyModifyStates();
  void OnModifyClicked(int tag, bool checked);
  void OnZoneChanged(int item);
  void OnPageChanged(int page);
  void OnOk();
  void ShowPage(int page, int inner_page);
  void Focus(CfgFocus focus);
  CfgFields Read() const;
  DeviceDateTime ReadDateTime() const;
  void ShowDateTime(const DeviceDateTime& t);
  std::vector<int> SelectedRows(const QTreeWidget* list) const;

  CfgDialog& dialog_;
  MessageBoxes& boxes_;
  CfgFields shown_;
  bool loaded_ = false;
  int current_page_ = 0;
  bool moving_page_ = false;
  parts::NumberedParts numbered_;
  std::array<QCheckBox*, kTagCount> modify_{};
  std::array<QGroupBox*, kTagCount> groups_{};
};

}  // namespace lv::ui
