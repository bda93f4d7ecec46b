// Every dialog of the program that a user answers, made over scripted
// services for the key tests: by the name the tests report, with what a
// user does first (ticks, a typed name) so that its controls take input.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/assign_ip_form.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/cfg_small_forms.h"
#include "lvadmin/ui/forms/com_port_form.h"
#include "lvadmin/ui/forms/file_select_form.h"
#include "lvadmin/ui/forms/iploc_form.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "lvadmin/ui/forms/mon_form.h"
#include "lvadmin/ui/forms/opmode_form.h"
#include "lvadmin/ui/forms/port_form.h"
#include "lvadmin/ui/forms/small_dialogs.h"
#include "lvadmin/ui/forms/start_forms.h"
#include "tests/ui/cfg_test_support.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui::test {

struct DialogCase {
  std::string name;
  std::function<std::unique_ptr<QDialog>()> make;
  // Item views whose Enter is the dialog's (views whose Enter opens their
  // row, as a double click does, keep it and are not named).
  std::vector<const char*> views = {};
  // What a user does first, once the dialog is shown.
  std::function<void(QDialog&)> prepare = nullptr;
};

// Ticks every "Modify" box of the Configuration dialog.
inline void TickEveryGroup(QDialog& d) {
  for (QCheckBox* modify : d.findChildren<QCheckBox*>(QRegularExpression("^m_chg"))) {
    if (!modify->isChecked()) modify->click();
  }
}

inline void Tick(QCheckBox* box) {
  if (box != nullptr && !box->isChecked()) box->click();
}

// The first row of each list of the dialog selected, so that the buttons
// that act on a row have one.
inline void SelectFirstRows(QDialog& d) {
  for (QTreeWidget* list : d.findChildren<QTreeWidget*>()) {
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
  }
}

class NoTarget : public AddTarget {
 public:
  bool PreTick(const _DS_INFO&) const override { return false; }
  int Check(const std::vector<_DS_INFO>&) const override { return 0; }
  int Add(const std::vector<_DS_INFO>&, std::vector<AddedDevice>&) override { return 0; }
};

// The dialogs' logic over the fixture's services; Cases() makes each
// dialog anew.
class EveryDialog {
 public:
  EveryDialog(CfgServices services, ScriptedBoxes& boxes, ProgramCore& core, FakeSound& sound)
      : services_(services), boxes_(boxes), core_(core), sound_(sound) {}

  std::vector<DialogCase> Cases() {
    return {
        {"Add Lorvane", [this] { return std::make_unique<AddIpForm>(boxes_); }},
        {"Password", [] { return std::make_unique<PassForm>(); }},
        {"IP Location Settings", [this] { return std::make_unique<IpLocForm>(boxes_, core::kDefaultIpReportPort); }},
        // As opened: nothing ticked, the lists browsed.
        {"Configuration", [this] { return std::make_unique<CfgForm>(NewCfg(), boxes_); }, {}, SelectFirstRows},
        {"Configuration (ticked)", [this] { return std::make_unique<CfgForm>(NewCfg(), boxes_); }, {},
         [](QDialog& d) {
           TickEveryGroup(d);
           Tick(d.findChild<QCheckBox*>("m_authmail"));  // its "Setup"
           SelectFirstRows(d);
         }},
        {"Serial Settings", [this] { return std::make_unique<PortForm>(port_edit_, boxes_); }},
        {"Operating Mode", [this] { return std::make_unique<OpModeForm>(opmode_edit_, boxes_); }},
        {"Port Alert", [this] { return std::make_unique<PortAlertForm>(port_alert_); }},
        {"Acessible IP Settings", [this] { return std::make_unique<IpFilterForm>(ip_rule_); }},
        {"Digital IO Setting", [this] { return std::make_unique<DioSetForm>(dio_); }},
        {"Mail Server Authentication Setup", [] {
           auto form = std::make_unique<MailPassForm>();
           // Its Cancel has no name of its own.
           for (QPushButton* b : form->findChildren<QPushButton*>()) {
             if (b->text() == "Cancel") b->setObjectName("m_cancelbtn");
           }
           return form;
         }},
        {"Assign IP", [this] { return std::make_unique<AssignIpForm>(grid_); }, {"m_ip_mac"}},
        {"Add Device Servers", [this] { return std::make_unique<AddDevicesForm>(add_logic_); }, {"m_dslist"}},
        {"COM Port Settings", [this] { return std::make_unique<ComPortForm>(com_port_logic_); }},
        {"Monitor Settings", [this] { return std::make_unique<MonForm>(core_.Settings(), boxes_, sound_); }, {},
         [](QDialog& d) {
           // The default items: some on each side, so that every move
           // button is enabled; the alarm on, for its file's controls.
           if (auto* defaults = d.findChild<QPushButton*>("m_default")) defaults->click();
           if (auto* source = d.findChild<QListWidget*>("SrcList")) source->setCurrentRow(0);
           if (auto* selected = d.findChild<QListWidget*>("DstList")) selected->setCurrentRow(1);
           Tick(d.findChild<QCheckBox*>("m_box"));
           Tick(d.findChild<QCheckBox*>("m_music"));
           if (auto* period = d.findChild<QLineEdit*>("m_mon_period")) period->setText("3");
         }},
        {"Select File", [this] { return std::make_unique<FileSelectForm>(file_select_); }, {},
         // A name typed: OK takes it.
         [](QDialog& d) { QTest::keyClicks(d.findChild<QLineEdit*>("firmname"), "/tmp/image.rom"); }},
        {"Alert", [this] { return std::make_unique<MonBox>(core_.Settings(), sound_); }},
        {"About", [] { return std::make_unique<AboutBox>(); }},
        {"Question (message box)", [] {
           auto box = std::make_unique<QMessageBox>(QMessageBox::Question, "lvadmin", "Do you really want to apply the changes?",
                                                    QMessageBox::Yes | QMessageBox::No);
           box->button(QMessageBox::Yes)->setObjectName("yes");
           box->button(QMessageBox::No)->setObjectName("no");
           box->setDefaultButton(QMessageBox::Yes);
           return box;
         }},
    };
  }

 private:
  // The Configuration dialog's logic keeps its ticks: one for each dialog.
  CfgDialog& NewCfg() {
    cfgs_.push_back(std::make_unique<CfgDialog>(services_, record_, CfgTarget{0, 1, 1}));
    return *cfgs_.back();
  }

  CfgServices services_;
  ScriptedBoxes& boxes_;
  ProgramCore& core_;
  FakeSound& sound_;
  core::DeviceSettings record_ = FourPortRecord();
  std::vector<std::unique_ptr<CfgDialog>> cfgs_;
  PortSettingsEdit port_edit_{core::ProcessTexts(), record_, 0, 1, false, 1};
  OpModeEdit opmode_edit_{core::ProcessTexts(), record_, 0, 1, 0, false};
  PortAlertFields port_alert_;
  IpRuleFields ip_rule_;
  DioFields dio_;
  AssignIpGrid grid_{core::ProcessTexts(), boxes_};
  NoTarget no_target_;
  AddDevicesMemory memory_;
  AddDevicesLogic add_logic_{AddDevicesMode::kMonitor, MonitorKind::kServerMonitor,
                             AddDevicesServices{core_.List().Records(), no_target_, core_.Texts(), boxes_, memory_, {}}};
  ComPortDialogLogic com_port_logic_{core_.ComMapping(), core_.Texts(), boxes_, {}};
  ScriptedChooser chooser_;
  FileSelect file_select_{kFileFirmware, chooser_, boxes_};
};

}  // namespace lv::ui::test
