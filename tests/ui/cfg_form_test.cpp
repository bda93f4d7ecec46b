// The configuration dialog and its sub-dialogs offscreen: the component
// names, the Modify boxes, the Password page's veto, the mode combo and
// its page, the read-only sub-dialogs and OK through the widgets.
#include <QApplication>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <QScreen>
#include <QGuiApplication>
#include <functional>

#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/cfg_small_forms.h"
#include "lvadmin/ui/forms/opmode_form.h"
#include "lvadmin/ui/forms/port_form.h"
#include "lvadmin/uikit/screen_fit.h"
#include "tests/ui/cfg_test_support.h"
#include "tests/ui/qt_app_fixture.h"

namespace lv::ui {
namespace {

using test::FourPortRecord;

// Runs `act` on the modal dialog that the next exec opens.
template <typename Dialog>
void OnNextModal(std::function<void(Dialog&)> act) {
  // The zero-delay timer runs the action only once the event loop turns, which first happens
  // inside the nested loop of the modal exec that the caller's next click starts. So this must be
  // called before that click. The lambda holds its own copy of act.
  QTimer::singleShot(0, [act] {
    // If the active modal widget is missing or of another type, the cast gives null. The assertion
    // then fails the test and returns from the lambda without running act.
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

// findChild searches all descendants, not only direct children, so nested group boxes and pages
// are found. Each missing name is streamed into its own failure message.
void ExpectNamed(const QWidget& form, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    EXPECT_NE(form.findChild<QWidget*>(QString::fromStdString(name)), nullptr) << name;
  }
}

// Google Test builds a new fixture for every test, so each test starts from a fresh four-port
// record. A test may edit that record before building its dialog.
class CfgFormTest : public test::QtAppTest, public test::CfgServicesFixture {
 protected:
  core::DeviceSettings record = FourPortRecord();
};

TEST_F(CfgFormTest, EveryDialogCarriesItsComponentNames) {
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  EXPECT_EQ(form.objectName(), "m_cfg_form");
  EXPECT_EQ(form.windowTitle(), "Configuration");
  EXPECT_EQ(form.property("helpContext").toInt(), 2001);
  std::vector<std::string> names = {
      "m_cfg_page", "m_portevent_tab", "m_svr_name", "m_tm_svr", "m_tm_zone", "m_dsdate", "m_dstime", "m_web",
      "m_telnet", "m_ip", "m_mask", "m_gateway", "m_dns1", "m_dns2", "m_ipcfg", "m_enable_snmp", "m_community",
      "m_contact", "m_location", "m_ser_grp", "m_serlist", "m_port_set", "m_port_view", "m_opmode_grp",
      "m_opmode_list", "m_opmode_set", "m_opmode_view", "m_sec_enable", "m_ipfilter_list", "m_ipfilter_set",
      "m_mail_svr", "m_from_addr", "m_to_addr1", "m_to_addr4", "m_authmail", "m_mailpass_set", "m_trap",
      "m_mail1", "m_mail5", "m_trap1", "m_trap3", "m_palert_list", "m_palert_set", "m_iploc_svr", "m_iploc_port",
      "m_iploc_period", "m_newpass", "m_newpass2", "m_dio_list", "m_dio_set", "m_info", "m_model", "m_mac",
      "m_sno", "m_ver", "m_cfg_tip", "m_okbtn"};
  // The expected names follow the group table: every row adds its Modify box, and a row with an
  // empty group box name adds nothing more.
  for (const GroupRow& row : kGroupTable) {
    names.emplace_back(row.modify_box);
    if (!row.group_box.empty()) names.emplace_back(row.group_box);
  }
  ExpectNamed(form, names);
  // There is no fourth trap box, while mail boxes run up to m_mail5. The alertBit property is read
  // as an int on the boxes that carry it.
  EXPECT_EQ(form.findChild<QWidget*>("m_mail4")->property("alertBit").toInt(), 8);
  EXPECT_EQ(form.findChild<QWidget*>("m_trap3")->property("alertBit").toInt(), 4);
  EXPECT_EQ(form.findChild<QWidget*>("m_trap4"), nullptr);
  // Five digits for the report port still lets "65536" be typed, which the OK test uses to reach
  // the range check rather than the length limit.
  EXPECT_EQ(form.m_svr_name->maxLength(), 39);
  EXPECT_EQ(form.m_community->maxLength(), 31);
  EXPECT_EQ(form.m_to_addr[0]->maxLength(), 63);
  EXPECT_EQ(form.m_iploc_port->maxLength(), 5);
  EXPECT_EQ(form.m_iploc_period->maxLength(), 2);
  EXPECT_EQ(form.m_tm_zone->count(), 63);
  // Tab 7 is Password, and the last of the nine, index 8, is the Digital IO page used by the
  // screen-size test.
  EXPECT_EQ(form.m_cfg_page->count(), 9);
  EXPECT_EQ(form.m_cfg_page->tabText(7), "Password");

  // The false argument builds an editable port dialog. The read-only checks elsewhere in this
  // document pass true to get the View Settings form.
  PortSettingsEdit port_edit(core::ProcessTexts(), record, 0, 1, false, 2);
  PortForm port(port_edit, boxes);
  EXPECT_EQ(port.objectName(), "m_port_form");
  ExpectNamed(port, {"m_grp", "m_baud_box", "m_parity_box", "m_databits_box", "m_stopbits_box", "m_flowctl_box",
                     "m_fifo_box", "m_interface_box", "m_portname", "m_apply_all", "m_okbtn"});
  EXPECT_EQ(port.m_baud_box->count(), 17);
  EXPECT_EQ(port.m_fifo_box->itemText(0), "Disable");

  OpModeEdit mode_edit(core::ProcessTexts(), record, 0, 1, 0, false);
  OpModeForm mode(mode_edit, boxes);
  EXPECT_EQ(mode.objectName(), "m_opmode_form");
  std::vector<std::string> mode_names = {"m_port_grp", "m_opmode_box", "m_mode_set", "m_driver", "m_tcp_svr",
                                         "m_tcp_client", "m_udp", "m_maxc_drv", "m_maxc_svr", "m_svr_cmd_port",
                                         "m_svr_local_port", "m_cli_conn", "m_udp_local_port", "m_svr_autoport",
                                         "m_udp_autoport", "m_okbtn"};
  // Four mode suffixes times five prefixes give twenty names. For example, "_cli" with "m_delch2"
  // gives m_delch2_cli.
  for (const char* suffix : {"_drv", "_svr", "_cli", "_udp"}) {
    for (const char* prefix : {"m_del1", "m_del2", "m_delch1", "m_delch2", "m_force_tx"}) {
      mode_names.push_back(std::string(prefix) + suffix);
    }
  }
  for (const char* name : {"m_tcp_alive_drv", "m_tcp_alive_svr", "m_tcp_alive_cli", "m_inact_svr", "m_inact_cli"}) {
    mode_names.emplace_back(name);
  }
  // Each row adds five names. For example, r = 2 gives m_cli_ip2, m_cli_port2, m_udp_ip21,
  // m_udp_ip22 and m_udp_p2.
  for (int r = 1; r <= 4; ++r) {
    const std::string n = std::to_string(r);
    for (const std::string& name : {"m_cli_ip" + n, "m_cli_port" + n, "m_udp_ip" + n + "1", "m_udp_ip" + n + "2",
                                    "m_udp_p" + n}) {
      mode_names.push_back(name);
    }
  }
  ExpectNamed(mode, mode_names);
  EXPECT_EQ(mode.findChild<QWidget*>("m_tcp_alive_udp"), nullptr);

  // Default-constructed field structs are enough to build the small sub-dialogs and check their
  // names.
  PortAlertFields alert;
  PortAlertForm alert_form(alert);
  EXPECT_EQ(alert_form.objectName(), "m_portalert_form");
  ExpectNamed(alert_form, {"m_grp", "m_mail1", "m_trap1", "m_mail2", "m_trap2", "m_okbtn"});
  DioFields dio;
  DioSetForm dio_form(dio);
  EXPECT_EQ(dio_form.objectName(), "m_dioset_form");
  ExpectNamed(dio_form, {"m_dio", "dio_mode", "dio_state", "m_okbtn"});
  IpRuleFields rule;
  IpFilterForm rule_form(rule);
  EXPECT_EQ(rule_form.objectName(), "m_ipfilterform");
  EXPECT_EQ(rule_form.windowTitle(), "Acessible IP Settings");
  ExpectNamed(rule_form, {"m_rule", "m_ip", "m_netmask", "m_okbtn"});
}

TEST_F(CfgFormTest, ModifyBoxesEnableTheirGroupsAndThePortListsStayBrowsable) {
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  form.show();
  for (int tag = 1; tag <= kTagCount; ++tag) {
    EXPECT_FALSE(form.ModifyBox(tag)->isChecked()) << tag;
    EXPECT_TRUE(form.ModifyBox(tag)->isEnabled()) << tag;
    // Only the serial and operation mode groups start enabled, so their port lists can be browsed
    // and viewed before anything is ticked.
    EXPECT_EQ(form.GroupOf(tag)->isEnabled(), tag == kTagSerial || tag == kTagOpMode) << tag;
  }
  // With Serial unticked, the list is usable for viewing: single selection, View enabled and
  // Settings disabled.
  EXPECT_FALSE(form.m_svr_name->isEnabled());
  EXPECT_TRUE(form.m_serlist->isEnabled());
  EXPECT_EQ(form.m_serlist->topLevelItemCount(), 4);
  EXPECT_FALSE(form.m_port_set->isEnabled());
  EXPECT_TRUE(form.m_port_view->isEnabled());
  EXPECT_EQ(form.m_serlist->selectionMode(), QAbstractItemView::SingleSelection);

  // Clicking toggles the box. The dialog's Modify state for the tag follows, and the group's edits
  // become enabled.
  form.ModifyBox(kTagName)->click();
  EXPECT_TRUE(form.m_svr_name->isEnabled());
  EXPECT_TRUE(dialog.Modify(kTagName));
  // Ticking Serial swaps the buttons: Settings is enabled, View is disabled, and the list allows
  // several ports to be selected for one edit.
  form.ModifyBox(kTagSerial)->click();
  EXPECT_TRUE(form.m_port_set->isEnabled());
  EXPECT_FALSE(form.m_port_view->isEnabled());
  EXPECT_EQ(form.m_serlist->selectionMode(), QAbstractItemView::ExtendedSelection);
  // A second click unticks the group and disables its edits again.
  form.ModifyBox(kTagName)->click();
  EXPECT_FALSE(form.m_svr_name->isEnabled());

  // "Setup" follows the authentication box.
  form.ModifyBox(kTagMailAccount)->click();
  // The mail group is ticked first, so the authentication box is enabled and its toggles reach the
  // Setup button.
  form.m_authmail->setChecked(false);
  EXPECT_FALSE(form.m_mailpass_set->isEnabled());
  form.m_authmail->setChecked(true);
  EXPECT_TRUE(form.m_mailpass_set->isEnabled());
  EXPECT_EQ(form.m_cfg_tip->text(), "Click the \"Modify\" check box to modify configuration");
  EXPECT_EQ(form.m_ver->text(), "Ver 1.2.a");
  // With this selection the port event page is present; the next test shows it hidden for another
  // selection.
  EXPECT_TRUE(form.m_warn_page->isTabVisible(kPagePortEvent));
}

TEST_F(CfgFormTest, SeveralDevicesDisableTheIpBoxAndKindTwoHidesThePortEventPage) {
  CfgDialog dialog(Services(), record, {0, 2, 2});
  CfgForm form(dialog, boxes);
  form.show();
  // Here the IP Modify box itself is disabled, not just its group, and the information panel shows
  // placeholders instead of one device's model.
  EXPECT_FALSE(form.ModifyBox(kTagIp)->isEnabled());
  EXPECT_EQ(form.m_info->title(), "Multiple selected");
  EXPECT_EQ(form.m_model->text(), "----");
  EXPECT_FALSE(form.m_warn_page->isTabVisible(kPagePortEvent));
}

TEST_F(CfgFormTest, ThePasswordPageKeepsTheUserWhileThePasswordsDiffer) {
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  form.show();
  // The Password page is made current and ticked first, so its edits accept text and leaving the
  // page is what triggers the check.
  form.m_cfg_page->setCurrentIndex(kPagePassword);
  form.ModifyBox(kTagPassword)->click();
  form.m_newpass->setText("one");
  form.m_newpass2->setText("two");
  form.m_cfg_page->setCurrentIndex(kPageBasic);
  // The veto puts the Password page back, and exactly one message is recorded by the boxes
  // fixture.
  EXPECT_EQ(form.m_cfg_page->currentIndex(), kPagePassword);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Confirm password and new password are not match."});
  // Once both entries match, the same page change goes through.
  form.m_newpass2->setText("one");
  form.m_cfg_page->setCurrentIndex(kPageBasic);
  EXPECT_EQ(form.m_cfg_page->currentIndex(), kPageBasic);
}

TEST_F(CfgFormTest, OkStaysOpenOnTheRefusedFieldsPageAndClosesWhenValid) {
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  form.show();
  form.ModifyBox(kTagIpReport)->click();
  // "65536" fits the five-character limit but is one above 65535. OK refuses it, keeps the form
  // open and switches to the page holding the bad field.
  form.m_iploc_port->setText("65536");
  form.m_okbtn->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.m_cfg_page->currentIndex(), kPageIpReport);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Port number is invalid.\nAuto Report To port (0-65535)"});
  // Fixing the port and ticking a second group lets OK accept, with result 1.
  form.m_iploc_port->setText("4100");
  form.ModifyBox(kTagName)->click();
  form.m_svr_name->setText("renamed");
  form.m_okbtn->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), 1);
  // Only the two ticked groups are reported as changed.
  EXPECT_EQ(dialog.ChangedTags(), (std::vector<int>{1, 15}));
  EXPECT_STREQ(dialog.Record().server_name, "renamed");
  // The report port is read back as a little-endian 16-bit value at byte 40 of the ip_location
  // block.
  EXPECT_EQ(core::ReadLe16(dialog.Record().ip_location + 40), 4100);
  // Untouched fields come back as they were.
  EXPECT_EQ(dialog.Record().netmask, record.netmask);
  // The time group was never ticked, so all 16 bytes of device_time must equal the input record.
  EXPECT_EQ(std::memcmp(dialog.Record().device_time, record.device_time, 16), 0);
}

TEST_F(CfgFormTest, TextsLeftAsShownComeBackByteForByte) {
  // A device name that is not UTF-8 and a community longer than its edit.
  std::strcpy(record.server_name, "caf\xE9");
  // 39 characters plus the terminator fill 40 bytes, more than the 31 the community edit accepts.
  const std::string community(39, 'c');
  std::strcpy(reinterpret_cast<char*>(record.snmp + fields::kCommunity), community.c_str());
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  form.show();
  // Both groups are ticked, but only the location is typed. The name and community are left as
  // shown and must not be re-encoded or cut to the edit's length.
  form.ModifyBox(kTagName)->click();
  form.ModifyBox(kTagSnmp)->click();
  form.m_location->setText("lab");
  form.m_okbtn->click();
  ASSERT_EQ(form.result(), 1);
  // The whole buffer is compared, not just up to the terminator, so bytes after the text must also
  // match.
  EXPECT_EQ(std::memcmp(dialog.Record().server_name, record.server_name, sizeof record.server_name), 0);
  EXPECT_EQ(std::memcmp(dialog.Record().snmp + fields::kCommunity, record.snmp + fields::kCommunity, 40), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(dialog.Record().snmp + fields::kLocation), "lab");
}

TEST_F(CfgFormTest, SettingsSpreadsTheSerialDialogOverTheSelectedPorts) {
  CfgDialog dialog(Services(), record, {0, 1, 2});
  CfgForm form(dialog, boxes);
  form.show();
  form.ModifyBox(kTagSerial)->click();
  // Rows 1 and 3 are Ports 2 and 4. The dialog title counts two ports and names the first selected
  // one.
  form.m_serlist->topLevelItem(1)->setSelected(true);
  form.m_serlist->topLevelItem(3)->setSelected(true);
  OnNextModal<PortForm>([](PortForm& port) {
    EXPECT_EQ(port.m_grp->title(), "2 Port(s) Selected. 1st port is Port 2");
    port.m_baud_box->setCurrentIndex(13);  // 19200
    port.m_portname->setText("shared");
    port.m_apply_all->setChecked(true);
    port.m_okbtn->click();
  });
  // The click runs the modal exec. The queued action clicks OK inside it, so by the next line the
  // dialog has closed and its values are applied.
  form.m_port_set->click();
  EXPECT_EQ(dialog.Record().serial[1].baud, 19200u);
  EXPECT_EQ(dialog.Record().serial[3].baud, 19200u);
  // Port 3 was not selected and keeps the record's 9600.
  EXPECT_EQ(dialog.Record().serial[2].baud, 9600u);
  EXPECT_STREQ(dialog.Record().port_name[3], "shared");
  // Column 2 of the list row is rebuilt from the new settings after the dialog closes.
  EXPECT_EQ(form.m_serlist->topLevelItem(3)->text(2), "19200,N,8,1,No flowctrl");
}

TEST_F(CfgFormTest, ViewSettingsOpensTheSubDialogsReadOnly) {
  CfgDialog dialog(Services(), record, {0, 1, 2});
  CfgForm form(dialog, boxes);
  form.show();
  // Serial is left unticked, so View is the enabled button and the selected row is what it shows.
  form.m_serlist->topLevelItem(0)->setSelected(true);
  OnNextModal<PortForm>([](PortForm& port) {
    // Every setting widget is disabled, while OK stays enabled so the read-only dialog can still
    // be closed.
    for (QWidget* w : std::initializer_list<QWidget*>{port.m_baud_box, port.m_parity_box, port.m_databits_box,
                                                      port.m_stopbits_box, port.m_flowctl_box, port.m_fifo_box,
                                                      port.m_interface_box, port.m_portname}) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(port.m_okbtn->isEnabled());
    port.m_okbtn->click();
  });
  form.m_port_view->click();
  form.m_opmode_list->topLevelItem(2)->setSelected(true);
  OnNextModal<OpModeForm>([](OpModeForm& mode) {
    // All edits, combo boxes and check boxes of the mode form are checked, whichever page they are
    // on.
    for (QLineEdit* w : mode.findChildren<QLineEdit*>()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QComboBox* w : mode.findChildren<QComboBox*>()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QCheckBox* w : mode.findChildren<QCheckBox*>()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    mode.m_okbtn->click();
    EXPECT_EQ(mode.result(), 1);
  });
  form.m_opmode_view->click();
  // Comparing the whole record byte for byte shows that viewing both sub-dialogs wrote nothing
  // back.
  EXPECT_EQ(std::memcmp(&dialog.Record(), &record, sizeof record), 0);
}

TEST_F(CfgFormTest, TheModeComboShowsExactlyItsPage) {
  // Setting mode 14 on all four ports makes the form open on the UDP page alone, as the next two
  // checks expect.
  for (int p = 0; p < 4; ++p) record.op_mode[p] = 14;
  OpModeEdit edit(core::ProcessTexts(), record, 0, 1, 0, false);
  OpModeForm form(edit, boxes);
  form.show();
  // Collects the indices of visible tabs, so a check fails both when the wrong page shows and when
  // more than one does.
  auto visible_pages = [&] {
    std::vector<int> pages;
    for (int i = 0; i < form.m_mode_set->count(); ++i) {
      if (form.m_mode_set->isTabVisible(i)) pages.push_back(i);
    }
    return pages;
  };
  EXPECT_EQ(visible_pages(), std::vector<int>{kPageUdp});
  EXPECT_EQ(form.m_mode_set->currentIndex(), kPageUdp);
  form.m_opmode_box->setCurrentIndex(kPageTcpServer);
  // setCurrentIndex does not emit activated, which QComboBox sends only for a user's choice, so
  // the signal is emitted by hand to run the form's page switch.
  emit form.m_opmode_box->activated(kPageTcpServer);
  EXPECT_EQ(visible_pages(), std::vector<int>{kPageTcpServer});
  EXPECT_FALSE(form.m_svr_autoport->isVisible());
  // Only the shown page is read: a wrong client port on the hidden client
  // page is not checked; a wrong timeout on the shown page is.
  form.InputEdit(OpModeInput::kClientPort1, kPageTcpClient)->setText("99999");
  form.InputEdit(OpModeInput::kInactivity, kPageTcpServer)->setText("70000");
  form.m_okbtn->click();
  EXPECT_TRUE(form.isVisible());
  // Only the inactivity message appears. The out-of-range client port on the hidden page produced
  // none.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid settings.\nInactivity Timeout (0-65535)"});
  form.InputEdit(OpModeInput::kInactivity, kPageTcpServer)->setText("700");
  form.m_okbtn->click();
  EXPECT_FALSE(form.isVisible());
  // Result is filled only after an accepted OK; it is dereferenced only after this assertion.
  ASSERT_TRUE(form.Result());
  EXPECT_EQ(form.Result()->mode, 10u);
  EXPECT_EQ(form.Result()->inactivity, 700);
}

TEST_F(CfgFormTest, TheRuleDialogShowsTheRuleAndItsRowFollows) {
  // Only the rule's address bytes are set, so its netmask stays zero and is shown as 0.0.0.0.
  test::SetIp(record.ip_filter[2] + 4, "10.1.0.0");
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  form.show();
  form.ModifyBox(kTagIpFilter)->click();
  // Row 5 is checked before the rule dialog opens, to see that refreshing row 2 does not reset
  // other rows' marks.
  form.m_ipfilter_list->topLevelItem(5)->setCheckState(0, Qt::Checked);
  form.m_ipfilter_list->topLevelItem(2)->setSelected(true);
  OnNextModal<IpFilterForm>([](IpFilterForm& rule) {
    EXPECT_EQ(rule.m_rule->text(), "Rule 3");
    EXPECT_EQ(rule.m_ip->text(), "10.1.0.0");
    EXPECT_EQ(rule.m_netmask->text(), "0.0.0.0");
    rule.m_netmask->setText("255.255.0.0");
    rule.m_okbtn->click();
  });
  form.m_ipfilter_set->click();
  // Column 2 of the edited row shows the new netmask as soon as the dialog closes.
  EXPECT_EQ(form.m_ipfilter_list->topLevelItem(2)->text(2), "255.255.0.0");
  // The check mark set before the rule dialog is still the user's.
  EXPECT_EQ(form.m_ipfilter_list->topLevelItem(5)->checkState(0), Qt::Checked);
  form.m_okbtn->click();
  // After OK, the check mark on row 5 reaches the record as 1.
  EXPECT_EQ(fields::Number(dialog.Record().ip_filter[5], 4), 1u);
}

// Fault: the dialog had a fixed 840x602 size, so on an 800x600 screen OK,
// Cancel and the Digital IO tab could not be reached. (The offscreen screen
// is 800x600.)
TEST_F(CfgFormTest, OnAnEightHundredBySixHundredScreenOkCancelAndEveryTabAreReachable) {
  // Screen fitting is installed on the application before the form is built, so it applies to this
  // form.
  uikit::InstallScreenFit(*qApp);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The checks below only mean something on a screen no wider than 800 pixels.
  ASSERT_LE(screen.width(), 800);
  CfgDialog dialog(Services(), record, {0, 1, 1});
  CfgForm form(dialog, boxes);
  // A minimum size hint larger than the screen would keep part of the dialog off screen whatever
  // its position.
  EXPECT_LE(form.minimumSizeHint().width(), screen.width());
  EXPECT_LE(form.minimumSizeHint().height(), screen.height());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The short wait lets queued events run before the frame geometry is read.
  QTest::qWait(20);
  EXPECT_TRUE(screen.contains(form.frameGeometry()));
  for (QPushButton* button : {form.m_okbtn, form.m_cancelbtn}) {
    // The button's own rectangle is mapped to global coordinates to compare it with the screen's
    // available area.
    const QRect on_screen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(screen.contains(on_screen)) << button->objectName().toStdString();
    EXPECT_TRUE(button->isVisible());
  }
  // Every tab can be chosen and is then shown whole on the tab bar.
  auto* bar = form.m_cfg_page->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < form.m_cfg_page->count(); ++i) {
    form.m_cfg_page->setCurrentIndex(i);
    QTest::qWait(1);
    const QRect tab = bar->tabRect(i);
    // A tab lying partly outside the bar is still reachable if the bar shows scroll buttons.
    EXPECT_TRUE(bar->rect().contains(tab) || bar->usesScrollButtons()) << i;
    EXPECT_TRUE(form.m_cfg_page->currentWidget()->isVisible()) << i;
  }
  form.m_cfg_page->setCurrentIndex(8);  // Digital IO
  // On the last page, the Setup button for digital IO must actually be shown.
  EXPECT_TRUE(form.m_dio_set->isVisible());
  form.close();
}

// Fault: the dialog showed dates as "2024-01-01" while the status bar and
// the logs write the locale's short date.
TEST_F(CfgFormTest, TheDateFieldFollowsTheLocalesShortDate) {
  // The default locale is saved here and restored at the end, so later tests do not inherit the
  // last case's locale.
  const QLocale before;
  struct Case {
    const char* locale;
    const char* shown;  // 31 December 2005
  } cases[] = {{"C", "31 Dec 2005"}, {"en_US", "12/31/2005"}, {"de_DE", "31.12.2005"}};
  for (const Case& c : cases) {
    QLocale::setDefault(QLocale(c.locale));
    CfgDialog dialog(Services(), record, {0, 1, 1});
    CfgForm form(dialog, boxes);
    form.show();
    EXPECT_EQ(form.m_dsdate->text().toStdString(), c.shown) << c.locale;
    // The same order and separators as the status bar's short date.
    const QString short_date = QLocale().toString(QDate(2005, 12, 31), QLocale::ShortFormat);
    // Cutting the last two characters drops a two-digit year. A short format such as "12/31/05"
    // leaves "12/31/", which must begin the shown four-digit-year text.
    EXPECT_TRUE(QString(c.shown).startsWith(short_date.left(short_date.size() - 2))) << c.locale;
    form.close();
  }
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace lv::ui
