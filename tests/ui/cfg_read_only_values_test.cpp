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

#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/opmode_form.h"
#include "lvadmin/ui/forms/port_form.h"
#include "lvadmin/uikit/control_sub_class.h"
#include "lvadmin/uikit/txp_menu.h"
#include "tests/ui/cfg_test_support.h"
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
