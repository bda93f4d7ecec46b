// The COM port dialog offscreen, and the main window's COM Mapping view
// without a driver: its rows, its actions' states, and a close whose chosen
// Apply fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include "lvadmin/commap/com_store.h"
#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/store_nt.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/forms/com_mapping_controller.h"
#include "lvadmin/ui/forms/com_port_form.h"
#include "lvadmin/ui/forms/form_template.h"
#include "platform/profile/profile.h"
#include "tests/com_view/com_view_fakes.h"
#include "tests/com_view/com_view_window.h"
#include "tests/support/temp_store.h"

namespace lv::ui {
namespace {

// Copies the built-in message text for a number, so it can be compared with what the fake message
// boxes recorded.
std::string Text(int number) { return std::string(core::BuiltinText(number)); }

// A store of the test's own, made before the program core and gone after it.
class OwnStoreTest : public ::testing::Test {
 protected:
  lvtest::ScopedStore store_;
};

// The dialog over a real program core's COM mapping.
using ComPortFormTest = test::RealCoreWindowTest<OwnStoreTest>;

TEST_F(ComPortFormTest, OneSelectedPortLeavesTheApplyAllBoxesOff) {
  // ASSERT stops the test if the device cannot be mapped, so the dialog is never built over an
  // empty mapping.
  ASSERT_EQ(core.ComMapping().AssignComPorts(test::Device("10.0.0.5", 5)), commap::MapCheck::kOk);
  // The selection list holds a single pair, so the dialog opens for one selected port; that is why
  // the three apply-all boxes are checked to be disabled below.
  ComPortDialogLogic logic(core.ComMapping(), core.Texts(), boxes, {{0, 0}});
  ComPortForm form(logic);
  EXPECT_EQ(form.objectName(), "m_comport_form");
  EXPECT_EQ(form.property("helpContext").toInt(), 2004);
  // The COM number box offers 256 entries, and the port's own number carries the "(current)"
  // suffix.
  EXPECT_EQ(form.m_com_num->count(), 256);
  EXPECT_EQ(form.m_com_num->currentText(), "COM1 (current)");
  EXPECT_EQ(form.m_baud_box->currentText(), "9600");
  EXPECT_EQ(form.m_databits_box->currentText(), "8");
  EXPECT_EQ(form.m_tx_mode->itemText(1), "Classical");
  EXPECT_EQ(form.m_fifo->itemText(1), "Disable");
  EXPECT_EQ(form.m_flowctl_box->count(), 3);
  EXPECT_EQ(form.m_sel_port->text(), "1 Port(s) Selected. 1st port is Port 1");
  for (QCheckBox* box : {form.m_com_auto, form.m_adv_auto, form.m_ser_auto}) EXPECT_FALSE(box->isEnabled());

  // WhenModal's callback acts on the dialog once it is shown, so it has to be registered before
  // exec(), which blocks until the dialog closes.
  test::WhenModal<ComPortForm>([](ComPortForm& shown) {
    shown.m_com_num->setCurrentIndex(6);
    shown.m_parity_box->setCurrentIndex(2);
    shown.m_ok->click();
  });
  // exec() returns 1 after the OK click, and Choice() then holds the COM index and parity picked
  // inside the callback.
  EXPECT_EQ(form.exec(), 1);
  EXPECT_EQ(logic.Choice().com_index, 6);
  EXPECT_EQ(logic.Choice().parity, 2);
}

TEST_F(ComPortFormTest, ARefusedNumberKeepsTheDialogOpen) {
  ASSERT_EQ(core.ComMapping().AssignComPorts(test::Device("10.0.0.5", 5)), commap::MapCheck::kOk);
  ASSERT_EQ(core.ComMapping().AssignComPorts(test::Device("10.0.0.6", 6)), commap::MapCheck::kOk);
  // Two selected pairs enable the auto-numbering box, which one pair leaves disabled.
  ComPortDialogLogic logic(core.ComMapping(), core.Texts(), boxes, {{0, 0}, {1, 0}});
  ComPortForm form(logic);
  EXPECT_TRUE(form.m_com_auto->isEnabled());
  // Starting at index 255 with auto-numbering, the second port would need COM257, which is past
  // the 256 entries. OK is refused with message 205 and the dialog stays shown. Index 254 gives
  // COM255 and COM256, which fit, so the second click closes the dialog.
  test::WhenModal<ComPortForm>([this](ComPortForm& shown) {
    shown.m_com_num->setCurrentIndex(255);  // COM256 and COM257: too far
    shown.m_com_auto->setChecked(true);
    shown.m_ok->click();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(boxes.Last(), Text(205));
    shown.m_com_num->setCurrentIndex(254);
    shown.m_ok->click();
  });
  EXPECT_EQ(form.exec(), 1);
  EXPECT_EQ(logic.Choice().com_index, 254);
}

TEST_F(ComPortFormTest, TheDialogJoinsTheTextTemplate) {
  // The form texts are dumped into the core's text store first and then read back by section and
  // key.
  DumpFormTexts(core);
  const core::MessageTexts& texts = core.Texts();
  EXPECT_EQ(texts.ReadSectionText("m_comport_form", "Caption", ""), "COM Port Settings");
  EXPECT_EQ(texts.ReadSectionText("m_comport_form", "m_com_auto(TCheckBox *)", ""),
            "Auto Enumerating COM Number for Selected Ports.");
  EXPECT_EQ(texts.ReadSectionText("m_comport_form", "m_ser_auto(TCheckBox *)", ""), "Apply All Selected Ports");
  EXPECT_EQ(texts.ReadSectionText("Action", "m_com_active", ""), "Active");
}

// The main window on a real program core, no driver running.
class ComViewWindowTest : public test::ComViewWindowFixture<OwnStoreTest> {
 protected:
  // Each test starts with the COM Mapping view shown and ends with the window closed.
  void SetUp() override { ShowComView(); }
  void TearDown() override { CloseWindow(); }
};

TEST_F(ComViewWindowTest, TheViewFollowsTheCommandsAndTheActionsTheSelection) {
  // With no rows and no selection, only the actions that need no selected row are enabled.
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
  // The check mark shows whether the port is enabled, but the item is not user-checkable. A click
  // therefore cannot toggle it, and only the Enable and Disable actions change it.
  EXPECT_EQ(view->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_FALSE(view->topLevelItem(1)->flags() & Qt::ItemIsUserCheckable);

  view->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(form_->FindAction("m_com_disable")->isEnabled());
  Trigger("m_com_disable");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  EXPECT_EQ(view->topLevelItem(1)->text(4), "(Disabled)");
  EXPECT_EQ(view->topLevelItem(1)->checkState(0), Qt::Unchecked);
  // The row stays selected after Disable, so the Delete that follows acts on that same row.
  EXPECT_TRUE(view->topLevelItem(1)->isSelected());  // still selected
  Trigger("m_com_del");
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(2), "10.0.0.5");

  // Header clicks sort by the address, descending on the second click.
  AddByAddress("10.0.0.4");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  // Restore with No keeps the edits.
  boxes.agree = false;
  Trigger("m_com_restore");
  ASSERT_EQ(view->topLevelItemCount(), 2);
  // The cast takes the view to be the kit's list view, whose sort toggling the header clicks use.
  auto* list = static_cast<uikit::TkTListView*>(view);
  list->ToggleSortColumn(2);
  EXPECT_EQ(view->topLevelItem(0)->text(2), "10.0.0.4");
  list->ToggleSortColumn(2);
  EXPECT_EQ(view->topLevelItem(0)->text(2), "10.0.0.5");
}

class ComViewShowTest : public test::QtAppTest {};

TEST_F(ComViewShowTest, TheShowReadsTheStoredMappingIntoTheView) {
  // The store is declared before the window parts, so it is destroyed after them.
  lvtest::ScopedStore store;
  _SVRCOMINFO entry{};
  entry.info = test::Device("10.0.0.7", 7);
  entry.port_count = 1;
  // Port indices start at zero: index 11 is shown as COM12 and is reported as assigned under 11.
  entry.ports[0] = commap::DefaultMappedPort(11);  // COM12
  ASSERT_TRUE(commap::WriteComMapping(std::vector<_SVRCOMINFO>{entry}, {}).ok());
  test::MainWindowParts window(MakeCoreJobSystem());
  std::unique_ptr<MainForm> form = window.ShowMainForm();
  auto* view = form->findChild<QTreeWidget*>("m_com_view");
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(4), "COM12");
  EXPECT_TRUE(window.core.ComMapping().Numbers().IsAssigned(11));
  // Reading the stored mapping at show time does not count as a change, so the close below asks no
  // question.
  EXPECT_FALSE(window.core.ComMappingChanged());
  form->close();
  EXPECT_TRUE(window.boxes.shown.empty());  // nothing changed: no question
}

TEST_F(ComViewWindowTest, AYesToTheCloseQuestionWhoseApplyFailsKeepsTheWindowAndTheEdits) {
  ASSERT_EQ(core.ComMapping().AssignComPorts(test::Device("10.0.0.5", 5)), commap::MapCheck::kOk);
  // A directory in place of the win.ini file makes the store's write fail.
  ASSERT_EQ(mkdir(lv::profile::WinIniPath().c_str(), 0700), 0);  // the store cannot be written
  boxes.agree = true;
  // Yes to the close question runs Apply. When it fails, the window stays open, the core is not
  // shut down, and the one working entry is kept.
  form_->close();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_FALSE(core.IsShutDown());
  EXPECT_TRUE(boxes.Said(Text(103)));
  EXPECT_TRUE(boxes.SaidStart("The COM port configuration was not stored"));
  EXPECT_EQ(core.ComMapping().Working().size(), 1u);

  ASSERT_EQ(rmdir(lv::profile::WinIniPath().c_str()), 0);
  // Clearing the recorded messages means the check after the second close sees only what that
  // close said.
  boxes.shown.clear();
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(core.IsShutDown());
  // Stored; the driver is not running, which is said.
  commap::RegHandle parameters = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, commap::kNtParametersKey);
  EXPECT_EQ(commap::QueryDword(parameters.get(), "Servers"), 1u);
  EXPECT_TRUE(boxes.SaidStart("The COM port configuration is stored, but the virtual serial port driver is not running"));
}

}  // namespace
}  // namespace lv::ui
