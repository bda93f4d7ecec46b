// The file selection and assign-IP dialogs offscreen, and the main window's
// Configuration commands: their action twins and enabling.
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "lvadmin/ui/forms/assign_ip_form.h"
#include "lvadmin/ui/forms/file_select_form.h"
#include "tests/core/recording_jobs.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui {
namespace {

// Fixture for the file-selection form; each FileSelect a test builds shares the scripted chooser,
// which stands in for the file dialog, and the scripted boxes, which stand in for message boxes.
class FileSelectFormTest : public test::QtAppTest {
 protected:
  // answer is what the next file dialog returns, and an empty answer acts as a cancel; asked
  // records every request with its title, in order.
  test::ScriptedChooser chooser;
  // Records each box shown, in order; agree is the reply a yes/no question gets.
  test::ScriptedBoxes boxes;
};

// Checks the child names the form must expose and that OK starts disabled. A chosen path lands
// whole in the edit and its tooltip, and a cancelled second choice keeps the first.
TEST_F(FileSelectFormTest, OkFollowsTheChosenFileWhoseWholeNameIsInTheEdit) {
  FileSelect select(kFileFirmware, chooser, boxes);
  FileSelectForm form(select);
  form.show();
  EXPECT_EQ(form.objectName(), "askfirmfile_form");
  for (const char* name : {"GroupBox1", "Label1", "firmname", "Button1", "m_okbtn", "m_cancelbtn"}) {
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_FALSE(form.m_okbtn->isEnabled());
  // 14 + 120 + 10 = 144 characters, more than the edit shows at once, so the tooltip is where the
  // whole path can be read.
  const std::string long_path = "/srv/firmware/" + std::string(120, 'x') + "/image.bin";
  chooser.answer = long_path;
  form.Button1->click();
  EXPECT_TRUE(form.m_okbtn->isEnabled());
  EXPECT_EQ(form.firmname->text().toStdString(), long_path);
  EXPECT_EQ(form.firmname->toolTip().toStdString(), long_path);
  // The file dialog is titled by what the file is for, too.
  ASSERT_FALSE(chooser.asked.empty());
  EXPECT_EQ(chooser.asked.back().title, "Select Firmware File");
  // Resetting the optional makes the next click behave like a cancelled file dialog.
  chooser.answer.reset();
  form.Button1->click();  // cancelled: the choice stays
  EXPECT_TRUE(form.m_okbtn->isEnabled());
  form.m_okbtn->click();
  // These forms close with 1 for OK and 2 for Cancel, as CancelAndEscapeGiveTwo shows, rather than
  // QDialog's Rejected value 0.
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(select.FileName(), long_path);
}

// Fault: every use of the dialog had the title "Select File".
TEST_F(FileSelectFormTest, TheTitleSaysWhatTheFileIsFor) {
  // kinds is a bit mask: the save bit turns "Select" into "Save", and 0, with no kind bit at all,
  // keeps the generic title.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {kFileFirmware, "Select Firmware File"},
      {kFileConfig, "Select Configuration File"},
      {kFileConfig | kFileSave, "Save Configuration File"},
      {kFileComSettings, "Select COM Settings File"},
      {kFileComSettings | kFileSave, "Save COM Settings File"},
      {kFileLog | kFileSave, "Save Log File"},
      {0, "Select File"},
  };
  // A fresh FileSelect and form for each case, so no title carries over from the previous case.
  for (const auto& [kinds, title] : cases) {
    FileSelect select(kinds, chooser, boxes);
    FileSelectForm form(select);
    form.show();
    EXPECT_EQ(form.windowTitle().toStdString(), title) << int(kinds);
  }
}

// Fault: the file's name could only be chosen in the file dialog.
TEST_F(FileSelectFormTest, ATypedNameIsTakenAndInSaveModeCompletedAtOk) {
  // A real folder under the gtest temp directory, so the save-mode existence check runs against
  // the file system.
  const std::string folder = ::testing::TempDir() + "lv_typed_name";
  std::filesystem::create_directories(folder);
  FileSelect select(kFileLog | kFileSave, chooser, boxes);
  FileSelectForm form(select);
  form.show();
  form.firmname->setFocus();
  // The name is typed, not chosen, so OK must follow the edit's text alone.
  QTest::keyClicks(form.firmname, QString::fromStdString(folder + "/messages"));
  EXPECT_TRUE(form.m_okbtn->isEnabled());
  form.m_okbtn->click();
  EXPECT_EQ(form.result(), 1);
  // In save mode with the log kind, OK appended ".txt" to a typed name that had no extension.
  EXPECT_EQ(select.FileName(), folder + "/messages.txt");
  // Clearing the edit disables OK again.
  FileSelect open(kFileFirmware, chooser, boxes);
  FileSelectForm open_form(open);
  open_form.show();
  QTest::keyClicks(open_form.firmname, "a.rom");
  EXPECT_TRUE(open_form.m_okbtn->isEnabled());
  open_form.firmname->selectAll();
  QTest::keyClick(open_form.firmname, Qt::Key_Delete);
  EXPECT_FALSE(open_form.m_okbtn->isEnabled());
}

// A typed save name that exists is replaced only when the user agrees.
TEST_F(FileSelectFormTest, ATypedSaveNameThatExistsAsksFirst) {
  const std::string folder = ::testing::TempDir() + "lv_typed_taken";
  std::filesystem::create_directories(folder);
  { std::ofstream(folder + "/taken.txt") << "x"; }
  FileSelect select(kFileLog | kFileSave, chooser, boxes);
  FileSelectForm form(select);
  form.show();
  QTest::keyClicks(form.firmname, QString::fromStdString(folder + "/taken"));
  // With the first question refused, the form stays open, and the question names the completed
  // path, not the typed one.
  boxes.agree = false;
  form.m_okbtn->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(boxes.SaidStart(folder + "/taken.txt already exists."));
  // After agreeing, the same click closes with 1 and keeps the completed name.
  boxes.agree = true;
  form.m_okbtn->click();
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(select.FileName(), folder + "/taken.txt");
}

// Escape closes the form the way Cancel does.
TEST_F(FileSelectFormTest, CancelAndEscapeGiveTwo) {
  FileSelect select(kFileConfig | kFileSave, chooser, boxes);
  FileSelectForm form(select);
  form.show();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), 2);
}

// Fixture for the assign-IP form over a grid filled from a device list; Form must be called before
// Cell.
class AssignIpFormTest : public test::QtAppTest {
 protected:
  // Fills the grid with the given number of known devices, then builds and shows a new form, which
  // replaces any earlier one.
  AssignIpForm& Form(int devices) {
    grid.SetDevices(list.Records(), test::KnownDevices(list.Records(), devices));
    form = std::make_unique<AssignIpForm>(grid);
    form->show();
    return *form;
  }
  // item() gives null for a cell that was never filled, so Cell is only used on cells the grid
  // filled.
  QString Cell(int row, int column) const { return form->m_ip_mac->item(row, column)->text(); }

  // Members are built in declaration order: list needs sink, and grid needs boxes, so this order
  // must stay.
  core::RecordingJobs sink;
  core::TDsList list{&sink};
  test::ScriptedBoxes boxes;
  AssignIpGrid grid{core::ProcessTexts(), boxes};
  std::unique_ptr<AssignIpForm> form;
};

TEST_F(AssignIpFormTest, TheGridListsTheDevicesAndOnlyTheAddressIsEditable) {
  AssignIpForm& f = Form(3);
  EXPECT_EQ(f.objectName(), "m_assign_ip");
  EXPECT_EQ(f.windowTitle(), "Assign IP");
  ASSERT_EQ(f.m_ip_mac->rowCount(), 3);
  ASSERT_EQ(f.m_ip_mac->columnCount(), 3);
  EXPECT_EQ(f.m_ip_mac->horizontalHeaderItem(1)->text(), "MAC Address");
  // The address column's width comes from the process texts' column-width table, not from the cell
  // contents.
  EXPECT_EQ(f.m_ip_mac->columnWidth(2), core::ProcessTexts().GetColumnWidth(13));
  // The MAC is never cut short.
  EXPECT_GE(f.m_ip_mac->columnWidth(1), f.m_ip_mac->fontMetrics().horizontalAdvance(Cell(2, 1)));
  EXPECT_EQ(f.m_ip_mac->verticalHeader()->defaultSectionSize(), 20);
  // Known devices are numbered from 1, so row index 2 is device 3, with MAC ending 03 and address
  // 10.0.0.3.
  EXPECT_EQ(Cell(2, 0), "3");
  EXPECT_EQ(Cell(2, 1), "00:60:E9:00:00:03");
  EXPECT_EQ(Cell(2, 2), "10.0.0.3");
  EXPECT_FALSE(f.m_ip_mac->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(f.m_ip_mac->item(0, 2)->flags() & Qt::ItemIsEditable);
}

TEST_F(AssignIpFormTest, AFillPastTheLastHostIsRefusedAndOkRefusesTheBroadcastRowAndStaysOpen) {
  AssignIpForm& f = Form(4);
  // The fill counts up by one per row from row 1's address. Starting at .254, row 2 would need
  // .255, so the whole fill is refused at row 2.
  f.m_ip_mac->item(0, 2)->setText("192.168.0.254");
  f.m_assign_go->click();
  EXPECT_EQ(Cell(1, 2), "10.0.0.2");  // the fill changed no row
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nRow 2, last part (1-254)"});
  boxes.shown.clear();
  f.m_ip_mac->item(1, 2)->setText("192.168.0.255");
  f.m_okbtn->click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nRow 2"});
  // Row index 1 is the "Row 2" of the message, because messages count rows from 1.
  EXPECT_EQ(f.m_ip_mac->currentRow(), 1);
  // Distinct valid addresses: OK.
  f.m_ip_mac->item(0, 2)->setText("192.168.0.10");
  f.m_assign_go->click();
  f.m_okbtn->click();
  EXPECT_EQ(f.result(), 1);
  // Rows()[3] is the fourth row: .10 + 3.
  EXPECT_EQ(grid.Rows()[3].ip, "192.168.0.13");
}

TEST_F(AssignIpFormTest, DuplicateRowsAreRefusedWith220) {
  AssignIpForm& f = Form(2);
  // Row 2 takes row 1's address; the refusal names the later row of the pair.
  f.m_ip_mac->item(1, 2)->setText("10.0.0.1");
  f.m_okbtn->click();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Selected targets included the same IP Address.\nRow 2"});
}

// --- the main window ---------------------------------------------------------

class CfgActionsMainFormTest : public test::QtAppTest {};

TEST_F(CfgActionsMainFormTest, CommandsAndTheirTwinsAreEnabledWhileARowIsSelected) {
  test::MainWindowParts window(std::make_unique<test::ScriptedJobs>());
  ProgramCore& core = window.core;
  // With refuse set, the scripted jobs never report success, so only enabling is under test.
  test::JobsOf(core).refuse = true;  // no job reaches a device
  std::unique_ptr<MainForm> shown = window.ShowMainForm();
  MainForm& form = *shown;
  test::AddManagedDevice(core.List(), "10.0.0.1", 1);
  // Puts the added device into the view as top-level item 0, not yet selected.
  form.RefreshDeviceView();
  const std::pair<const char*, const char*> pairs[] = {{"m_cfg_action", "cfg_action"},
                                                       {"m_export_action", "cfg_export"},
                                                       {"m_import_action", "cfg_import"},
                                                       {"m_upgrade_action", "cfg_upgrade"},
                                                       {"m_assignip_action", "cfg_assignIP"},
                                                       {"m_upgrad_web", nullptr},
                                                       {"m_upgrade_kernel", nullptr}};
  for (const auto& [name, twin] : pairs) {
    // Main actions are used without a null check; only the twins get an ASSERT first.
    EXPECT_FALSE(form.FindAction(name)->isEnabled()) << name;
    if (twin != nullptr) {
      ASSERT_NE(form.FindAction(twin), nullptr) << twin;
      EXPECT_FALSE(form.FindAction(twin)->isEnabled()) << twin;
      // A twin must carry the same text as its main action.
      EXPECT_EQ(form.FindAction(twin)->text(), form.FindAction(name)->text());
    }
  }
  // Only the selection changes between the two loops, and every action must then be enabled.
  form.DeviceView()->topLevelItem(0)->setSelected(true);
  for (const auto& [name, twin] : pairs) {
    EXPECT_TRUE(form.FindAction(name)->isEnabled()) << name;
    if (twin != nullptr) {
      EXPECT_TRUE(form.FindAction(twin)->isEnabled()) << twin;
    }
  }
  form.close();
}

}  // namespace
}  // namespace lv::ui
