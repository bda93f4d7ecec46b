// Enter in a field of a dialog presses the dialog's default button, for
// every dialog of the program that has a default button and a field, under
// Qt's own theme and under a GNOME desktop's (whose GTK 3 plugin keeps the
// GNOME theme's keys: there Enter and Return press buttons).
//
// Fault: on the GNOME desktop a group box took Enter from the field inside
// it as a press of a check box it does not have, and a check box, radio
// button or combo box took Enter for itself, so Add Lorvane, the
// Configuration dialog, IP Location Settings and the Password dialog stayed
// open.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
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
#include "lvadmin/uikit/keyboard_twins.h"
#include "tests/support/desktop_theme.h"
#include "tests/ui/cfg_test_support.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui {
namespace {

enum class Theme { kQtOwn, kGnomeDesktop };

class NoTarget : public AddTarget {
 public:
  bool PreTick(const _DS_INFO&) const override { return false; }
  int Check(const std::vector<_DS_INFO>&) const override { return 0; }
  int Add(const std::vector<_DS_INFO>&, std::vector<AddedDevice>&) override { return 0; }
};

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> make;
  // Item views whose Enter is the dialog's (views whose Enter opens their
  // row, as a double click does, keep it and are not named).
  std::vector<const char*> views = {};
  // What a user does first, so that the fields can be typed in.
  std::function<void(QDialog&)> prepare = nullptr;
};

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

// Brings the page that holds the widget to the front of every page control
// around it, as a user clicking the tabs does.
void ShowPageOf(QWidget& widget, const QDialog& dialog) {
  for (QWidget* w = &widget; w != nullptr && w != &dialog; w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (stack == nullptr) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(w);
  }
}

QPushButton* DefaultButton(const QDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault()) return button;
  }
  return nullptr;
}

class DialogEnterTest : public test::QtAppTest,
                        public test::CfgServicesFixture,
                        public ::testing::WithParamInterface<Theme> {
 protected:
  static void SetUpTestSuite() {
    test::QtAppTest::SetUpTestSuite();
    uikit::InstallDialogEnterKeys(*qApp);  // as the program's start does
  }

  void SetUp() override {
    if (GetParam() == Theme::kGnomeDesktop) {
      gnome_.emplace();
      // The desktop's own rule, which the dialogs must get along with.
      ASSERT_TRUE(lvtest::GnomeDesktopTheme::ButtonPressKeys().contains(Qt::Key_Return));
    }
  }

  // Enter in the field: the default button pressed once, and the field as
  // it was (a check box not ticked, a combo box not opened).
  void ExpectEnterPressesDefault(QDialog& dialog, QPushButton& ok, QWidget& field, const char* name) {
    const auto* button = qobject_cast<const QAbstractButton*>(&field);
    const bool checked_before = button != nullptr && button->isChecked();
    QSignalSpy pressed(&ok, &QAbstractButton::clicked);
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1) << name << ": " << field.objectName().toStdString();
    if (button != nullptr) {
      EXPECT_EQ(button->isChecked(), checked_before) << field.objectName().toStdString();
    }
    if (auto* combo = qobject_cast<QComboBox*>(&field)) {
      EXPECT_FALSE(combo->view()->isVisible()) << field.objectName().toStdString();
      combo->hidePopup();
    }
    dialog.hide();
  }

  // Every field a user can reach, then each named view.
  void ExpectEveryFieldPressesDefault(const DialogCase& c) {
    std::unique_ptr<QDialog> dialog = c.make();
    QPushButton* ok = DefaultButton(*dialog);
    ASSERT_NE(ok, nullptr) << c.name;
    dialog->show();
    if (c.prepare) c.prepare(*dialog);
    int tried = 0;
    for (QWidget* field : dialog->findChildren<QWidget*>()) {
      if (!IsField(*field)) continue;
      dialog->show();
      QApplication::setActiveWindow(dialog.get());
      ShowPageOf(*field, *dialog);
      if (!field->isVisible() || !field->isEnabled() || (field->focusPolicy() & Qt::TabFocus) == 0) continue;
      ExpectEnterPressesDefault(*dialog, *ok, *field, c.name);
      ++tried;
    }
    for (const char* name : c.views) {
      auto* view = dialog->findChild<QAbstractItemView*>(name);
      ASSERT_NE(view, nullptr) << c.name << ": " << name;
      dialog->show();
      QApplication::setActiveWindow(dialog.get());
      ExpectEnterPressesDefault(*dialog, *ok, *view, c.name);
      ++tried;
    }
    EXPECT_GT(tried, 0) << c.name << " has no field to press Enter in";
  }

  std::optional<lvtest::GnomeDesktopTheme> gnome_;
  ProgramCore core{StartSwitches{}, std::make_unique<test::ScriptedJobs>()};
  test::FakeSound sound;
  core::DeviceSettings record = test::FourPortRecord();
};

TEST_P(DialogEnterTest, EnterInAnyFieldPressesTheDefaultButton) {
  CfgDialog cfg(Services(), record, {0, 1, 1});
  PortSettingsEdit port_edit(core::ProcessTexts(), record, 0, 1, false, 1);
  OpModeEdit opmode_edit(core::ProcessTexts(), record, 0, 1, 0, false);
  PortAlertFields port_alert;
  IpRuleFields ip_rule;
  DioFields dio;
  AssignIpGrid grid(core::ProcessTexts(), boxes);
  NoTarget no_target;
  AddDevicesMemory memory;
  AddDevicesLogic add_logic(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor,
                            AddDevicesServices{core.List().Records(), no_target, core.Texts(), boxes, memory, {}});
  ComPortDialogLogic com_port_logic(core.ComMapping(), core.Texts(), boxes, {});
  test::ScriptedChooser chooser;
  FileSelect file_select(kFileFirmware, chooser, boxes);
  const DialogCase cases[] = {
      {"Add Lorvane", [&] { return std::make_unique<AddIpForm>(boxes); }},
      {"Password", [&] { return std::make_unique<PassForm>(); }},
      {"IP Location Settings", [&] { return std::make_unique<IpLocForm>(boxes, core::kDefaultIpReportPort); }},
      {"Configuration", [&] { return std::make_unique<CfgForm>(cfg, boxes); }, {},
       [](QDialog& d) {
         // Every group ticked, so that its fields take input.
         for (QCheckBox* modify : d.findChildren<QCheckBox*>(QRegularExpression("^m_chg"))) {
           if (!modify->isChecked()) modify->click();
         }
       }},
      {"Serial Settings", [&] { return std::make_unique<PortForm>(port_edit, boxes); }},
      {"Operating Mode", [&] { return std::make_unique<OpModeForm>(opmode_edit, boxes); }},
      {"Port Alert", [&] { return std::make_unique<PortAlertForm>(port_alert); }},
      {"Acessible IP Settings", [&] { return std::make_unique<IpFilterForm>(ip_rule); }},
      {"Digital IO Setting", [&] { return std::make_unique<DioSetForm>(dio); }},
      {"Mail Server Authentication Setup", [&] { return std::make_unique<MailPassForm>(); }},
      {"Assign IP", [&] { return std::make_unique<AssignIpForm>(grid); }, {"m_ip_mac"}},
      {"Add Lorvane (devices)", [&] { return std::make_unique<AddDevicesForm>(add_logic); }, {"m_dslist"}},
      {"COM Port Settings", [&] { return std::make_unique<ComPortForm>(com_port_logic); }},
      {"Monitor Settings", [&] { return std::make_unique<MonForm>(core.Settings(), boxes, sound); }},
      {"Select File", [&] { return std::make_unique<FileSelectForm>(file_select); }, {},
       // A name typed: OK takes it.
       [](QDialog& d) { QTest::keyClicks(d.findChild<QLineEdit*>("firmname"), "/tmp/image.rom"); }},
  };
  for (const DialogCase& c : cases) ExpectEveryFieldPressesDefault(c);
}

INSTANTIATE_TEST_SUITE_P(Themes, DialogEnterTest, ::testing::Values(Theme::kQtOwn, Theme::kGnomeDesktop),
                         [](const ::testing::TestParamInfo<Theme>& info) {
                           return info.param == Theme::kQtOwn ? std::string("QtOwnTheme")
                                                              : std::string("GnomeDesktopTheme");
                         });

}  // namespace
}  // namespace lv::ui
