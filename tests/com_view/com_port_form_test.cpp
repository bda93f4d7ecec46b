// The COM port dialog offscreen, and the main window's COM Mapping view
// without a driver: its rows, its actions' states, and a close whose chosen
// Apply fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/store_nt.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/app/job_system.h"
#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/com_mapping_controller.h"
#include "lvadmin/ui/forms/com_port_form.h"
#include "lvadmin/ui/forms/form_template.h"
#include "lvadmin/ui/forms/main_form.h"
#include "platform/profile/profile.h"
#include "tests/com_view/com_view_fakes.h"
#include "tests/support/temp_store.h"
#include "tests/ui/qt_app_fixture.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

std::string Text(int number) { return std::string(core::BuiltinText(number)); }

// Runs `act` on the dialog of type Form once it is the modal window.
template <typename Form>
void WhenModal(std::function<void(Form&)> act) {
  auto* timer = new QTimer(QCoreApplication::instance());  // freed with the application at the latest
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    if (form == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(*form);
  });
  timer->start();
}

class ComPortFormTest : public test::QtAppTest {
 protected:
  lvtest::ScopedStore store_;
  ProgramCore core_{StartSwitches{}, MakeCoreJobSystem()};
  test::ScriptedBoxes boxes_;
};

TEST_F(ComPortFormTest, OneSelectedPortLeavesTheApplyAllBoxesOff) {
  ASSERT_EQ(core_.ComMapping().AssignComPorts(test::Device("10.0.0.5", 5)), commap::MapCheck::kOk);
  ComPortDialogLogic logic(core_.ComMapping(), core_.Texts(), boxes_, {{0, 0}});
  ComPortForm form(logic);
  EXPECT_EQ(form.objectName(), "m_comport_form");
  EXPECT_EQ(form.property("helpContext").toInt(), 2004);
  EXPECT_EQ(form.m_com_num->count(), 256);
  EXPECT_EQ(form.m_com_num->currentText(), "COM1 (current)");
  EXPECT_EQ(form.m_baud_box->currentText(), "9600");
  EXPECT_EQ(form.m_databits_box->currentText(), "8");
  EXPECT_EQ(form.m_tx_mode->itemText(1), "Classical");
  EXPECT_EQ(form.m_fifo->itemText(1), "Disable");
  EXPECT_EQ(form.m_flowctl_box->count(), 3);
  EXPECT_EQ(form.m_sel_port->text(), "1 Port(s) Selected. 1st port is Port 1");
  for (QCheckBox* box : {form.m_com_auto, form.m_adv_auto, form.m_ser_auto}) EXPECT_FALSE(box->isEnabled());

  WhenModal<ComPortForm>([](ComPortForm& shown) {
    shown.m_com_num->setCurrentIndex(6);
    shown.m_parity_box->setCurrentIndex(2);
    shown.m_ok->click();
  });
  EXPECT_EQ(form.exec(), 1);
  EXPECT_EQ(logic.Choice().com_index, 6);
  EXPECT_EQ(logic.Choice().parity, 2);
}

TEST_F(ComPortFormTest, ARefusedNumberKeepsTheDialogOpen) {
  ASSERT_EQ(core_.ComMapping().AssignComPorts(test::Device("10.0.0.5", 5)), commap::MapCheck::kOk);
  ASSERT_EQ(core_.ComMapping().AssignComPorts(test::Device("10.0.0.6", 6)), commap::MapCheck::kOk);
  ComPortDialogLogic logic(core_.ComMapping(), core_.Texts(), boxes_, {{0, 0}, {1, 0}});
  ComPortForm form(logic);
  EXPECT_TRUE(form.m_com_auto->isEnabled());
  WhenModal<ComPortForm>([this](ComPortForm& shown) {
    shown.m_com_num->setCurrentIndex(255);  // COM256 and COM257: too far
    shown.m_com_auto->setChecked(true);
    shown.m_ok->click();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(boxes_.Last(), Text(205));
    shown.m_com_num->setCurrentIndex(254);
    shown.m_ok->click();
  });
  EXPECT_EQ(form.exec(), 1);
  EXPECT_EQ(logic.Choice().com_index, 254);
}

TEST_F(ComPortFormTest, TheDialogJoinsTheTextTemplate) {
  DumpFormTexts(core_);
  const core::MessageTexts& texts = core_.Texts();
  EXPECT_EQ(texts.ReadSectionText("m_comport_form", "Caption", ""), "COM Port Settings");
  EXPECT_EQ(texts.ReadSectionText("m_comport_form", "m_com_auto(TCheckBox *)", ""),
            "Auto Enumerating COM Number for Selected Ports.");
  EXPECT_EQ(texts.ReadSectionText("m_comport_form", "m_ser_auto(TCheckBox *)", ""), "Apply All Selected Ports");
  EXPECT_EQ(texts.ReadSectionText("Action", "m_com_active", ""), "Active");
}

// The main window on a real program core, no driver running.
class ComViewWindowTest : public test::QtAppTest {
 protected:
  void SetUp() override {
    form_ = std::make_unique<MainForm>(core_, boxes_, urls_, help_, mon_box_, about_box_);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    form_->FindAction("m_func_com")->trigger();
  }
  void TearDown() override {
    if (form_ && form_->isVisible()) form_->close();
    form_.reset();
  }
  QTreeWidget* ComView() { return form_->findChild<QTreeWidget*>("m_com_view"); }
  void Trigger(const char* name) { form_->FindAction(name)->trigger(); }
  // Add, in the dialog's manual mode with the first model (one port).
  void AddByAddress(const char* ip) {
    const std::string address = ip;
    WhenModal<AddDevicesForm>([address](AddDevicesForm& dialog) {
      dialog.m_input->setChecked(true);
      dialog.m_ip->setText(QString::fromStdString(address));
      dialog.m_model->setCurrentIndex(0);
      dialog.m_ok->click();
    });
    Trigger("m_com_add");
  }

  lvtest::ScopedStore store_;
  ProgramCore core_{StartSwitches{}, MakeCoreJobSystem()};
  test::ScriptedBoxes boxes_;
  test::NoUrls urls_;
  NoHelpSystem help_;
  test::FakeSound sound_;
  MonBox mon_box_{core_.Settings(), sound_};
  AboutBox about_box_;
  std::unique_ptr<MainForm> form_;
};

TEST_F(ComViewWindowTest, TheViewFollowsTheCommandsAndTheActionsTheSelection) {
  for (const char* name : {"m_com_add", "m_com_apply", "m_com_active", "m_com_restore", "m_com_export",
                           "m_com_import"}) {
    EXPECT_TRUE(form_->FindAction(name)->isEnabled()) << name;
  }
  for (const char* name : {"m_com_set", "m_com_del", "m_com_enable", "m_com_disable"}) {
    EXPECT_FALSE(form_->FindAction(name)->isEnabled()) << name;
  }
  // In the menu and the popup menu.
  for (const char* menu : {"m_com_mnu", "m_com_menu"}) {
    QMenu* m = form_->findChild<QMenu*>(menu);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->actions().contains(form_->FindAction("m_com_restore"))) << menu;
  }
  AddByAddress("10.0.0.5");
  AddByAddress("10.0.0.6");
  QTreeWidget* view = ComView();
  ASSERT_EQ(view->topLevelItemCount(), 2);
  EXPECT_EQ(view->topLevelItem(1)->text(2), "10.0.0.6");
  EXPECT_EQ(view->topLevelItem(1)->text(4), "COM2");
  EXPECT_EQ(view->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_FALSE(view->topLevelItem(1)->flags() & Qt::ItemIsUserCheckable);

  view->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(form_->FindAction("m_com_disable")->isEnabled());
  Trigger("m_com_disable");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  EXPECT_EQ(view->topLevelItem(1)->text(4), "(Disabled)");
  EXPECT_EQ(view->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(view->topLevelItem(1)->isSelected());  // still selected
  Trigger("m_com_del");
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(2), "10.0.0.5");

  // Header clicks sort by the address, descending on the second click.
  AddByAddress("10.0.0.4");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  // Restore with No keeps the edits.
  boxes_.yes = false;
  Trigger("m_com_restore");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  auto* list = static_cast<uikit::TkTListView*>(view);
  list->ToggleSortColumn(2);
  EXPECT_EQ(view->topLevelItem(0)->text(2), "10.0.0.4");
  list->ToggleSortColumn(2);
  EXPECT_EQ(view->topLevelItem(0)->text(2), "10.0.0.5");
}

class ComViewShowTest : public test::QtAppTest {};

TEST_F(ComViewShowTest, TheShowReadsTheStoredMappingIntoTheView) {
  lvtest::ScopedStore store;
  _SVRCOMINFO entry{};
  entry.info = test::Device("10.0.0.7", 7);
  entry.port_count = 1;
  entry.ports[0] = commap::DefaultMappedPort(11);  // COM12
  ASSERT_TRUE(commap::WriteComMapping(std::vector<_SVRCOMINFO>{entry}, {}).ok());
  ProgramCore core{StartSwitches{}, MakeCoreJobSystem()};
  test::ScriptedBoxes boxes;
  test::NoUrls urls;
  NoHelpSystem help;
  test::FakeSound sound;
  MonBox mon_box{core.Settings(), sound};
  AboutBox about_box;
  MainForm form(core, boxes, urls, help, mon_box, about_box);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* view = form.findChild<QTreeWidget*>("m_com_view");
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(4), "COM12");
  EXPECT_TRUE(core.ComMapping().Numbers().IsAssigned(11));
  EXPECT_FALSE(core.ComMappingChanged());
  form.close();
  EXPECT_TRUE(boxes.shown.empty());  // nothing changed: no question
}

TEST_F(ComViewWindowTest, AYesToTheCloseQuestionWhoseApplyFailsKeepsTheWindowAndTheEdits) {
  ASSERT_EQ(core_.ComMapping().AssignComPorts(test::Device("10.0.0.5", 5)), commap::MapCheck::kOk);
  ASSERT_EQ(mkdir(lv::profile::WinIniPath().c_str(), 0700), 0);  // the store cannot be written
  boxes_.yes = true;
  form_->close();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_FALSE(core_.IsShutDown());
  EXPECT_TRUE(boxes_.Said(Text(103)));
  EXPECT_TRUE(boxes_.SaidStart("The COM port configuration was not stored"));
  EXPECT_EQ(core_.ComMapping().Working().size(), 1u);

  ASSERT_EQ(rmdir(lv::profile::WinIniPath().c_str()), 0);
  boxes_.shown.clear();
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(core_.IsShutDown());
  // Stored; the driver is not running, which is said.
  commap::RegHandle parameters = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, commap::kNtParametersKey);
  EXPECT_EQ(commap::QueryDword(parameters.get(), "Servers"), 1u);
  EXPECT_TRUE(boxes_.SaidStart("The COM port configuration is stored, but the virtual serial port driver is not running"));
}

}  // namespace
}  // namespace lv::ui
