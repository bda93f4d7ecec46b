// The configuration dialog and its "View Settings" sub-dialogs as the flat
// look draws them, on a light and on a dark palette: the settings of a
// group whose Modify box is not ticked, and their labels, are what the user
// opened the dialog to read. Measured from the rendered pixels they read at
// 4.5:1 or better, still look apart from editable ones, and cannot be
// changed by keyboard, wheel or click until the box is ticked.
#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QStyleOption>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <functional>
#include <string>

#include "lvadmin/ui/forms/add_devices_form.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/com_port_form.h"
#include "lvadmin/ui/forms/mon_form.h"
#include "lvadmin/ui/forms/opmode_form.h"
#include "lvadmin/ui/forms/port_form.h"
#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/keyboard_twins.h"
#include "lvadmin/uikit/txp_menu.h"
#include "tests/ui/cfg_test_support.h"
#include "tests/ui/device_lists.h"
#include "tests/ui/every_dialog.h"
#include "tests/uikit/contrast_measure.h"
#include "tests/uikit/flat_look_fixture.h"

namespace lv::ui {
namespace {

using uikit::kReadableContrast;
using uikit::test::Contrast;
using uikit::test::Measured;
using uikit::test::PaletteCase;

// The area of part where its text is drawn, in part's coordinates.
QRect TextArea(const QWidget* part, int right_cut = 0) { return part->rect().adjusted(3, 3, -3 - right_cut, -3); }

// A check box's caption or box.
QRect CheckPart(const QCheckBox* box, QStyle::SubElement element) {
  QStyleOptionButton option;
  option.initFrom(box);
  return box->style()->subElementRect(element, &option, box);
}

const QLabel* LabelOf(const QWidget* field) {
  const auto* form = qobject_cast<const QFormLayout*>(field->parentWidget()->layout());
  return form != nullptr ? qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(field))) : nullptr;
}

// What is measured: text drawn in area of part.
struct Shown {
  const char* what;
  const QWidget* part;
  QRect area;
};

class ReadOnlyValuesTest : public uikit::test::FlatLookTest,
                           public test::CfgServicesFixture,
                           public ::testing::WithParamInterface<PaletteCase> {
 protected:
  void SetUp() override {
    saved_ = QApplication::palette();
    QApplication::setPalette(GetParam().make());
    look_ = uikit::CreateMainWindowLook(&main_form_);
    Turn();
  }
  void TearDown() override {
    delete look_;
    QApplication::setPalette(saved_);
    FlatLookTest::TearDown();
  }

  // Shows form, styled by the look as every form of the program is.
  static void Show(QWidget& form, const QWidget* tracked) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Turn();
    ASSERT_NE(uikit::TControlSubClass::Of(tracked), nullptr) << "the flat look paints " << tracked->objectName().toStdString();
  }

  Measured Measure(QWidget& form, const Shown& s) {
    const QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return Contrast(image, QRect(s.part->mapTo(&form, s.area.topLeft()), s.area.size()));
  }

  void ExpectReadable(QWidget& form, const std::vector<Shown>& shown) {
    for (const Shown& s : shown) {
      ASSERT_NE(s.part, nullptr) << s.what;
      EXPECT_FALSE(s.part->isEnabled()) << s.what << " is shown read-only";
      const Measured m = Measure(form, s);
      std::printf("contrast %-34s %-5s %5.2f:1  (ink %d,%d,%d on %d,%d,%d)\n", s.what, GetParam().name, m.ratio, m.ink.r,
                  m.ink.g, m.ink.b, m.background.r, m.background.g, m.background.b);
      EXPECT_GE(m.ratio, kReadableContrast) << s.what << " on the " << GetParam().name << " palette";
    }
  }

  core::DeviceSettings record = test::FourPortRecord();
  QPalette saved_;
  QWidget main_form_;
  uikit::TXPMenu* look_ = nullptr;
};

TEST_P(ReadOnlyValuesTest, TheSettingsOfAGroupNotTickedAndTheirLabelsRead) {
  test::SetLe32(record.ip_filter[0] + core::cfg::kRuleActive, 1);
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  Show(form, form.m_svr_name);
  ASSERT_TRUE(form.m_web->isChecked());
  ExpectReadable(form, {{"Server Name (edit)", form.m_svr_name, TextArea(form.m_svr_name)},
                        {"Server Name (label)", LabelOf(form.m_svr_name), LabelOf(form.m_svr_name)->rect()},
                        {"Time Zone (combo box)", form.m_tm_zone, TextArea(form.m_tm_zone, 30)},
                        {"Local Date (date edit)", form.m_dsdate, TextArea(form.m_dsdate, 25)},
                        {"Local Time (time edit)", form.m_dstime, TextArea(form.m_dstime, 25)},
                        {"Local Time (label)", LabelOf(form.m_dstime), LabelOf(form.m_dstime)->rect()},
                        {"Web Console (check box)", form.m_web, CheckPart(form.m_web, QStyle::SE_CheckBoxContents)},
                        {"Web Console (its mark)", form.m_web, CheckPart(form.m_web, QStyle::SE_CheckBoxIndicator)}});

  form.m_cfg_page->setCurrentIndex(kPageIpFilter);
  const QTreeWidget* rules = form.m_ipfilter_list;
  ASSERT_EQ(rules->topLevelItem(0)->checkState(0), Qt::Checked);
  QStyleOptionViewItem row;
  row.initFrom(rules);
  row.rect = rules->visualItemRect(rules->topLevelItem(0));
  row.features = QStyleOptionViewItem::HasCheckIndicator;
  ExpectReadable(form, {{"rule 1 active (list row's mark)", rules->viewport(),
                         rules->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row, rules)}});

  form.m_cfg_page->setCurrentIndex(kPageDio);
  const QTreeWidget* dio = form.m_dio_list;
  const QModelIndex mode = dio->model()->index(0, 1);
  ASSERT_EQ(mode.data().toString(), "Input");
  const QHeaderView* header = dio->header();
  ExpectReadable(form, {{"DIO mode (list cell)", dio->viewport(), dio->visualRect(mode)},
                        {"Mode (list header)", header,
                         QRect(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height())}});

  // Ticked, the same value is drawn as one that can be edited: apart from
  // the read-only look.
  form.m_cfg_page->setCurrentIndex(kPageBasic);
  const Shown name{"Server Name", form.m_svr_name, TextArea(form.m_svr_name)};
  const Measured read_only = Measure(form, name);
  form.ModifyBox(kTagName)->click();
  const Measured editable = Measure(form, name);
  EXPECT_NE(editable.background, read_only.background);
  EXPECT_GT(editable.ratio, read_only.ratio);
}

TEST_P(ReadOnlyValuesTest, ViewSettingsShowsThePortsSettingsReadable) {
  PortSettingsEdit port_edit(core::ProcessTexts(), record, 0, 1, true, 2);
  PortForm port(port_edit, boxes);
  Show(port, port.m_baud_box);
  ExpectReadable(port, {{"Baud Rate (combo box)", port.m_baud_box, TextArea(port.m_baud_box, 30)},
                        {"Port Alias (edit)", port.m_portname, TextArea(port.m_portname)},
                        {"Apply port alias (check box)", port.m_apply_all,
                         CheckPart(port.m_apply_all, QStyle::SE_CheckBoxContents)}});
  port.close();

  OpModeEdit mode_edit(core::ProcessTexts(), record, 0, 1, 0, true);
  OpModeForm mode(mode_edit, boxes);
  Show(mode, mode.m_opmode_box);
  const auto* delimiter = mode.findChild<QCheckBox*>("m_del1_svr");
  const auto* inactivity = mode.findChild<QLineEdit*>("m_inact_svr");
  const auto* local_port = mode.findChild<QLineEdit*>("m_svr_local_port");
  const auto* connections = mode.findChild<QComboBox*>("m_maxc_svr");
  ASSERT_TRUE(delimiter != nullptr && inactivity != nullptr && local_port != nullptr && connections != nullptr);
  ExpectReadable(mode, {{"OP Mode (combo box)", mode.m_opmode_box, TextArea(mode.m_opmode_box, 30)},
                        {"Local TCP Port (edit)", local_port, TextArea(local_port)},
                        {"Max Connection (combo box)", connections, TextArea(connections, 30)},
                        {"Inactivity Timeout (edit)", inactivity, TextArea(inactivity)},
                        {"Delimiter 1 (check box)", delimiter, CheckPart(delimiter, QStyle::SE_CheckBoxContents)}});
}

// Add Device Servers shows the part not chosen read-only: with "Select
// From List" the typed address, the model and its port count; COM Port
// Settings its "Apply" boxes for one port. They read at 1.62:1 on the
// light palette (and the address part at 3.34:1 on the dark one).
TEST_P(ReadOnlyValuesTest, TheOtherDialogsShowTheirReadOnlyValuesReadable) {
  test::NoTarget no_target;
  AddDevicesMemory memory;
  AddDevicesLogic add_logic(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor,
                            AddDevicesServices{list.Records(), no_target, core::ProcessTexts(), boxes, memory, {}});
  AddDevicesForm add(add_logic);
  Show(add, add.m_ip);
  ASSERT_TRUE(add.m_select->isChecked());
  add.m_ip->setText("10.0.0.1");
  ASSERT_EQ(add.m_port->text(), "1 Port(s)");
  ExpectReadable(add, {{"IP Address (label)", add.m_ip_label, add.m_ip_label->rect()},
                       {"IP Address (edit)", add.m_ip, TextArea(add.m_ip)},
                       {"Model (label)", add.m_model_label, add.m_model_label->rect()},
                       {"Model (combo box)", add.m_model, TextArea(add.m_model, 30)},
                       {"Ports (label)", add.m_port_label, add.m_port_label->rect()},
                       {"1 Port(s)", add.m_port, add.m_port->rect()}});
  add.close();

  test::DeviceLists lists;
  ComPortDialogLogic com_logic(lists.com, core::ProcessTexts(), boxes, {});
  ComPortForm com(com_logic);
  Show(com, com.m_com_auto);
  ExpectReadable(com, {{"Auto Enumerating (check box)", com.m_com_auto,
                        CheckPart(com.m_com_auto, QStyle::SE_CheckBoxContents)},
                       {"Apply All, Advanced (check box)", com.m_adv_auto,
                        CheckPart(com.m_adv_auto, QStyle::SE_CheckBoxContents)},
                       {"Apply All, Serial (check box)", com.m_ser_auto,
                        CheckPart(com.m_ser_auto, QStyle::SE_CheckBoxContents)}});
  // An empty box is seen by its edge, as an enabled one is: 3:1 on the dark
  // palette, the look's own edge on the light one.
  const bool dark = std::string(GetParam().name) == "dark";
  const Measured box = Measure(com, {"box", com.m_com_auto, CheckPart(com.m_com_auto, QStyle::SE_CheckBoxIndicator)});
  std::printf("contrast %-34s %-5s %5.2f:1\n", "Auto Enumerating (its empty box)", GetParam().name, box.ratio);
  EXPECT_GE(box.ratio, dark ? uikit::kVisibleContrast : 1.8);
}

// The button that Enter presses wears the default's mark, an inner edge
// that stands off its face (3:1), and the mark moves with the focus: to a
// focused Cancel, and back to OK when a field has the focus again.
TEST_P(ReadOnlyValuesTest, TheButtonThatEnterPressesIsMarked) {
  PortSettingsEdit port_edit(core::ProcessTexts(), record, 0, 1, false, 1);
  PortForm port(port_edit, boxes);
  Show(port, port.m_okbtn);
  QApplication::setActiveWindow(&port);
  // The edge one pixel inside the button, halfway along its top, against
  // the face.
  const auto edge = [&port](const QPushButton* b) {
    const QImage image = port.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint top = b->mapTo(&port, QPoint(b->width() / 2, 1));
    const QPoint face = b->mapTo(&port, QPoint(5, b->height() / 2));  // inside the focus frame, before the caption
    return uikit::ContrastRatio(uikit::test::RgbOf(image.pixel(top)), uikit::test::RgbOf(image.pixel(face)));
  };
  const auto expect_marked = [&](const QPushButton* marked, const QPushButton* plain, const char* when) {
    Turn();
    EXPECT_GE(edge(marked), uikit::kVisibleContrast) << marked->objectName().toStdString() << " " << when;
    EXPECT_LT(edge(plain), uikit::kVisibleContrast) << plain->objectName().toStdString() << " " << when;
    std::printf("default mark %-8s %-5s %s %.2f:1, %s %.2f:1\n", when, GetParam().name,
                marked->objectName().toStdString().c_str(), edge(marked), plain->objectName().toStdString().c_str(),
                edge(plain));
  };
  auto* cancel = port.findChild<QPushButton*>("m_cancelbtn");
  ASSERT_NE(cancel, nullptr);
  port.m_portname->setFocus(Qt::TabFocusReason);
  expect_marked(port.m_okbtn, cancel, "field");
  cancel->setFocus(Qt::TabFocusReason);
  expect_marked(cancel, port.m_okbtn, "cancel");
  port.m_portname->setFocus(Qt::BacktabFocusReason);
  expect_marked(port.m_okbtn, cancel, "back");
  port.close();

  // A speed button takes Enter without becoming the default: OK loses its
  // mark while ">" has the focus, and ">" carries the focus frame.
  uikit::InstallDialogEnterKeys(*qApp);  // as the program's start does
  core::ProgramSettings settings;
  test::FakeSound sound;
  MonForm mon(settings, boxes, sound);
  Show(mon, mon.m_okbtn);
  QApplication::setActiveWindow(&mon);
  mon.IncludeBtn->setFocus(Qt::TabFocusReason);
  Turn();
  const QImage image = mon.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint ok_edge = mon.m_okbtn->mapTo(&mon, QPoint(mon.m_okbtn->width() / 2, 1));
  const QPoint ok_face = mon.m_okbtn->mapTo(&mon, QPoint(5, mon.m_okbtn->height() / 2));
  EXPECT_LT(uikit::ContrastRatio(uikit::test::RgbOf(image.pixel(ok_edge)), uikit::test::RgbOf(image.pixel(ok_face))),
            uikit::kVisibleContrast)
      << "OK is marked while > has the focus";
  const QPoint frame = mon.IncludeBtn->mapTo(&mon, QPoint(3, mon.IncludeBtn->height() / 2));
  EXPECT_EQ(QColor(image.pixel(frame)), mon.palette().color(QPalette::Highlight)) << "> shows no focus";
  mon.DstList->setFocus(Qt::TabFocusReason);
  Turn();
  const QImage after = mon.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GE(uikit::ContrastRatio(uikit::test::RgbOf(after.pixel(ok_edge)), uikit::test::RgbOf(after.pixel(ok_face))),
            uikit::kVisibleContrast)
      << "OK is not marked again";
}

INSTANTIATE_TEST_SUITE_P(Palettes, ReadOnlyValuesTest, ::testing::ValuesIn(uikit::test::kPalettes),
                         [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

// --- no change until Modify is ticked -----------------------------------------

void Wheel(QWidget* w, int delta) {
  const QPointF at = QRectF(w->rect()).center();
  QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

QString ValueOf(const QWidget* w) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  if (const auto* date = qobject_cast<const QDateTimeEdit*>(w)) return date->text();
  if (const auto* box = qobject_cast<const QCheckBox*>(w)) return box->isChecked() ? "checked" : "unchecked";
  return "?";
}

// Whether a way a user changes a value changed w's: typing, an arrow key,
// the wheel, and on a check box the space bar and a click.
bool ChangedByUser(QWidget* w) {
  const QString shown = ValueOf(w);
  bool changed = false;
  const auto after = [&](const std::function<void()>& act) {
    act();
    changed = changed || ValueOf(w) != shown;
  };
  if (qobject_cast<QCheckBox*>(w) != nullptr) {
    after([w] { QTest::keyClick(w, Qt::Key_Space); });
    after([w] { QTest::mouseClick(w, Qt::LeftButton); });
    return changed;
  }
  after([w] { QTest::keyClicks(w, "7x"); });
  after([w] { QTest::keyClick(w, Qt::Key_Down); });
  after([w] { Wheel(w, -120); });
  return changed;
}

class ReadOnlyInputTest : public uikit::test::FlatLookTest, public test::CfgServicesFixture {
 protected:
  core::DeviceSettings record = test::FourPortRecord();
};

TEST_F(ReadOnlyInputTest, AValueChangesOnlyOnceItsModifyBoxIsTicked) {
  QWidget main_form;
  uikit::CreateMainWindowLook(&main_form);  // owned by main_form
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Turn();
  const std::pair<int, QWidget*> values[] = {{kTagName, form.m_svr_name}, {kTagTime, form.m_tm_zone},
                                             {kTagTime, form.m_dsdate},   {kTagTime, form.m_dstime},
                                             {kTagConsole, form.m_web},   {kTagNetwork, form.m_ipcfg}};
  for (const auto& [tag, w] : values) {
    const std::string name = w->objectName().toStdString();
    form.m_cfg_page->setCurrentIndex(tag == kTagNetwork ? kPageNetwork : kPageBasic);
    EXPECT_FALSE(ChangedByUser(w)) << name << " changed before Modify was ticked";
    form.ModifyBox(tag)->click();
    w->setFocus();
    EXPECT_TRUE(ChangedByUser(w)) << name << " stayed as it was with Modify ticked";
    form.ModifyBox(tag)->click();
  }

  // "View Settings": nothing changes at all.
  PortSettingsEdit port_edit(core::ProcessTexts(), record, 0, 1, true, 2);
  PortForm port(port_edit, boxes);
  OpModeEdit mode_edit(core::ProcessTexts(), record, 0, 1, 0, true);
  OpModeForm mode(mode_edit, boxes);
  for (QWidget* w : std::initializer_list<QWidget*>{port.m_baud_box, port.m_portname, port.m_apply_all,
                                                    mode.m_opmode_box, mode.findChild<QLineEdit*>("m_svr_local_port"),
                                                    mode.findChild<QComboBox*>("m_maxc_svr")}) {
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(ChangedByUser(w)) << w->objectName().toStdString();
  }
}

}  // namespace
}  // namespace lv::ui
