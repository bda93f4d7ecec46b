// The keys of every dialog that a user answers, under Qt's own theme and
// under Qt's GTK 3 platform theme (a GNOME desktop's; there Enter and
// Return are keys that press buttons):
// - Enter or Space on a focused button presses that button, and the
//   focused button shows that it takes Enter (it is the one default);
// - Enter in a field, on a check box, a radio button or a closed combo box
//   presses the dialog's default button, also after the focus was on
//   another button; an open combo box's list takes Enter for its item.
//
// Faults: on a button made without "auto default" (Configuration, its
// sub-dialogs, Select File, Assign IP) and on Monitor Settings' speed
// buttons Enter pressed the dialog's OK: Cancel applied the configuration,
// started the upload, wrote the export file. On the GNOME desktop a group
// box took Enter from a field inside it as a press of a check box it does
// not have, and a check box, radio button or combo box took Enter for
// itself, so Add Lorvane, the Configuration dialog, IP Location Settings
// and the Password dialog stayed open.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <optional>
#include <set>

#include "lvadmin/uikit/keyboard_twins.h"
#include "tests/support/desktop_theme.h"
#include "tests/ui/every_dialog.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

using test::DialogCase;

enum class Theme { kQtOwn, kGtk3 };

// What a user types or chooses in: edits, spin and date boxes, combo boxes,
// check boxes and radio buttons (an edit inside a combo or spin box is that
// box's own).
bool IsField(const QWidget& w) {
  if (qobject_cast<const QLineEdit*>(&w) != nullptr) {
    return qobject_cast<const QComboBox*>(w.parentWidget()) == nullptr &&
           qobject_cast<const QAbstractSpinBox*>(w.parentWidget()) == nullptr;
  }
  return qobject_cast<const QAbstractSpinBox*>(&w) != nullptr || qobject_cast<const QComboBox*>(&w) != nullptr ||
         qobject_cast<const QCheckBox*>(&w) != nullptr || qobject_cast<const QRadioButton*>(&w) != nullptr;
}

// A button that gives a command: a push button or a tool button of the
// dialog's own (not a page control's scroll arrows).
bool IsCommandButton(const QWidget& w) {
  if (qobject_cast<const QPushButton*>(&w) == nullptr && qobject_cast<const QToolButton*>(&w) == nullptr) return false;
  return !w.objectName().isEmpty() && !w.objectName().startsWith("qt_");
}

// Brings the page that holds the widget to the front of every page control
// around it, as a user clicking the tabs does.
void ShowPageOf(QWidget& widget, const QDialog& dialog) {
  for (QWidget* w = &widget; w != nullptr && w != &dialog; w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (stack == nullptr) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(w);
  }
}

bool Reachable(const QWidget& w) { return w.isVisible() && w.isEnabled() && (w.focusPolicy() & Qt::TabFocus) != 0; }

// The buttons that show themselves as the dialog's default.
std::set<std::string> ShownDefaults(const QDialog& dialog) {
  std::set<std::string> names;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault() && button->isVisible()) names.insert(button->objectName().toStdString());
  }
  return names;
}

QPushButton* DefaultButton(const QDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault()) return button;
  }
  return nullptr;
}

// Closes each modal window that a pressed button opens over the dialog
// (a sub-dialog, a file chooser) and notes its name.
class OpenedWindows {
 public:
  explicit OpenedWindows(const QDialog& under_test) : under_test_(&under_test) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == under_test_) return;
      names.push_back(modal->objectName().toStdString());
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
    });
    timer_.start(5);
  }
  std::vector<std::string> names;

 private:
  QPointer<const QDialog> under_test_;
  QTimer timer_;
};

class DialogKeysTest : public test::QtAppTest,
                       public test::CfgServicesFixture,
                       public ::testing::WithParamInterface<Theme> {
 protected:
  static void SetUpTestSuite() {
    test::QtAppTest::SetUpTestSuite();
    uikit::InstallDialogEnterKeys(*qApp);  // as the program's start does
  }

  void SetUp() override {
    if (GetParam() == Theme::kGtk3) {
      gtk3_.emplace();
      ASSERT_TRUE(gtk3_->Loaded()) << "Qt's GTK 3 platform theme (qt6-gtk-platformtheme) on a private Xvfb";
      // The desktop's own rule, which the dialogs must get along with.
      ASSERT_TRUE(lvtest::Gtk3DesktopTheme::ButtonPressKeys().contains(Qt::Key_Return));
    }
  }

  // Shows the dialog and gives widget the focus as Tab does.
  static void Focus(QDialog& dialog, QWidget& widget) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ShowPageOf(widget, dialog);
    widget.setFocus(Qt::TabFocusReason);
  }

  std::optional<lvtest::Gtk3DesktopTheme> gtk3_;
  ProgramCore core{StartSwitches{}, std::make_unique<test::ScriptedJobs>()};
  test::FakeSound sound;
  test::EveryDialog every{Services(), boxes, core, sound};
  core::DeviceSettings every_record = test::FourPortRecord();
};

// --- Enter in a field --------------------------------------------------------

TEST_P(DialogKeysTest, EnterInAnyFieldPressesTheDefaultButton) {
  for (const DialogCase& c : every.Cases()) {
    std::unique_ptr<QDialog> dialog = c.make();
    QPushButton* ok = DefaultButton(*dialog);
    if (ok == nullptr) continue;  // no field to confirm
    dialog->show();
    if (c.prepare) c.prepare(*dialog);
    // The button that last had the focus: the default must come back to OK.
    QPushButton* other = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
      if (b != ok && Reachable(*b)) other = b;
    }
    int tried = 0;
    std::vector<QWidget*> fields;
    for (QWidget* field : dialog->findChildren<QWidget*>()) {
      if (IsField(*field)) fields.push_back(field);
    }
    for (const char* name : c.views) fields.push_back(dialog->findChild<QAbstractItemView*>(name));
    for (QWidget* field : fields) {
      ASSERT_NE(field, nullptr) << c.name;
      Focus(*dialog, *field);
      if (!Reachable(*field)) continue;
      if (other != nullptr) {
        Focus(*dialog, *other);
        Focus(*dialog, *field);
      }
      const std::string where = c.name + ": " + field->objectName().toStdString();
      EXPECT_EQ(ShownDefaults(*dialog), std::set<std::string>{ok->objectName().toStdString()}) << where;
      const auto* button = qobject_cast<const QAbstractButton*>(field);
      const bool checked_before = button != nullptr && button->isChecked();
      QSignalSpy pressed(ok, &QAbstractButton::clicked);
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_EQ(pressed.count(), 1) << where;
      if (button != nullptr) {
        EXPECT_EQ(button->isChecked(), checked_before) << where;
      }
      if (auto* combo = qobject_cast<QComboBox*>(field)) {
        EXPECT_FALSE(combo->view()->isVisible()) << where;
        combo->hidePopup();
      }
      ++tried;
    }
    if (!fields.empty()) {
      EXPECT_GT(tried, 0) << c.name << " has no field a user can reach";
    }
  }
}

// An open combo box's list takes Enter for its item: the dialog stays
// open and its OK is not pressed.
TEST_P(DialogKeysTest, AnOpenComboBoxListTakesEnterForItsItem) {
  PortSettingsEdit edit(core::ProcessTexts(), every_record, 0, 1, false, 1);
  PortForm form(edit, boxes);
  Focus(form, *form.m_baud_box);
  const int before = form.m_baud_box->currentIndex();
  QSignalSpy ok(form.m_okbtn, &QAbstractButton::clicked);
  form.m_baud_box->showPopup();
  QAbstractItemView* list = form.m_baud_box->view();
  ASSERT_TRUE(test::WaitUntil([list] { return list->isVisible(); }, std::chrono::seconds(2)));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(form.m_baud_box->currentIndex(), before + 1);
  EXPECT_EQ(ok.count(), 0);
  EXPECT_TRUE(form.isVisible());
}

// --- (dialog, focused widget, key) -> (button pressed, dialog after) ---------

enum class After { kOpen, kOk, kCancel };

struct KeyRow {
  std::string dialog;
  const char* focus;
  Qt::Key key;
  const char* pressed;  // nullptr: no button
  After after;
  const char* opened = nullptr;  // a window the press opens
};

// A dialog's modal result 1 is OK; a message box's result is its button.
After ClosedAs(const QDialog& dialog) {
  if (const auto* box = qobject_cast<const QMessageBox*>(&dialog)) {
    return box->clickedButton() == box->button(QMessageBox::Yes) ? After::kOk : After::kCancel;
  }
  return dialog.result() == 1 ? After::kOk : After::kCancel;
}

std::string AfterText(After a) { return a == After::kOpen ? "open" : a == After::kOk ? "OK" : "Cancel"; }

// Enter and Space on a button: that button, with what it leads to.
void Press(std::vector<KeyRow>& rows, const std::string& dialog, const char* button, After after,
           const char* opened = nullptr) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) rows.push_back({dialog, button, key, button, after, opened});
}

std::vector<KeyRow> Rows() {
  std::vector<KeyRow> rows;
  const auto ok_cancel = [&rows](const std::string& d, const char* ok, const char* cancel, After ok_after) {
    Press(rows, d, ok, ok_after);
    Press(rows, d, cancel, After::kCancel);
  };
  ok_cancel("Add Lorvane", "m_btn_ok", "m_btn_cancel", After::kOpen);  // an empty address is refused
  rows.push_back({"Add Lorvane", "m_newip", Qt::Key_Return, "m_btn_ok", After::kOpen});
  ok_cancel("Password", "m_okbtn", "m_cancelbtn", After::kOk);
  rows.push_back({"Password", "m_pass", Qt::Key_Return, "m_okbtn", After::kOk});
  ok_cancel("IP Location Settings", "m_okbtn", "BitBtn2", After::kOk);

  const std::string cfg = "Configuration";
  ok_cancel(cfg, "m_okbtn", "m_cancelbtn", After::kOk);
  Press(rows, cfg, "m_port_view", After::kOpen, "m_port_form");
  Press(rows, cfg, "m_opmode_view", After::kOpen, "m_opmode_form");
  rows.push_back({cfg, "m_chg_svrname", Qt::Key_Return, "m_okbtn", After::kOk});  // a check box
  rows.push_back({cfg, "m_chg_svrname", Qt::Key_Space, nullptr, After::kOpen});   // ticks it
  const std::string ticked = "Configuration (ticked)";
  ok_cancel(ticked, "m_okbtn", "m_cancelbtn", After::kOk);
  Press(rows, ticked, "m_port_set", After::kOpen, "m_port_form");
  Press(rows, ticked, "m_opmode_set", After::kOpen, "m_opmode_form");
  Press(rows, ticked, "m_ipfilter_set", After::kOpen, "m_ipfilterform");
  Press(rows, ticked, "m_palert_set", After::kOpen, "m_portalert_form");
  Press(rows, ticked, "m_mailpass_set", After::kOpen, "m_mailpass_form");
  Press(rows, ticked, "m_dio_set", After::kOpen, "m_dioset_form");
  rows.push_back({ticked, "m_svr_name", Qt::Key_Return, "m_okbtn", After::kOk});
  rows.push_back({ticked, "m_tm_zone", Qt::Key_Return, "m_okbtn", After::kOk});  // a closed combo box
  rows.push_back({ticked, "m_web", Qt::Key_Return, "m_okbtn", After::kOk});

  ok_cancel("Serial Settings", "m_okbtn", "m_cancelbtn", After::kOk);
  rows.push_back({"Serial Settings", "m_baud_box", Qt::Key_Return, "m_okbtn", After::kOk});
  ok_cancel("Operating Mode", "m_okbtn", "m_cancelbtn", After::kOk);
  ok_cancel("Port Alert", "m_okbtn", "m_cancelbtn", After::kOk);
  ok_cancel("Acessible IP Settings", "m_okbtn", "m_cancelbtn", After::kOk);
  ok_cancel("Digital IO Setting", "m_okbtn", "m_cancelbtn", After::kOk);
  ok_cancel("Mail Server Authentication Setup", "m_okbtn", "m_cancelbtn", After::kOk);

  ok_cancel("Assign IP", "m_okbtn", "m_cancelbtn", After::kOk);
  Press(rows, "Assign IP", "m_assign_go", After::kOpen);

  const std::string add = "Add Device Servers";
  ok_cancel(add, "m_ok", "m_cancel", After::kOpen);  // nothing ticked: refused
  Press(rows, add, "m_rescan", After::kOpen);
  Press(rows, add, "m_selectall", After::kOpen);
  Press(rows, add, "m_clearall", After::kOpen);
  rows.push_back({add, "m_select", Qt::Key_Return, "m_ok", After::kOpen});  // a radio button

  ok_cancel("COM Port Settings", "m_ok", "m_cancel", After::kOk);

  const std::string mon = "Monitor Settings";
  ok_cancel(mon, "m_okbtn", "BitBtn2", After::kOk);
  for (const char* speed : {"IncludeBtn", "IncAllBtn", "ExcludeBtn", "ExcAllBtn", "m_up", "m_down"}) {
    Press(rows, mon, speed, After::kOpen);
  }
  Press(rows, mon, "m_default", After::kOpen);
  Press(rows, mon, "m_file_sel", After::kOpen, "QFileDialog");
  Press(rows, mon, "m_tryplay", After::kOpen);
  rows.push_back({mon, "m_savelist", Qt::Key_Return, "m_okbtn", After::kOk});

  const std::string file = "Select File";
  ok_cancel(file, "m_okbtn", "m_cancelbtn", After::kOk);
  Press(rows, file, "Button1", After::kOpen);  // the chooser's answer is scripted
  rows.push_back({file, "firmname", Qt::Key_Return, "m_okbtn", After::kOk});

  Press(rows, "Alert", "m_okbtn", After::kCancel);
  Press(rows, "About", "OKButton", After::kOk);
  ok_cancel("Question (message box)", "yes", "no", After::kOk);

  // Esc cancels, whatever has the focus; a question takes it as No.
  rows.push_back({ticked, "m_svr_name", Qt::Key_Escape, nullptr, After::kCancel});
  rows.push_back({cfg, "m_port_view", Qt::Key_Escape, nullptr, After::kCancel});
  rows.push_back({"Serial Settings", "m_baud_box", Qt::Key_Escape, nullptr, After::kCancel});
  rows.push_back({mon, "IncludeBtn", Qt::Key_Escape, nullptr, After::kCancel});
  rows.push_back({file, "firmname", Qt::Key_Escape, nullptr, After::kCancel});
  rows.push_back({"Question (message box)", "yes", Qt::Key_Escape, "no", After::kCancel});
  return rows;
}

TEST_P(DialogKeysTest, EachKeyPressesTheButtonItShould) {
  std::map<std::string, DialogCase> cases;
  for (DialogCase& c : every.Cases()) cases[c.name] = std::move(c);
  std::map<std::string, std::set<std::string>> tried;
  for (const KeyRow& row : Rows()) {
    const std::string where = row.dialog + ", " + row.focus + ", " + QTest::toString(row.key);
    SCOPED_TRACE(where);
    ASSERT_TRUE(cases.count(row.dialog)) << where;
    const DialogCase& c = cases.at(row.dialog);
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    if (c.prepare) c.prepare(*dialog);
    auto* focus = dialog->findChild<QWidget*>(row.focus);
    ASSERT_NE(focus, nullptr) << where;
    Focus(*dialog, *focus);
    EXPECT_TRUE(Reachable(*focus)) << where << " cannot take the focus";
    EXPECT_EQ(QApplication::focusWidget(), focus) << where;
    if (QApplication::focusWidget() != focus) continue;
    tried[row.dialog].insert(row.focus);

    // The button that takes Enter is the one shown as the default.
    if (IsCommandButton(*focus)) {
      const bool push = qobject_cast<QPushButton*>(focus) != nullptr;
      EXPECT_EQ(ShownDefaults(*dialog), push ? std::set<std::string>{row.focus} : std::set<std::string>{}) << where;
    }

    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      if (IsCommandButton(*b)) spies[b->objectName().toStdString()] = std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked);
    }
    OpenedWindows opened(*dialog);
    QTest::keyClick(focus, row.key);
    QTest::qWait(20);  // a window the press opened is closed meanwhile

    std::map<std::string, int> pressed;
    for (const auto& [name, spy] : spies) {
      if (spy->count() > 0) pressed[name] = static_cast<int>(spy->count());
    }
    const std::map<std::string, int> expected =
        row.pressed != nullptr ? std::map<std::string, int>{{row.pressed, 1}} : std::map<std::string, int>{};
    EXPECT_EQ(pressed, expected) << where;
    const After after = !dialog->isVisible() ? ClosedAs(*dialog) : After::kOpen;
    EXPECT_EQ(AfterText(after), AfterText(row.after)) << where;
    if (row.opened != nullptr) {
      EXPECT_EQ(opened.names, std::vector<std::string>{row.opened}) << where;
    } else {
      EXPECT_TRUE(opened.names.empty()) << where << " opened " << opened.names.front();
    }
    dialog->hide();
  }

  // Every button a user can reach is in the table.
  for (const auto& [name, c] : cases) {
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    if (c.prepare) c.prepare(*dialog);
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      if (!IsCommandButton(*b)) continue;
      ShowPageOf(*b, *dialog);
      if (!Reachable(*b)) continue;
      EXPECT_TRUE(tried[name].count(b->objectName().toStdString()))
          << name << ": " << b->objectName().toStdString() << " is not in the table";
    }
  }
}

// --- Tab through Assign IP's grid ---------------------------------------------

// Where the focus is: a cell of the grid ("r,c", also while its editor has
// the focus) or another control's name.
std::string FocusPlace(const QTableWidget& grid) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return "nothing";
  if (focus == &grid || grid.isAncestorOf(focus)) {
    return std::to_string(grid.currentRow()) + "," + std::to_string(grid.currentColumn());
  }
  return focus->objectName().toStdString();
}

// Fault: Tab, Shift+Tab and Ctrl+Tab went round the grid's cells for ever;
// Assign IP Sequentially, OK and Cancel could not be reached by keyboard.
TEST_P(DialogKeysTest, TabGoesThroughAssignIpsCellsAndOnToItsButtons) {
  AssignIpGrid grid(core::ProcessTexts(), boxes);
  grid.Rows() = {{"1", "02:4C:56:00:00:01", "10.0.0.1"}, {"2", "02:4C:56:00:00:02", "10.0.0.2"}};
  AssignIpForm form(grid);
  Focus(form, *form.m_ip_mac);
  form.m_ip_mac->setCurrentCell(0, 0);
  const auto keys = [&form](Qt::Key key, Qt::KeyboardModifiers mods, int times) {
    std::vector<std::string> path;
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, mods);
      path.push_back(FocusPlace(*form.m_ip_mac));
    }
    return path;
  };
  EXPECT_EQ(keys(Qt::Key_Tab, Qt::NoModifier, 8),
            (std::vector<std::string>{"0,1", "0,2", "1,0", "1,1", "1,2", "m_assign_go", "m_okbtn", "m_cancelbtn"}));
  EXPECT_EQ(keys(Qt::Key_Backtab, Qt::ShiftModifier, 8),
            (std::vector<std::string>{"m_okbtn", "m_assign_go", "1,2", "1,1", "1,0", "0,2", "0,1", "0,0"}));
  // Shift+Tab on the first cell leaves the grid (round to the last button).
  EXPECT_EQ(keys(Qt::Key_Backtab, Qt::ShiftModifier, 1), std::vector<std::string>{"m_cancelbtn"});

  // An address typed in the last cell stays when Tab leaves it.
  Focus(form, *form.m_ip_mac);
  form.m_ip_mac->setCurrentCell(1, 2);
  ASSERT_NE(form.m_ip_mac->viewport()->focusWidget(), nullptr) << "the address cell is edited";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "10.0.0.9");
  EXPECT_EQ(keys(Qt::Key_Tab, Qt::NoModifier, 1), std::vector<std::string>{"m_assign_go"});
  EXPECT_EQ(form.m_ip_mac->item(1, 2)->text(), "10.0.0.9");

  // Ctrl+Tab leaves from any cell, edited or not; Ctrl+Shift+Tab backwards.
  for (int column : {0, 2}) {
    Focus(form, *form.m_ip_mac);
    form.m_ip_mac->setCurrentCell(0, column);
    EXPECT_EQ(keys(Qt::Key_Tab, Qt::ControlModifier, 1), std::vector<std::string>{"m_assign_go"}) << column;
    Focus(form, *form.m_ip_mac);
    form.m_ip_mac->setCurrentCell(0, column);
    EXPECT_EQ(keys(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1),
              std::vector<std::string>{"m_cancelbtn"})
        << column;
  }
}

// Monitor Settings' first page: Tab went from the left list to the right
// one and only then to the moves between them.
TEST_P(DialogKeysTest, TabGoesThroughMonitorItemsAsThePageReads) {
  core::ProgramSettings settings;
  MonForm form(settings, boxes, sound);
  Focus(form, *form.SrcList);
  form.m_default->click();  // items on both sides: every move button enabled
  Focus(form, *form.SrcList);
  std::vector<std::string> path;
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    path.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(path, (std::vector<std::string>{"IncludeBtn", "IncAllBtn", "ExcludeBtn", "ExcAllBtn", "DstList", "m_up",
                                            "m_down", "m_default"}));
}

// --- Add Device Servers' refusal ------------------------------------------------

// Fault: after "Invalid IP Address." the focus stayed on OK; it goes to the
// address field, for the address to be corrected.
TEST_P(DialogKeysTest, AnAddressRefusedPutsTheFocusOnTheAddressField) {
  test::NoTarget no_target;
  AddDevicesMemory memory;
  AddDevicesLogic logic(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor,
                        AddDevicesServices{core.List().Records(), no_target, core.Texts(), boxes, memory, {}});
  AddDevicesForm form(logic);
  Focus(form, *form.m_input);
  QTest::keyClick(form.m_input, Qt::Key_Space);
  ASSERT_TRUE(form.m_input->isChecked());
  Focus(form, *form.m_ip);
  QTest::keyClicks(form.m_ip, "10.0.0.255");
  Focus(form, *form.m_ok);
  QTest::keyClick(form.m_ok, Qt::Key_Return);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nIP Address"});
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), form.m_ip);

  // Nothing ticked in the list: the focus goes to the list.
  Focus(form, *form.m_select);
  QTest::keyClick(form.m_select, Qt::Key_Space);
  Focus(form, *form.m_ok);
  QTest::keyClick(form.m_ok, Qt::Key_Space);
  EXPECT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), form.m_dslist);
}

INSTANTIATE_TEST_SUITE_P(Themes, DialogKeysTest, ::testing::Values(Theme::kQtOwn, Theme::kGtk3),
                         [](const ::testing::TestParamInfo<Theme>& info) {
                           return info.param == Theme::kQtOwn ? std::string("QtOwnTheme")
                                                              : std::string("Gtk3DesktopTheme");
                         });

}  // namespace
}  // namespace lv::ui
