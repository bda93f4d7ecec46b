// The configuration dialog's logic without a display: what it shows, the
// Modify boxes, OK's checks in their order and its transfer, the spreads
// over a synthetic four-port record, the time zone shift, the mail account
// fetch and the import review.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/cfg_dialog.h"
#include "tests/ui/cfg_test_support.h"

namespace lv::ui {
namespace {

using test::FourPortRecord;

// Drives the configuration dialog presenter against a four-port settings record and checks three
// things after each step: the fields it shows, the message boxes it raises and the bytes it leaves
// in its own record. Each test builds a CfgDialog through the fixture and may tick Modify boxes.
// It then calls Show, edits the returned fields and passes them to Ok or to a per-port edit
// followed by its Apply call. The fixture's boxes, jobs, failures and counters record what the
// dialog showed and ran, so tests clear them before the call they judge. SameBytes compares two
// records byte for byte, proving that a refused Ok or a read-only edit changed nothing at all.
bool SameBytes(const core::DeviceSettings& a, const core::DeviceSettings& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Joins the gtest fixture with the support fixture that supplies Services(), the box recorder, the
// job queue and the device list. record is rebuilt for every test, so a test may alter it before
// Make and still compare the dialog's result against it.
class CfgDialogTest : public ::testing::Test, public test::CfgServicesFixture {
 protected:
  // The third argument is {0, selected, kind}; the defaults give one selected device of kind 4. A
  // selected count above one switches the dialog to its several-devices behaviour, and kinds 2 and
  // 4 hide the port event page.
  CfgDialog Make(int selected = 1, int kind = 4) {
    return CfgDialog(Services(), record, {0, selected, kind});
  }
  // The dialog's changes are read only through d.Record(); this member stays as the test set it
  // and serves as the baseline for SameBytes.
  core::DeviceSettings record = FourPortRecord();
};

// --- show ----------------------------------------------------------------

TEST_F(CfgDialogTest, ShowsTheRecordAndTheInformationGroup) {
  CfgDialog d = Make();
  const CfgFields f = d.Show();
  EXPECT_EQ(f.server_name, "lab-bench");
  // The zone list item is one below the stored index: the transfer test stores item 23 as tz_index
  // 24, and item 22 is the GMT entry.
  EXPECT_EQ(f.zone_item, 22);
  // The last member is the milliseconds, read from the record's device time as the transfer test
  // writes it back at offset 14.
  EXPECT_EQ(f.date_time, (DeviceDateTime{2005, 12, 31, 23, 30, 15, 250}));
  EXPECT_TRUE(f.web);
  EXPECT_FALSE(f.telnet);
  EXPECT_EQ(f.ip, "192.168.1.10");
  EXPECT_EQ(f.dns2, "");  // 0 shows empty
  EXPECT_EQ(f.ip_config_item, 0);
  EXPECT_TRUE(f.enable_snmp);
  EXPECT_EQ(f.community, "public");
  EXPECT_EQ(f.report_port, "4002");
  EXPECT_EQ(f.new_password, "");  // only the import review shows the password
  const CfgInfo info = d.Info();
  EXPECT_FALSE(info.multiple);
  EXPECT_EQ(info.model, "LV-7210S");
  // Every line of the information group comes from the one selected device; with several selected
  // they turn to dashes.
  EXPECT_EQ(info.mac, "00:60:E9:00:00:07");
  EXPECT_EQ(info.serial_number, "12345");
  EXPECT_EQ(info.version, "Ver 1.2.a");
  EXPECT_EQ(d.TipText(), "Click the \"Modify\" check box to modify configuration");
  EXPECT_EQ(d.SerialRows().size(), 4u);
  // Each port row holds the port number counted from one, the alias and a summary of baud, parity,
  // data bits, stop bits and flow control.
  EXPECT_EQ(d.SerialRows()[1].cells, (std::vector<std::string>{"2", "port-2", "9600,N,8,1,No flowctrl"}));
  EXPECT_EQ(d.OpModeRows()[3].cells, (std::vector<std::string>{"4", "port-4", "TCP Server Mode"}));
}

TEST_F(CfgDialogTest, FirmwareVersionHasTwoOrThreeParts) {
  // Each of the three top bytes prints as hex without leading zeros: 01, 02 and 0A give "1.2.a". A
  // zero third byte drops the third part, so 0a, 0b, 00 give "a.b". The lowest byte appears in
  // neither case.
  EXPECT_EQ(FirmwareVersionText(0x01020A00), "Ver 1.2.a");
  EXPECT_EQ(FirmwareVersionText(0x0a0b00ff), "Ver a.b");
}

TEST_F(CfgDialogTest, SeveralDevicesShowMultipleSelectedAndDashes) {
  // Two selected devices are enough for the multiple caption.
  const CfgInfo info = Make(2).Info();
  EXPECT_TRUE(info.multiple);
  EXPECT_EQ(info.caption, "Multiple selected");
  EXPECT_EQ(info.model, "----");
  EXPECT_EQ(info.mac, "----");
  EXPECT_EQ(info.serial_number, "----");
  EXPECT_EQ(info.version, "----");
}

TEST_F(CfgDialogTest, PortEventPageIsHiddenForKindsTwoAndFour) {
  // Only kind 1 of the three kinds tried keeps the port event page.
  EXPECT_TRUE(Make(1, 1).PortEventPageVisible());
  EXPECT_FALSE(Make(1, 2).PortEventPageVisible());
  EXPECT_FALSE(Make(1, 4).PortEventPageVisible());
}

TEST_F(CfgDialogTest, PortAlertCellsForEveryBitCombination) {
  // Port k's DSR column reads bit value 2, the DCD column bit value 1.
  const std::uint8_t words[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
  for (int p = 0; p < 4; ++p) {
    record.port_alert[p][1] = words[p][0];
    record.port_alert[p][2] = words[p][1];
  }
  record.port_alert[3][1] |= 1;  // DCD mail
  // Worked through the columns: port 3's words are 3 and 2. Its DSR cell tests value 2 in both
  // words and shows "Mail,Trap"; its DCD cell tests value 1 and finds it only in the mail word, so
  // it shows "Mail,". The mail text keeps its comma whether or not a trap follows.
  const std::vector<CfgRow> rows = Make().PortAlertRows();
  EXPECT_EQ(rows[0].cells[2], "");
  EXPECT_EQ(rows[1].cells[2], "Mail,");
  EXPECT_EQ(rows[2].cells[2], "Trap");
  EXPECT_EQ(rows[3].cells[2], "Mail,Trap");
  EXPECT_EQ(rows[3].cells[3], "Mail,");
}

TEST_F(CfgDialogTest, IpFilterAndDioRows) {
  // A rule's active word sits at offset 0, its address at 4 and its netmask at 8, as these writes
  // and the rows read back show.
  test::SetLe32(record.ip_filter[0], 1);
  test::SetIp(record.ip_filter[0] + 4, "10.0.0.0");
  test::SetIp(record.ip_filter[0] + 8, "255.0.0.0");
  test::SetIp(record.ip_filter[1] + 4, "10.1.0.0");  // netmask 0: every address
  record.dio_mode[1] = 1;
  record.dio_state[1] = 1;
  CfgDialog d = Make();
  const std::vector<CfgRow> rules = d.IpFilterRows();
  // All sixteen rule rows are listed whether or not a rule holds anything.
  ASSERT_EQ(rules.size(), 16u);
  EXPECT_EQ(rules[0].cells, (std::vector<std::string>{"1", "10.0.0.0", "255.0.0.0"}));
  EXPECT_TRUE(rules[0].checked);
  EXPECT_EQ(rules[1].cells[2], "");  // 0: every address
  // Rule 1's active word was never set, so its box stays clear though it has an address.
  EXPECT_FALSE(rules[1].checked);
  EXPECT_EQ(rules[15].cells[0], "16");
  const std::vector<CfgRow> dio = d.DioRows();
  ASSERT_EQ(dio.size(), 4u);
  // Mode 0 and state 0 read as Input and Low.
  EXPECT_EQ(dio[0].cells, (std::vector<std::string>{"0", "Input", "Low"}));
  EXPECT_EQ(dio[1].cells, (std::vector<std::string>{"1", "Output", "High"}));
  EXPECT_EQ(dio[2].cells, (std::vector<std::string>{"2", "", ""}));  // the device has two channels
}

// --- Modify boxes ----------------------------------------------------------

TEST_F(CfgDialogTest, GroupsStartUntickedAndThePortListsStayBrowsable) {
  CfgDialog d = Make();
  // No group starts ticked, so a plain OK writes nothing back.
  for (int tag = 1; tag <= kTagCount; ++tag) EXPECT_FALSE(d.Modify(tag)) << tag;
  EXPECT_FALSE(d.GroupBoxEnabled(kTagName));
  // The serial and operation mode groups stay enabled while unticked, so their port lists can
  // still be browsed through View.
  EXPECT_TRUE(d.GroupBoxEnabled(kTagSerial));
  EXPECT_TRUE(d.GroupBoxEnabled(kTagOpMode));
  EXPECT_FALSE(d.SettingsButtonEnabled(kTagSerial));
  EXPECT_TRUE(d.ViewButtonEnabled(kTagSerial));
  EXPECT_FALSE(d.PortListMultiSelect(kTagSerial));
  // Ticking the serial box swaps View for Settings and lets the list select several ports at once,
  // for a spread.
  d.SetModify(kTagSerial, true);
  EXPECT_TRUE(d.SettingsButtonEnabled(kTagSerial));
  EXPECT_FALSE(d.ViewButtonEnabled(kTagSerial));
  EXPECT_TRUE(d.PortListMultiSelect(kTagSerial));
}

TEST_F(CfgDialogTest, WithSeveralDevicesTheIpGroupCannotBeTicked) {
  // With three devices the address group may not be ticked, because one address cannot go to
  // several devices.
  CfgDialog d = Make(3);
  EXPECT_FALSE(d.ModifyBoxEnabled(kTagIp));
  d.SetModify(kTagIp, true);
  EXPECT_FALSE(d.Modify(kTagIp));
  // Of the tags 4 and 5, only 5 survives; the dropped 4 is the one kTagIp checks, since
  // Modify(kTagIp) stays false.
  d.SetModifyTags({4, 5});
  EXPECT_FALSE(d.Modify(kTagIp));
  EXPECT_TRUE(d.Modify(kTagNetwork));
  // An unchanged Show passes Ok here, and ChangedTags then lists only the network tag.
  const CfgOk ok = d.Ok(d.Show());
  EXPECT_TRUE(ok.accepted);
  EXPECT_EQ(d.ChangedTags(), (std::vector<int>{5}));
  EXPECT_TRUE(Make(1).ModifyBoxEnabled(kTagIp));
}

// --- OK: checks in their order, nothing written by a refusal --------------

TEST_F(CfgDialogTest, OkRefusesInvalidAddressesWhetherTheIpGroupIsTickedOrNot) {
  struct Case {
    const char* ip;
    bool accepted;
    std::uint32_t stored;
  };
  // Zero, empty and malformed texts are refused, along with the two host addresses of the record's
  // subnet that end in 0 and 255. The stored form is the network byte order that inet_addr gives.
  const Case cases[] = {
      {"192.168.1.0", false, 0},  {"192.168.1.255", false, 0}, {"0.0.0.0", false, 0},
      {"", false, 0},             {"abc", false, 0},           {"10.1", false, 0},
      {"192.168.1.1.1", false, 0}, {"10.0.0.5", true, inet_addr("10.0.0.5")},
      // Leading zeros are decimal, not octal.
      {"192.168.001.010", true, inet_addr("192.168.1.10")},
  };
  // The address is checked even with the IP group unticked, so an invalid address shown from the
  // record also blocks OK.
  for (bool ticked : {false, true}) {
    for (const Case& c : cases) {
      CfgDialog d = Make();
      d.SetModify(kTagIp, ticked);
      CfgFields f = d.Show();
      // The changed name proves that a refusal writes no field at all, not even one that was
      // checked earlier.
      f.server_name = "changed";
      f.ip = c.ip;
      boxes.shown.clear();
      const CfgOk ok = d.Ok(f);
      EXPECT_EQ(ok.accepted, c.accepted) << c.ip;
      if (c.accepted) {
        // An accepted address goes both into the reach address and into the device address.
        EXPECT_EQ(d.Record().info.reach_ip, c.stored) << c.ip;
        EXPECT_EQ(d.Record().info.dev_ip, c.stored) << c.ip;
        EXPECT_TRUE(boxes.shown.empty());
      } else {
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nIP Address"}) << c.ip;
        // A refusal names the page and the control to focus, so the view can switch there.
        EXPECT_EQ(ok.page, kPageNetwork);
        EXPECT_EQ(ok.focus, CfgFocus::kIp);
        EXPECT_TRUE(SameBytes(d.Record(), record)) << c.ip;  // the name is not written either
      }
    }
  }
}

TEST_F(CfgDialogTest, ReportPortAndPeriodAreCheckedOnlyWhenTheirGroupIsTicked) {
  struct Case {
    const char* port;
    const char* period;
    int message;  // 0: accepted
    std::uint16_t stored_port, stored_period;
  };
  // Port 0 to 65535 and period 0 to 99 are the ranges; 65536, -1 and 100 fall outside them.
  const Case cases[] = {
      {"65535", "99", 0, 65535, 99}, {"0", "0", 0, 0, 0},
      {"abc", "5", 0, 0, 5},  // a text that is no number counts as 0
      {"65536", "5", 228, 0, 0},     {"-1", "5", 228, 0, 0},
      {"4002", "-1", 229, 0, 0},     {"4002", "100", 229, 0, 0},
  };
  for (const Case& c : cases) {
    for (bool ticked : {false, true}) {
      CfgDialog d = Make();
      d.SetModify(kTagIpReport, ticked);
      CfgFields f = d.Show();
      f.report_port = c.port;
      f.report_period = c.period;
      boxes.shown.clear();
      const CfgOk ok = d.Ok(f);
      const std::uint8_t* loc = d.Record().ip_location;
      // Unticked, the group's texts are never parsed, so even out-of-range texts pass and the
      // record keeps 4002 and 10.
      if (!ticked) {
        EXPECT_TRUE(ok.accepted) << c.port << " " << c.period;
        // The report port and period are little-endian 16-bit values at offsets 40 and 42 of
        // ip_location.
        EXPECT_EQ(core::ReadLe16(loc + 40), 4002);  // not read at all
        EXPECT_EQ(core::ReadLe16(loc + 42), 10);
      } else if (c.message == 0) {
        EXPECT_TRUE(ok.accepted) << c.port;
        EXPECT_EQ(core::ReadLe16(loc + 40), c.stored_port);
        EXPECT_EQ(core::ReadLe16(loc + 42), c.stored_period);
      } else {
        EXPECT_FALSE(ok.accepted) << c.port << " " << c.period;
        // The program's text, then the field and the range it takes.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{core::ProcessTexts().GetErrorMessageText(c.message) +
                                                          (c.message == 228 ? "\nAuto Report To port (0-65535)"
                                                                            : "\nAuto Report Period (0-99)")});
        EXPECT_EQ(ok.page, kPageIpReport);
        // The port is checked before the period, so "4002" with "-1" reports the period and
        // "65536" reports the port.
        EXPECT_EQ(ok.focus, c.message == 228 ? CfgFocus::kReportPort : CfgFocus::kReportPeriod);
        EXPECT_TRUE(SameBytes(d.Record(), record));
      }
    }
  }
}

// Ok checks in a fixed order: password match first, then the several-devices warning, then the
// address. An empty address therefore goes unreported until the two steps before it pass.
TEST_F(CfgDialogTest, PasswordsThenSeveralDevicesThenTheAddress) {
  CfgDialog d = Make(2);
  CfgFields f = d.Show();
  f.ip = "";
  f.new_password = "a";
  f.confirm_password = "b";
  CfgOk ok = d.Ok(f);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Confirm password and new password are not match."});
  EXPECT_EQ(ok.page, kPagePassword);
  f.confirm_password = "a";
  boxes.shown.clear();
  // Declining the warning refuses OK with page -1, so the view stays where it is and no error box
  // follows.
  boxes.agree = false;
  ok = d.Ok(f);
  EXPECT_FALSE(ok.accepted);
  EXPECT_EQ(ok.page, -1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kWarning);
  EXPECT_EQ(boxes.shown[0].text, core::ProcessTexts().GetMiscMessageText(112));
  // Once the user agrees, the address check is reached and refuses the empty text.
  boxes.agree = true;
  boxes.shown.clear();
  ok = d.Ok(f);
  EXPECT_EQ(boxes.Texts().back(), "Invalid IP Address.\nIP Address");
  EXPECT_TRUE(SameBytes(d.Record(), record));
}

// Netmask, gateway and the DNS servers may stay empty (none), but a text
// that is not an address is refused naming its field, on the Network page
// with the focus on it, and nothing is written: before, "300.1.2.3" went to
// the device as 255.255.255.255 and the write was "applied ok".
TEST_F(CfgDialogTest, AnAddressFieldThatIsNoAddressIsRefusedNamingTheField) {
  const struct Case {
    // A pointer to a CfgFields member lets one table edit a different address field in each case.
    std::string CfgFields::*field;
    const char* text;
    const char* label;  // "": accepted
    CfgFocus focus;
  } cases[] = {
      {&CfgFields::gateway, "300.1.2.3", "Gateway", CfgFocus::kGateway},
      {&CfgFields::gateway, "10.1", "Gateway", CfgFocus::kGateway},
      {&CfgFields::netmask, "255.255.255.256", "Netmask", CfgFocus::kNetmask},
      {&CfgFields::dns1, "dns.example", "DNS Server 1", CfgFocus::kDns1},
      {&CfgFields::dns2, "1.2.3.4 ", "DNS Server 2", CfgFocus::kDns2},
      {&CfgFields::gateway, "", "", CfgFocus::kNone},
      {&CfgFields::gateway, "10.0.0.254", "", CfgFocus::kNone},
      {&CfgFields::dns2, "0.0.0.0", "", CfgFocus::kNone},
  };
  // These fields are checked whether or not the network group is ticked, like the IP address.
  for (bool ticked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (ticked ? " ticked" : ""));
      CfgDialog d = Make();
      d.SetModify(kTagNetwork, ticked);
      CfgFields f = d.Show();
      f.*c.field = c.text;
      boxes.shown.clear();
      const CfgOk ok = d.Ok(f);
      EXPECT_EQ(ok.accepted, *c.label == 0);
      if (*c.label == 0) continue;
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{std::string("Invalid IP Address.\n") + c.label});
      EXPECT_EQ(ok.page, kPageNetwork);
      EXPECT_EQ(ok.focus, c.focus);
      EXPECT_TRUE(SameBytes(d.Record(), record));
    }
  }
}

// Ok rebuilds ChangedTags from the boxes before it checks anything, so even a refused OK leaves
// {1, 5}.
TEST_F(CfgDialogTest, TagsAreRebuiltFromTheTickedBoxesAtEveryOk) {
  CfgDialog d = Make();
  d.SetModify(kTagNetwork, true);
  d.SetModify(kTagName, true);
  CfgFields f = d.Show();
  f.ip = "192.168.1.0";
  EXPECT_FALSE(d.Ok(f).accepted);
  EXPECT_EQ(d.ChangedTags(), (std::vector<int>{1, 5}));
  // Unticking the network group drops tag 5 at the next OK.
  d.SetModify(kTagNetwork, false);
  f.ip = "192.168.1.20";
  EXPECT_TRUE(d.Ok(f).accepted);
  EXPECT_EQ(d.ChangedTags(), (std::vector<int>{1}));
}

TEST_F(CfgDialogTest, TransferWritesEveryControl) {
  CfgDialog d = Make();
  d.SetModify(kTagIpReport, true);
  CfgFields f = d.Show();
  f.server_name = "renamed";
  // Item 23 stores index 24 with an offset of 3600 seconds, one hour east of GMT.
  f.zone_item = 23;
  f.date_time = {2005, 1, 2, 3, 4, 5, 6};
  f.web = false;
  f.telnet = true;
  f.netmask = "";  // an emptied field is stored as 255.255.255.255
  f.gateway = "10.0.0.1";
  f.ip_config_item = 1;
  f.enable_snmp = false;
  f.contact = "ops";
  f.mail_auth = true;
  f.to_address[3] = "ops@example";
  f.ip_filter_enable = true;
  f.rule_active[2] = true;
  f.mail_alert = {true, false, true, false, true};
  f.trap_alert = {false, true, false};
  f.report_port = "4100";
  f.report_period = "20";
  f.new_password = f.confirm_password = "next";
  ASSERT_TRUE(d.Ok(f).accepted);
  const core::DeviceSettings& r = d.Record();
  EXPECT_STREQ(r.server_name, "renamed");
  EXPECT_EQ(r.tz_index, 24u);
  EXPECT_EQ(r.tz_offset_s, 3600);
  // A date in 2005 is stored with year 105 and January as month 0.
  EXPECT_EQ(core::ReadLe16(r.device_time + 0), 105);
  EXPECT_EQ(core::ReadLe16(r.device_time + 2), 0);
  EXPECT_EQ(core::ReadLe16(r.device_time + 4), 0);  // 2005-01-02 was a Sunday
  EXPECT_EQ(core::ReadLe16(r.device_time + 6), 2);
  EXPECT_EQ(core::ReadLe16(r.device_time + 14), 6);
  // With web off and telnet on, the console word stores 2.
  EXPECT_EQ(r.console, 2u);
  EXPECT_EQ(r.netmask, 0xFFFFFFFFu);
  EXPECT_EQ(r.gateway, inet_addr("10.0.0.1"));
  EXPECT_EQ(r.dns2, 0u);  // left empty as shown: kept
  EXPECT_EQ(r.ip_config, 1u);
  // SNMP switched off stores 4 in the first four bytes of the snmp block.
  EXPECT_EQ(fields::Number(r.snmp, 4), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.snmp + fields::kContact), "ops");
  EXPECT_EQ(fields::Number(r.mail_alert + fields::kMailAuth, 4), 1u);
  // The mail recipients are 64-byte strings starting at offset 108 of the mail block, so recipient
  // 3 starts at 108 + 192.
  EXPECT_STREQ(reinterpret_cast<const char*>(r.mail_alert + 108 + 3 * 64), "ops@example");
  EXPECT_EQ(r.ip_filter_switch, 1u);
  // The checked box of rule 2 sets the rule's active word to 1.
  EXPECT_EQ(fields::Number(r.ip_filter[2], 4), 1u);
  EXPECT_EQ(fields::Number(r.alert, 2), 0u);
  // Each mail alert box is one bit in list order: true at items 0, 2 and 4 gives 1 + 4 + 16 =
  // 0x15. The second trap box alone gives 0x2.
  EXPECT_EQ(fields::Number(r.alert + 2, 2), 0x15u);
  EXPECT_EQ(fields::Number(r.alert + 4, 2), 0x2u);
  EXPECT_EQ(core::ReadLe16(r.ip_location + 40), 4100);
  EXPECT_EQ(core::ReadLe16(r.ip_location + 42), 20);
  EXPECT_STREQ(r.password, "next");
}

TEST_F(CfgDialogTest, ValuesOutsideTheListsShowNoSelectionAndAreKept) {
  record.tz_index = 0;
  record.tz_offset_s = 7200;
  record.ip_config = 9;
  // Index 0 and index 64 both fall outside the zone list, and an ip_config of 9 falls outside its
  // list.
  for (std::uint32_t zone : {0u, 64u}) {
    record.tz_index = zone;
    CfgDialog d = Make();
    const CfgFields f = d.Show();
    // A value outside the list shows item -1, and Ok then writes nothing for it, keeping the
    // stored index, offset and mode.
    EXPECT_EQ(f.zone_item, -1);
    EXPECT_EQ(f.ip_config_item, -1);
    ASSERT_TRUE(d.Ok(f).accepted);
    EXPECT_EQ(d.Record().tz_index, zone);
    EXPECT_EQ(d.Record().tz_offset_s, 7200);
    EXPECT_EQ(d.Record().ip_config, 9u);
  }
}

// --- time zone and page guard --------------------------------------------

TEST_F(CfgDialogTest, ZoneChangeFromGmtToGmtPlusOneMovesTheTimeOverMidnight) {
  CfgDialog d = Make();
  const CfgFields f = d.Show();
  // The shift is the new zone's offset minus the stored one: GMT to GMT+01:00 adds one hour. That
  // carries 23:30 on the last day of 2005 over to 00:30 on the first day of 2006.
  const DeviceDateTime moved = d.ZoneChanged(23, f.date_time);
  EXPECT_EQ(moved, (DeviceDateTime{2006, 1, 1, 0, 30, 15, 250}));
  // ZoneChanged stores the new zone and the moved time in the record at once, so the next shift
  // starts from GMT+01:00.
  EXPECT_EQ(d.Record().tz_index, 24u);
  EXPECT_EQ(core::ReadLe16(d.Record().device_time + 0), 106);
  EXPECT_EQ(core::ReadLe16(d.Record().device_time + 2), 0);
  EXPECT_EQ(core::ReadLe16(d.Record().device_time + 4), 0);  // a Sunday
  // Offset 8 of the device time holds the hour.
  EXPECT_EQ(core::ReadLe16(d.Record().device_time + 8), 0);
  // Back to GMT-05:00: six hours back from the zone now stored.
  EXPECT_EQ(d.ZoneChanged(11, moved), (DeviceDateTime{2005, 12, 31, 18, 30, 15, 250}));
}

TEST_F(CfgDialogTest, ZoneShiftFromAnUnknownZoneUsesTheStoredOffset) {
  // Index 0 matches no list entry, so the shift starts from the stored offset of -3600 seconds.
  // Moving to GMT then adds one hour, the same result as from GMT to GMT+01:00.
  record.tz_index = 0;
  record.tz_offset_s = -3600;
  CfgDialog d = Make();
  EXPECT_EQ(d.ZoneChanged(22, d.Show().date_time), (DeviceDateTime{2006, 1, 1, 0, 30, 15, 250}));
}

TEST_F(CfgDialogTest, LeavingThePasswordPageNeedsMatchingPasswords) {
  CfgDialog d = Make();
  // A mismatch keeps the password page open and shows the same text that OK shows.
  EXPECT_FALSE(d.MayLeavePage(kPagePassword, "a", "b"));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Confirm password and new password are not match."});
  EXPECT_TRUE(d.MayLeavePage(kPagePassword, "a", "a"));
  // Only the password page compares the two texts.
  EXPECT_TRUE(d.MayLeavePage(kPageBasic, "a", "b"));
}

// --- spreads over the four ports -------------------------------------------

OpModeFields Page(OpModeEdit& e, int page) {
  OpModeFields f = e.Show();
  // Mode item and page are set to the same number, so these tests use the page constants as the
  // operation mode list items.
  f.mode_item = f.page = page;
  return f;
}

TEST_F(CfgDialogTest, TcpServerOnPortsTwoToFourGetsConsecutiveNumbers) {
  CfgDialog d = Make();
  d.SetModify(kTagOpMode, true);
  // The edit opens on the lowest selected port, whatever the order of the selection.
  std::optional<OpModeEdit> edit = d.OpModeEditFor({3, 1, 2});
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Port(), 1);
  OpModeFields f = Page(*edit, kPageTcpServer);
  f.server_local_port = "4001";
  f.server_command_port = "966";
  f.tcp_alive = "9";
  const OpModeOk ok = edit->Ok(f, boxes);
  // A ticked edit closes and hands back an entry, which ApplyOpMode then spreads.
  ASSERT_TRUE(ok.closes && ok.entry);
  ASSERT_TRUE(d.ApplyOpMode({1, 2, 3}, *ok.entry));
  const core::DeviceSettings& r = d.Record();
  // Each port adds its distance from the first selected port to both numbers. Port 1 keeps 4001
  // and 966, port 3 gets 4003 and 968, and the alive time is copied unchanged.
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(core::ReadLe16(r.tcp_server_mode[p] + 2), 4000 + p) << p;
    EXPECT_EQ(core::ReadLe16(r.tcp_server_mode[p] + 0), 965 + p) << p;
    EXPECT_EQ(r.tcp_alive_time[p], 9) << p;
  }
  // Port 0 was not in the spread and keeps the record's 4001 and 7.
  EXPECT_EQ(core::ReadLe16(r.tcp_server_mode[0] + 2), 4001);  // not selected
  EXPECT_EQ(r.tcp_alive_time[0], 7);
}

TEST_F(CfgDialogTest, ASelectionWithAGapCountsFromTheFirstPort) {
  CfgDialog d = Make();
  d.SetModify(kTagOpMode, true);
  // With ports 0 and 2 selected, the distance counts port numbers, not places in the selection, so
  // port 2 gets 6000 + 2.
  std::optional<OpModeEdit> edit = d.OpModeEditFor({0, 2});
  OpModeFields f = Page(*edit, kPageUdp);
  f.udp_local_port = "6000";
  f.udp_begin[0] = "10.0.0.1";
  f.udp_end[0] = "10.0.0.9";
  f.udp_port[0] = "7000";
  const OpModeOk ok = edit->Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  ASSERT_TRUE(d.ApplyOpMode({0, 2}, *ok.entry));
  const core::DeviceSettings& r = d.Record();
  EXPECT_EQ(r.op_mode[0], 14u);
  EXPECT_EQ(r.op_mode[2], 14u);
  // Port 1 lies in the gap and keeps its mode.
  EXPECT_EQ(r.op_mode[1], 10u);
  EXPECT_EQ(core::ReadLe16(r.udp_mode[0] + 48), 6000);
  EXPECT_EQ(core::ReadLe16(r.udp_mode[2] + 48), 6002);
  // The first 48 bytes hold the destination ranges and are copied unchanged. Only the local port
  // at offset 48 is numbered per port.
  EXPECT_EQ(std::memcmp(r.udp_mode[0], r.udp_mode[2], 48), 0);
  std::uint32_t begin = 0;
  std::memcpy(&begin, r.udp_mode[2], 4);
  EXPECT_EQ(begin, inet_addr("10.0.0.1"));
  EXPECT_EQ(core::ReadLe16(r.udp_mode[2] + 8), 7000);
}

TEST_F(CfgDialogTest, PortNumbersPastTheTopAreRefusedAndNoPortChanges) {
  CfgDialog d = Make();
  d.SetModify(kTagOpMode, true);
  for (int page : {kPageTcpServer, kPageUdp}) {
    std::optional<OpModeEdit> edit = d.OpModeEditFor({1, 2, 3});
    OpModeFields f = Page(*edit, page);
    // Three ports from 65534 would need 65536, so the highest start the edit allows is 65535 minus
    // two.
    f.server_local_port = f.udp_local_port = "65534";  // 65534 + 2 > 65535
    boxes.shown.clear();
    const OpModeOk ok = edit->Ok(f, boxes);
    EXPECT_FALSE(ok.closes);
    EXPECT_EQ(ok.focus, page == kPageUdp ? OpModeInput::kUdpLocalPort : OpModeInput::kServerLocalPort);
    // The field and the range that three ports set together leave it.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{page == kPageUdp
                                                          ? "Port number is invalid.\nLocal Listen Port (0-65533)"
                                                          : "Port number is invalid.\nLocal TCP Port (0-65533)"});
    f.server_local_port = f.udp_local_port = "65533";
    // 65533 fits, because the third port gets 65535.
    EXPECT_TRUE(edit->Ok(f, boxes).closes);
  }
  // The spread refuses on its own as well.
  OpModeEntry entry = ReadOpModeEntry(record, 1);
  test::SetLe16(entry.tcp_server + 0, 65535);
  boxes.shown.clear();
  EXPECT_FALSE(d.ApplyOpMode({1, 2}, entry));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Port number is invalid."});
  EXPECT_TRUE(SameBytes(d.Record(), record));
}

TEST_F(CfgDialogTest, SerialSpreadCopiesTheAliasOnlyWhenAskedAndTheInterfaceByKind) {
  for (int kind : {2, 4}) {
    for (bool apply_all : {false, true}) {
      CfgDialog d = Make(1, kind);
      d.SetModify(kTagSerial, true);
      // Both lines below depend on the device kind and on the apply_all flag, so each of the four
      // combinations gets a fresh dialog.
      std::optional<PortSettingsEdit> edit = d.SerialEdit({1, 2, 3});
      ASSERT_TRUE(edit);
      PortSerialFields f = edit->Show();
      f.alias = "line";
      f.baud = 16;  // 115200
      f.interface_item = 2;  // RS-485, 4 wire
      const std::optional<PortSerialEntry> entry = edit->Ok(f);
      ASSERT_TRUE(entry);
      d.ApplySerial({1, 2, 3}, *entry, apply_all);
      const core::DeviceSettings& r = d.Record();
      EXPECT_STREQ(r.port_name[1], "line");
      // Interface item 2 is stored as type 3 on the edited port.
      EXPECT_EQ(r.interface_type[1], 3);
      for (int p = 2; p <= 3; ++p) {
        EXPECT_EQ(r.serial[p].baud, 115200u);
        // Every port of the spread also gets 115200 baud and a FIFO value of 1.
        EXPECT_EQ(r.fifo[p], 1);
        EXPECT_STREQ(r.port_name[p], apply_all ? "line" : (p == 2 ? "port-3" : "port-4"));
        // Kind 4 stores type 1 on the other ports in place of the edited type; kind 2 copies type
        // 3.
        EXPECT_EQ(r.interface_type[p], kind == 4 ? 1 : 3) << kind;
      }
      // Port 0 lies outside the selection and keeps its 9600 baud.
      EXPECT_EQ(r.serial[0].baud, 9600u);
    }
  }
}

TEST_F(CfgDialogTest, PortAlertSpreadsTheFirstPortsWord) {
  record.port_alert[0][0] = 3;
  CfgDialog d = Make(1, 1);
  // With the group unticked, the alert edit does not open.
  EXPECT_FALSE(d.PortAlertShow({0}));  // group unticked
  d.SetModify(kTagPortAlert, true);
  std::optional<PortAlertFields> f = d.PortAlertShow({2, 0});
  ASSERT_TRUE(f);
  // The caption counts the selected ports and names the lowest one, counted from one.
  EXPECT_EQ(f->caption, "2 Port(s) Selected. 1st port is Port 1");
  f->mail = {true, false};
  f->trap = {false, true};
  // The first mail and trap boxes stand for value 2 and the second ones for value 1, matching the
  // DSR and DCD columns of the rows.
  d.ApplyPortAlert({0, 2}, *f);
  for (int p : {0, 2}) {
    EXPECT_EQ(d.Record().port_alert[p][0], 0) << p;  // no event boxes: cleared
    EXPECT_EQ(d.Record().port_alert[p][1], 2) << p;
    EXPECT_EQ(d.Record().port_alert[p][2], 1) << p;
  }
  // Port 1 was not selected and keeps a zero mail word.
  EXPECT_EQ(d.Record().port_alert[1][1], 0);
}

TEST_F(CfgDialogTest, ViewSettingsOkWritesAndSpreadsNothing) {
  // A UDP port whose unused destinations are 0: a read-only OK must not
  // turn them into 255.255.255.255.
  for (int p = 0; p < 4; ++p) record.op_mode[p] = 14;
  CfgDialog d = Make();
  // No group is ticked, so every edit opens read-only.
  std::optional<PortSettingsEdit> serial = d.SerialEdit({0, 1});
  ASSERT_TRUE(serial);
  EXPECT_TRUE(serial->ReadOnly());
  // A read-only serial edit returns no entry, so there is nothing to spread.
  EXPECT_FALSE(serial->Ok(serial->Show()));
  // Even with apply_all, the serial spread writes nothing while its group is unticked.
  d.ApplySerial({0, 1}, ReadPortSerialEntry(record, 3), true);
  std::optional<OpModeEdit> mode = d.OpModeEditFor({0, 1});
  ASSERT_TRUE(mode && mode->ReadOnly());
  const OpModeOk ok = mode->Ok(mode->Show(), boxes);
  EXPECT_TRUE(ok.closes);
  // A read-only mode edit closes without an entry, so the UDP destinations are never parsed back.
  EXPECT_FALSE(ok.entry);
  // The spread reports success yet writes nothing while the group is unticked.
  EXPECT_TRUE(d.ApplyOpMode({0, 1}, ReadOpModeEntry(record, 3)));
  EXPECT_TRUE(SameBytes(d.Record(), record));
}

TEST_F(CfgDialogTest, NoSelectionOpensNothing) {
  CfgDialog d = Make();
  d.SetModify(kTagSerial, true);
  // An empty selection opens no edit.
  EXPECT_FALSE(d.SerialEdit({}));
  EXPECT_FALSE(d.OpModeEditFor({}));
  // Index 4 is past the four ports, so the edit does not open.
  EXPECT_FALSE(d.SerialEdit({4}));  // beyond the device's ports
}

TEST_F(CfgDialogTest, RuleDialogShowsAZeroMaskAndKeepsItWhenUnchanged) {
  test::SetLe32(record.ip_filter[2], 1);
  test::SetIp(record.ip_filter[2] + 4, "10.1.0.0");  // netmask 0: every address
  CfgDialog d = Make();
  // The rule dialog opens only with the IP filter group ticked.
  EXPECT_FALSE(d.IpRuleShow(2));
  d.SetModify(kTagIpFilter, true);
  std::optional<IpRuleFields> f = d.IpRuleShow(2);
  ASSERT_TRUE(f);
  // Rule index 2 shows as "Rule 3".
  EXPECT_EQ(f->caption, "Rule 3");
  EXPECT_EQ(f->ip, "10.1.0.0");
  EXPECT_EQ(f->netmask, "0.0.0.0");
  d.ApplyIpRule(2, *f);
  EXPECT_TRUE(SameBytes(d.Record(), record));
  f->ip = "10.2.000.000";
  f->netmask = "";
  d.ApplyIpRule(2, *f);
  EXPECT_EQ(RuleIp(d.Record(), 2), inet_addr("10.2.0.0"));
  EXPECT_EQ(RuleNetmask(d.Record(), 2), 0xFFFFFFFFu);
  f->netmask = "0.0.0.0";
  d.ApplyIpRule(2, *f);
  EXPECT_EQ(RuleNetmask(d.Record(), 2), 0u);
}

// "999.1.1.1" used to close the rule dialog, show the rule empty and send
// ffffffff; the rule dialog now stays open, naming the rule and field.
TEST_F(CfgDialogTest, RuleDialogRefusesAnAddressThatIsNoAddressNamingRuleAndField) {
  CfgDialog d = Make();
  d.SetModify(kTagIpFilter, true);
  const struct Case {
    const char* ip;
    const char* netmask;
    IpRuleField refused;
    const char* text;
  } cases[] = {
      {"999.1.1.1", "255.255.255.0", IpRuleField::kIp, "Invalid IP Address.\nRule 3, IP Address"},
      {"10.1.1.1", "255.255.0", IpRuleField::kNetmask, "Invalid IP Address.\nRule 3, Netmask"},
      {"10.1.1.1", "255.255.255.0", IpRuleField::kNone, nullptr},
      {"", "", IpRuleField::kNone, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ip);
    std::optional<IpRuleFields> f = d.IpRuleShow(2);
    ASSERT_TRUE(f);
    f->ip = c.ip;
    f->netmask = c.netmask;
    boxes.shown.clear();
    // CheckIpRule returns the refused field, or kNone when it accepts, and shows one box that
    // names the rule and the field. The address is checked before the netmask, and empty texts
    // pass.
    EXPECT_EQ(d.CheckIpRule(2, *f), c.refused);
    EXPECT_EQ(boxes.Texts(), c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
  }
  // A check alone never writes, whatever its result.
  EXPECT_TRUE(SameBytes(d.Record(), record));
}

TEST_F(CfgDialogTest, DioChannelsBeyondTheDevicesCountCannotBeEdited) {
  CfgDialog d = Make();
  d.SetModify(kTagDio, true);
  // The caption names the channel by index, and the record's mode 0 shows as item 0.
  std::optional<DioFields> f = d.DioShow(1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption, "DIO_1");
  EXPECT_EQ(f->mode_item, 0);
  f->mode_item = 1;
  f->state_item = 1;
  d.ApplyDio(1, *f);
  EXPECT_EQ(d.Record().dio_mode[1], 1u);
  EXPECT_EQ(d.Record().dio_state[1], 1u);
  // Channel 2 lies past the device's two channels, so no edit opens for it.
  EXPECT_FALSE(d.DioShow(2));
}

// --- the mail account --------------------------------------------------------

TEST_F(CfgDialogTest, SetupFetchesTheAccountOnce) {
  // Device0 is the fixture's first device, whose account the fetch reads back into the dialog's
  // record.
  std::strcpy(Device0().mail_user, "mailer");
  std::strcpy(Device0().mail_password, "pw");
  CfgDialog d = Make();
  EXPECT_TRUE(d.PrepareMailAccount());
  // The fetch runs login, account read and logout as three jobs in that order.
  EXPECT_EQ(jobs.Codes(), (std::vector<std::uint32_t>{core::op::kLogin, core::op::kGetMailAccount, core::op::kLogout}));
  EXPECT_TRUE(d.MailAccountRead());
  EXPECT_STREQ(d.Record().mail_user, "mailer");
  EXPECT_STREQ(d.Record().mail_password, "pw");
  // A second call finds the account already read and opens no second job window.
  EXPECT_TRUE(d.PrepareMailAccount());
  EXPECT_EQ(job_windows, 1);
}

struct FetchEnd {
  const char* what;
  // True means the user cancels while the account read runs; false means the read itself fails.
  bool cancelled;  // Cancel while the account is read; else the read fails
  BoxKind kind;
  const char* text;
  // Holds the entries the failure adds to the message log; a cancel adds none.
  std::vector<int> logged;  // message-log entries of the failure
};

// The fetch that does not succeed says so, keeps the account unread and
// copies nothing, though the device's own record holds an account; the
// next press fetches again.
TEST_F(CfgDialogTest, AFailedFetchShows224ACancelledOne225AndNeitherReadsTheAccount) {
  const FetchEnd ends[] = {
      {"failed", false, BoxKind::kError, "Load Configuration Fail.", {kMsgProcessFail}},
      {"cancelled", true, BoxKind::kInformation, "Process Abort.", {}},
  };
  for (const FetchEnd& end : ends) {
    SCOPED_TRACE(end.what);
    jobs.jobs.clear();
    jobs.results.clear();
    boxes.shown.clear();
    failures.clear();
    std::strcpy(Device0().mail_user, "mailer");
    if (end.cancelled) {
      // Login and logout end; the read runs until the user cancels.
      jobs.finish_with.reset();
      // Only login and logout get a result here, so the read job is the one still running when the
      // cancel comes.
      jobs.results[{0, core::op::kLogin}] = 1;
      jobs.results[{0, core::op::kLogout}] = 1;
      ticks = 3;
    } else {
      // The account read alone fails; login and logout succeed.
      jobs.results[{0, core::op::kGetMailAccount}] = -2;
    }
    CfgDialog d = Make();
    EXPECT_FALSE(d.PrepareMailAccount());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, end.kind);
    EXPECT_EQ(boxes.shown[0].text, end.text);
    EXPECT_FALSE(d.MailAccountRead());
    EXPECT_TRUE(SameBytes(d.Record(), record));
    // The record keeps its own "stale" account even though the device holds "mailer".
    EXPECT_STREQ(d.Record().mail_user, "stale");
    EXPECT_EQ(failures, end.logged);
    ASSERT_EQ(jobs.jobs.size(), 3u);
    EXPECT_TRUE(jobs.jobs[1]->Done());  // no read is left running

    jobs.results.clear();
    // The jobs finish again, so the next press fetches and copies the device's account.
    jobs.finish_with = 1;
    EXPECT_TRUE(d.PrepareMailAccount());
    EXPECT_STREQ(d.Record().mail_user, "mailer");
  }
}

TEST_F(CfgDialogTest, OkWithTheAccountGroupFetchesFirstAndStaysOpenWhenThatFails) {
  // A failing login makes the account fetch fail before any check of OK.
  jobs.results[{0, core::op::kLogin}] = -2;
  CfgDialog d = Make();
  d.SetModify(kTagMailAccount, true);
  const CfgOk refused = d.Ok(d.Show());
  EXPECT_FALSE(refused.accepted);
  // The refusal points to the auto warning page and its mail setup control, so the user can retry
  // the fetch there.
  EXPECT_EQ(refused.page, kPageAutoWarning);
  EXPECT_EQ(refused.focus, CfgFocus::kMailSetup);
  EXPECT_TRUE(SameBytes(d.Record(), record));
  jobs.results.clear();
  std::strcpy(Device0().mail_user, "mailer");
  // Once the fetch succeeds, OK copies the account, and tag 11 is the only changed group.
  EXPECT_TRUE(d.Ok(d.Show()).accepted);
  EXPECT_STREQ(d.Record().mail_user, "mailer");
  EXPECT_EQ(d.ChangedTags(), std::vector<int>{11});
}

TEST_F(CfgDialogTest, ImportReviewFillsBothPasswordsAndFetchesNothing) {
  CfgDialog d = Make();
  // The duplicate 2 and the unknown 99 are dropped, and the kept tags stay in their first order.
  d.SetModifyTags({2, 11, 16, 2, 99});
  d.SetImportReview();
  EXPECT_EQ(d.Mode(), 2);
  EXPECT_EQ(d.ChangedTags(), (std::vector<int>{2, 11, 16}));
  EXPECT_TRUE(d.Modify(kTagMailAccount));
  const CfgFields f = d.Show();
  // The review shows the record's password in both fields, so an unchanged OK passes the match
  // check.
  EXPECT_EQ(f.new_password, "secret");
  EXPECT_EQ(f.confirm_password, "secret");
  EXPECT_EQ(d.TipText(), "Confirm the import content and press ok button.");
  // In review mode the account counts as read without a fetch, and no job window opens.
  EXPECT_TRUE(d.PrepareMailAccount());
  EXPECT_TRUE(d.Ok(f).accepted);
  EXPECT_EQ(job_windows, 0);
  EXPECT_STREQ(d.Record().mail_user, "stale");  // the file's account stays
  EXPECT_STREQ(d.Record().password, "secret");
}

}  // namespace
}  // namespace lv::ui
