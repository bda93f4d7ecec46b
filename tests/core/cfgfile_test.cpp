// Device configuration file: golden exports per operating mode, the import's
// model guard, list items, interface restriction and the round trip.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "lvadmin/core/cfgfile/cfg_export.h"
#include "lvadmin/core/cfgfile/cfg_import.h"
#include "lvadmin/core/cfgfile/record_fields.h"
#include "lvadmin/core/cfgfile/scalar_keys.h"
#include "tests/support/temp_store.h"

namespace lv::core {
namespace {

// inet_addr yields network order, which is the order the address fields hold.
std::uint32_t Ip(const char* text) { return inet_addr(text); }

template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  // The field is zero-filled and at most N-1 characters are copied, so the text always ends in a
  // zero within the field.
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}
// Byte regions such as snmp and mail_alert hold several text fields, so each one is given with its
// own offset and size.
void SetText(std::uint8_t* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}
// SetNumber is the same helper the import uses, so these values are laid out exactly as the import
// stores them.
void Put16(std::uint8_t* p, std::uint16_t v) { cfg::SetNumber(p, 2, v); }
void Put32(std::uint8_t* p, std::uint32_t v) { cfg::SetNumber(p, 4, v); }

// A one-port LV-7210S with a distinct value in every field the file holds.
DeviceSettings SampleDevice(std::uint32_t mode) {
  // The settings start zeroed and each field the file holds gets a distinct value, so a field that
  // export or import mishandles shows up in the whole-struct comparison.
  DeviceSettings s{};
  s.info.dev_id = 0x80007200;
  s.info.dev_type = 0x7219;
  s.info.reach_ip = s.info.dev_ip = Ip("192.168.1.10");
  const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  std::memcpy(s.info.mac, mac, 6);
  s.port_count = 1;
  Put32(s.kernel_info, 0x10203);      // firmware
  Put32(s.kernel_info + 8, 0xFFFFFFFE);  // serial number, written signed
  SetText(s.password, "devpass");
  s.console = 3;
  const std::uint16_t time[8] = {124, 0, 3, 17, 8, 30, 15, 250};
  for (int i = 0; i < 8; ++i) Put16(s.device_time + 2 * i, time[i]);
  SetText(s.time_server, "pool.ntp.test");
  s.tz_offset_s = -18000;
  s.tz_index = 12;
  s.dns1 = Ip("10.0.0.53");
  s.dns2 = 0;
  s.snmp[0] = 5;
  // Offset 4 is Community and offset 44 is Contact, as TextValues shows.
  SetText(s.snmp + 4, 40, "public");
  SetText(s.snmp + 44, 40, "admin");
  SetText(s.snmp + 84, 40, "lab");
  SetText(s.snmp + 124, 40, "10.0.0.9");
  SetText(s.mail_alert, 40, "mail.test");
  Put32(s.mail_alert + 40, 1);
  SetText(s.mail_alert + 44, 64, "lv@test");
  SetText(s.mail_alert + 108, 64, "a@test");
  SetText(s.mail_alert + 300, 64, "d@test");
  SetText(s.mail_user, "muser");
  SetText(s.mail_password, "mpass");
  SetText(s.port_name[0], "COM-A");
  // This becomes "Port1=9600,3,1,1,0,COM-A": baud, line, flow, fifo, interface, then the port
  // name.
  s.serial[0] = {9600, 3, 1, {0, 0}};
  s.fifo[0] = 1;
  s.interface_type[0] = 0;
  s.ip_filter_switch = 1;
  // Each rule is an active flag, then an address at offset 4 and a mask at offset 8.
  Put32(s.ip_filter[0], 1);
  Put32(s.ip_filter[0] + 4, Ip("10.0.0.0"));
  Put32(s.ip_filter[0] + 8, Ip("255.255.255.0"));
  // The operating mode decides which per-mode record the export writes under Option 1.
  s.op_mode[0] = mode;
  s.data_packing[0][0] = 3;
  s.data_packing[0][1] = 0x0D;
  s.data_packing[0][2] = 0x0A;
  Put32(s.data_packing[0] + 4, 500);
  s.inactivity_time[0] = 300;
  s.tcp_alive_time[0] = 7;
  s.driver_mode[0] = 2;
  // Under mode 10, Option 1 lists inactivity, alive, the 32-bit value at offset 4, then the words
  // at offsets 2 and 0. The case "Option 1 follows the imported mode" traces 1,2,3,4,5 through
  // this order.
  Put16(s.tcp_server_mode[0], 966);
  Put16(s.tcp_server_mode[0] + 2, 4001);
  Put32(s.tcp_server_mode[0] + 4, 4);
  // There are four 40-byte destination texts at 40*d, with their 16-bit ports at 160+2*d.
  SetText(s.tcp_client_mode[0], 40, "10.0.0.1");
  Put16(s.tcp_client_mode[0] + 160, 4001);
  // The 16-bit value at offset 48 is read by itself from a one-item UDP list. It follows four
  // 12-byte ranges, each holding a start, an end and a port.
  Put16(s.udp_mode[0] + 48, 4001);
  s.port_alert[0][1] = 0x05;
  s.port_alert[0][2] = 0x0A;
  Put16(s.alert + 2, 0x1F);
  Put16(s.alert + 4, 0x100);
  SetText(s.ip_location, 40, "report.test");
  Put16(s.ip_location + 40, 4002);
  Put16(s.ip_location + 42, 30);
  SetText(s.server_name, "LV-Office");
  s.netmask = Ip("255.255.255.0");
  s.gateway = 0;
  s.ip_config = 1;
  return s;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class CfgFileTest : public ::testing::Test {
 protected:
  // Each test gets its own directory, which TearDown removes with everything in it.
  void SetUp() override { dir_ = lvtest::MakeTempDir("cfgfile"); }
  void TearDown() override { lvtest::RemoveTree(dir_); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // Imports the text into the copy.
  std::int32_t ImportText(const std::string& text, DeviceSettings& copy,
                          std::vector<std::int32_t>& tags) {
    WriteFile(Path("in.txt"), text);
    return ImportConfig(copy, Path("in.txt"), tags);
  }
  std::string dir_;
};

bool SameSettings(const DeviceSettings& a, const DeviceSettings& b) {
  // Every byte is compared, so any field the import changes without being expected to fails the
  // check.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- Export ------------------------------------------------------------

class GoldenExport : public CfgFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(GoldenExport, MatchesFileByteForByte) {
  DeviceSettings s = SampleDevice(static_cast<std::uint32_t>(GetParam()));
  // A zero inactivity time gives the client line quoted here.
  if (GetParam() == 13) s.inactivity_time[0] = 0;  // the client example: "0,7,10.0.0.1,4001,,0,,0,,0,0"
  ASSERT_FALSE(ExportConfig(s, Path("out.txt")));
  const std::string golden =
      ReadFile(std::string(LV_CFGFILE_FIXTURES) + "/mode" + std::to_string(GetParam()) + ".txt");
  // A missing fixture reads as empty, so this check stops the comparison below from passing on two
  // empty texts.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadFile(Path("out.txt")), golden);
  struct stat st{};
  ASSERT_EQ(stat(Path("out.txt").c_str(), &st), 0);
  // The exported file is always left private to its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
INSTANTIATE_TEST_SUITE_P(Modes, GoldenExport, ::testing::Values(2, 10, 13, 14, 0));

TEST_F(CfgFileTest, ExportReplacesAnOldFileWhole) {
  WriteFile(Path("out.txt"), "[Stale]\r\nKey=1\r\n");
  // The old file is given mode 0644 to show that the export replaces it and sets mode 0600 again.
  chmod(Path("out.txt").c_str(), 0644);
  ASSERT_FALSE(ExportConfig(SampleDevice(2), Path("out.txt")));
  const std::string text = ReadFile(Path("out.txt"));
  EXPECT_EQ(text.find("Stale"), std::string::npos);
  // rfind at position 0 checks that the file starts with the header.
  EXPECT_EQ(text.rfind("[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n", 0), 0u);
  struct stat st{};
  ASSERT_EQ(stat(Path("out.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CfgFileTest, ExportFailureIsReportedWithItsReason) {
  // A false error_code means success; a failure carries the errno of the failed open.
  std::error_code error = ExportConfig(SampleDevice(2), Path("missing/out.txt"));
  EXPECT_TRUE(error);
  EXPECT_EQ(error.value(), ENOENT);
}

TEST_F(CfgFileTest, ControlCharactersBecomeBlanksAndFieldsNeedNoTerminator) {
  DeviceSettings s = SampleDevice(2);
  SetText(s.server_name, "a\r\n[Password]\r\nPassword=x");
  std::memset(s.time_server, 'T', sizeof s.time_server);  // no terminating zero
  std::memset(s.port_name[0], 'P', sizeof s.port_name[0]);
  ASSERT_FALSE(ExportConfig(s, Path("out.txt")));
  const std::string text = ReadFile(Path("out.txt"));
  // CR and LF become blanks, so the injected "[Password]" stays inside the Server Name value and
  // starts no section.
  EXPECT_NE(text.find("Server Name=a  [Password]  Password=x\r\n"), std::string::npos);
  // A field with no terminating zero is written only up to one byte short of its end: 39 T's here
  // and 15 P's below.
  EXPECT_NE(text.find("Time Server=" + std::string(39, 'T') + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("Port1=9600,3,1,1,0," + std::string(15, 'P') + "\r\n"), std::string::npos);
  // The only Password section is the real one, holding the device password.
  EXPECT_EQ(text.find("[Password]\r\n"), text.rfind("[Password]\r\n"));
  DeviceSettings copy = SampleDevice(2);
  std::vector<std::int32_t> tags;
  ASSERT_EQ(ImportConfig(copy, Path("out.txt"), tags), kImportOk);
  EXPECT_STREQ(copy.server_name, "a  [Password]  Password=x");
  // The imported file still yields the device password from its single real Password section.
  EXPECT_STREQ(copy.password, "devpass");
}

// --- Round trip ----------------------------------------------------------

// Changes every field the file holds, so that the import must restore it.
void Disturb(DeviceSettings& s) {
  for (auto table : {cfg::SettingsKeys(), cfg::AlertKeys(), cfg::ReportAndPasswordKeys()}) {
    for (const cfg::ScalarKey& key : table) {
      // An address of 0 comes back as 0 only into a copy that holds 0 or
      // all ones too (its empty text equals the empty value).
      if (key.form == cfg::Form::kAddress && cfg::GetNumber(cfg::Bytes(s, key.field), 4) == 0) {
        continue;
      }
      // Flipping the first byte of each scalar field is enough to make the import's restoring
      // visible.
      cfg::Bytes(s, key.field)[0] ^= 0x5A;
    }
  }
  s.ip_filter_switch ^= 1;
  for (auto& rule : s.ip_filter) {
    // Only the first byte of the flag, the address and the mask in each rule is flipped.
    for (int i = 0; i < 12; i += 4) rule[i] ^= 0x11;
  }
  s.serial[0].baud = 1200;
  s.serial[0].line ^= 0x3;
  s.serial[0].flow ^= 0x2;
  s.fifo[0] ^= 1;
  s.interface_type[0] = 3;
  SetText(s.port_name[0], "other");
  s.data_packing[0][0] ^= 1;
  s.data_packing[0][1] ^= 1;
  s.data_packing[0][2] ^= 1;
  s.data_packing[0][4] ^= 1;
  s.inactivity_time[0] ^= 1;
  s.tcp_alive_time[0] ^= 1;
  s.driver_mode[0] ^= 1;
  for (int i : {0, 2, 4}) s.tcp_server_mode[0][i] ^= 1;
  for (int d = 0; d < 4; ++d) {
    s.tcp_client_mode[0][40 * d] ^= 0x5A;
    s.tcp_client_mode[0][160 + 2 * d] ^= 1;
    for (int i : {0, 4, 8}) s.udp_mode[0][12 * d + i] ^= 1;
  }
  s.tcp_client_mode[0][168] ^= 1;
  s.udp_mode[0][48] ^= 1;
  s.port_alert[0][1] ^= 1;
  s.port_alert[0][2] ^= 1;
}

class RoundTrip : public CfgFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTrip, GivesEveryTagAndTheSettingsBack) {
  const auto mode = static_cast<std::uint32_t>(GetParam());
  DeviceSettings original = SampleDevice(mode);
  // The filled range is followed by three empty ones.
  if (mode == 14) {  // one filled destination range besides three empty ones
    Put32(original.udp_mode[0], Ip("10.0.0.20"));
    Put32(original.udp_mode[0] + 4, Ip("10.0.0.30"));
    Put16(original.udp_mode[0] + 8, 5000);
  }
  ASSERT_FALSE(ExportConfig(original, Path("rt.txt")));

  DeviceSettings copy = original;
  Disturb(copy);
  // Mode 2 in the copy shows that the mode read from the file, not the copy's own, decides how
  // Option 1 is parsed.
  copy.op_mode[0] = 2;  // the imported mode decides how Option 1 is read
  std::vector<std::int32_t> tags;
  ASSERT_EQ(ImportConfig(copy, Path("rt.txt"), tags), kImportOk);
  for (std::int32_t tag = 1; tag <= 16; ++tag) {
    EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << "tag " << tag;
  }
  // Tag 9 is reported 17 times: once for Enabled and once for each of the 16 rules.
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 9), 17);  // once per key: Enabled and 16 rules

  DeviceSettings expected = original;
  // What the format changes: the other 15 rules' empty addresses come back
  // as all ones, the active flag as it was.
  for (int rule = 1; rule < 16; ++rule) {
    // Rules 2 to 16 are empty in the file, so their addresses and masks come back as all ones.
    Put32(expected.ip_filter[rule] + 4, 0xFFFFFFFF);
    Put32(expected.ip_filter[rule] + 8, 0xFFFFFFFF);
  }
  if (mode == 14) {
    for (int d = 1; d < 4; ++d) {
      Put32(expected.udp_mode[0] + 12 * d, 0xFFFFFFFF);
      Put32(expected.udp_mode[0] + 12 * d + 4, 0xFFFFFFFF);
    }
  }
  // Fields of the other modes' records are not in the file and stay disturbed.
  DeviceSettings disturbed = original;
  Disturb(disturbed);
  // The disturbed bytes of the given field are copied into expected, since an import that does not
  // touch them leaves them disturbed.
  auto keep_disturbed = [&](auto& field_of) {
    std::memcpy(&field_of(expected), &field_of(disturbed), sizeof field_of(expected));
  };
  auto inactivity = [](DeviceSettings& s) -> auto& { return s.inactivity_time; };
  auto driver = [](DeviceSettings& s) -> auto& { return s.driver_mode; };
  auto alive = [](DeviceSettings& s) -> auto& { return s.tcp_alive_time; };
  auto server = [](DeviceSettings& s) -> auto& { return s.tcp_server_mode; };
  auto client = [](DeviceSettings& s) -> auto& { return s.tcp_client_mode; };
  auto udp = [](DeviceSettings& s) -> auto& { return s.udp_mode; };
  // Mode 2 holds driver and alive; 10 holds inactivity, alive and server; 13 holds inactivity,
  // alive and client; 14 holds udp; 0 holds none of them.
  if (mode != 2) keep_disturbed(driver);
  if (mode != 10 && mode != 13) keep_disturbed(inactivity);
  if (mode != 2 && mode != 10 && mode != 13) keep_disturbed(alive);
  if (mode != 10) keep_disturbed(server);
  if (mode != 13) keep_disturbed(client);
  if (mode != 14) keep_disturbed(udp);
  EXPECT_TRUE(SameSettings(copy, expected));
  EXPECT_EQ(copy.gateway, 0u);  // a network address of 0 stays 0
}
INSTANTIATE_TEST_SUITE_P(Modes, RoundTrip, ::testing::Values(2, 10, 13, 14, 0));

// --- Model guard ---------------------------------------------------------

TEST_F(CfgFileTest, ModelGuard) {
  const std::string head = "[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n";
  const std::string info = "[Basic Information (not changeable)]\r\n";
  // CheckCode is compared by case, and CFG1 counts as another model rather than as no config file.
  // APID matches with or without 0x. Only the low 16 bits of HWID count, so 0x17219 passes as
  // 0x7219.
  struct Case { std::string text; std::int32_t result; } cases[] = {
      {"", kImportNotConfigFile},
      {"[Other]\r\nCheckCode=cfg1\r\n", kImportNotConfigFile},
      {"[Lorvane Configuration File]\r\nOther=1\r\n", kImportNotConfigFile},
      {"[Lorvane Configuration File]\r\nCheckCode=CFG1\r\n", kImportOtherModel},
      {head, kImportOk},
      {head + info + "APID=0x80007200\r\nHWID=0x7219\r\n", kImportOk},
      {head + info + "APID=80007200\r\n", kImportOk},  // the record's own "%X" text
      {head + info + "APID=80007201\r\n", kImportOtherModel},
      {head + info + "APID=0x80007201\r\n", kImportOtherModel},
      {head + info + "APID=garbage\r\n", kImportOtherModel},
      {head + info + "HWID=\r\n", kImportOtherModel},
      {head + info + "HWID=0x7219zz\r\n", kImportOtherModel},
      {head + info + "HWID=0x17219\r\n", kImportOk},  // compared as 16 bits
      {head + info + "HWID=0x7218\r\n", kImportOtherModel},
  };
  for (const Case& c : cases) {
    DeviceSettings copy = SampleDevice(2);
    std::vector<std::int32_t> tags;
    EXPECT_EQ(ImportText(c.text, copy, tags), c.result) << c.text;
    // A rejected file leaves the copy untouched and reports no tags, and so does an accepted file
    // with no settings.
    EXPECT_TRUE(tags.empty()) << c.text;
    EXPECT_TRUE(SameSettings(copy, SampleDevice(2))) << c.text;
  }
  DeviceSettings copy = SampleDevice(2);
  std::vector<std::int32_t> tags;
  // A file that cannot be opened reads as not a config file.
  EXPECT_EQ(ImportConfig(copy, Path("no-such-file.txt"), tags), kImportNotConfigFile);
}

// --- Items -------------------------------------------------------------

struct ItemCase {
  const char* what;
  const char* body;  // sections after the guard
  std::int32_t result;
  // Applied to a fresh SampleDevice, it gives exactly the settings the import should leave.
  std::function<void(DeviceSettings&)> change;  // what the import changes
};

TEST_F(CfgFileTest, ListAndValueItems) {
  const ItemCase cases[] = {
      {"missing items keep their fields", "[Serial]\r\nPort1=19200\r\n", kImportOk,
       [](DeviceSettings& s) { s.serial[0].baud = 19200; }},
      {"empty items keep their fields", "[Serial]\r\nPort1=,,2,,,\r\n", kImportOk,
       [](DeviceSettings& s) { s.serial[0].flow = 2; SetText(s.port_name[0], ""); }},
      {"a port name is cut at a comma", "[Serial]\r\nPort1=9600,3,1,1,0,a,b\r\n", kImportOk,
       [](DeviceSettings& s) { SetText(s.port_name[0], "a"); }},
      {"a long port name is cut", "[Serial]\r\nPort1=9600,3,1,1,0,abcdefghijklmnopq\r\n", kImportOk,
       [](DeviceSettings& s) { SetText(s.port_name[0], "abcdefghijklmno"); }},
      {"a bad item rejects the file", "[Serial]\r\nPort1=abc,3,1,1,0,x\r\n", kImportNotConfigFile,
       [](DeviceSettings&) {}},
      {"a bad item in a later list", "[Basic Settings]\r\nServer Name=new\r\n"
       "[Operating Mode Option 2]\r\nPort1=1,0x0D,0x0A,5x\r\n", kImportNotConfigFile,
       [](DeviceSettings&) {}},
      {"8-bit item out of range", "[Serial]\r\nPort1=9600,256,-129,2\r\n", kImportOk,
       [](DeviceSettings& s) { s.fifo[0] = 2; }},
      {"signed 8-bit item", "[Serial]\r\nPort1=9600,-1\r\n", kImportOk,
       [](DeviceSettings& s) { s.serial[0].line = 0xFF; }},
      {"32-bit items", "[Serial]\r\nPort1=-1\r\n[Operating Mode]\r\nPort1=4294967296\r\n", kImportOk,
       [](DeviceSettings& s) { s.serial[0].baud = 0xFFFFFFFF; }},
      {"16-bit item out of range", "[Operating Mode Option 1]\r\nPort1=70000,9\r\n", kImportOk,
       [](DeviceSettings& s) { s.driver_mode[0] = 9; }},
      {"16-bit key out of range, key read but kept", "[Basic Settings]\r\nDate_Year=70000\r\n"
       "Time Zone=abc\r\nTime Zone index=0x10\r\n", kImportOk,
       [](DeviceSettings& s) { s.tz_index = 16; }},
      {"hex items", "[Operating Mode Option 2]\r\nPort1=1,zz,0x1FF,0\r\n", kImportOk,
       [](DeviceSettings& s) { s.data_packing[0][0] = 1; Put32(s.data_packing[0] + 4, 0); }},
      {"a UDP list of one item", "[Operating Mode]\r\nPort1=14\r\n"
       "[Operating Mode Option 1]\r\nPort1=4002\r\n", kImportOk,
       [](DeviceSettings& s) { s.op_mode[0] = 14; Put16(s.udp_mode[0] + 48, 4002); }},
      {"UDP addresses: empty and 0 give all ones", "[Operating Mode]\r\nPort1=14\r\n"
       "[Operating Mode Option 1]\r\nPort1=1,,0.0.0.0,5,10.0.0.1\r\n", kImportOk,
       [](DeviceSettings& s) {
         s.op_mode[0] = 14;
         Put16(s.udp_mode[0] + 48, 1);
         Put32(s.udp_mode[0], 0xFFFFFFFF);
         Put32(s.udp_mode[0] + 4, 0xFFFFFFFF);
         Put16(s.udp_mode[0] + 8, 5);
         Put32(s.udp_mode[0] + 12, Ip("10.0.0.1"));
       }},
      {"Option 1 follows the imported mode", "[Operating Mode]\r\nPort1=10\r\n"
       "[Operating Mode Option 1]\r\nPort1=1,2,3,4,5\r\n", kImportOk,
       [](DeviceSettings& s) {
         s.op_mode[0] = 10;
         s.inactivity_time[0] = 1;
         s.tcp_alive_time[0] = 2;
         Put32(s.tcp_server_mode[0] + 4, 3);
         Put16(s.tcp_server_mode[0] + 2, 4);
         Put16(s.tcp_server_mode[0], 5);
       }},
      {"port alerts from Port0 only", "[Port Auto Warning]\r\nPort0=0x01,0x02\r\nPort1=0x07,0x07\r\n",
       kImportOk, [](DeviceSettings& s) { s.port_alert[0][1] = 1; s.port_alert[0][2] = 2; }},
      {"rule addresses", "[Accessible IP List]\r\nRule2=1,,0.0.0.0\r\n", kImportOk,
       [](DeviceSettings& s) {
         Put32(s.ip_filter[1], 1);
         Put32(s.ip_filter[1] + 4, 0xFFFFFFFF);
         Put32(s.ip_filter[1] + 8, 0);
       }},
      {"empty gateway keeps 0", "[Network Settings]\r\nGateway=\r\nNetmask=\r\n", kImportOk,
       [](DeviceSettings& s) { s.netmask = 0xFFFFFFFF; }},
      {"auto warning masks", "[Auto Warning]\r\nMail=0x10000\r\nTrap=0x3\r\n", kImportOk,
       [](DeviceSettings& s) { Put16(s.alert + 4, 3); }},
  };
  for (const ItemCase& c : cases) {
    DeviceSettings copy = SampleDevice(2);
    std::vector<std::int32_t> tags;
    const std::string text =
        std::string("[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n") + c.body;
    EXPECT_EQ(ImportText(text, copy, tags), c.result) << c.what;
    DeviceSettings expected = SampleDevice(2);
    c.change(expected);
    EXPECT_TRUE(SameSettings(copy, expected)) << c.what;
    if (c.result != kImportOk) {
      // A rejected file reports no tags.
      EXPECT_TRUE(tags.empty()) << c.what;
    }
  }
}

TEST_F(CfgFileTest, TextValues) {
  DeviceSettings copy = SampleDevice(2);
  std::vector<std::int32_t> tags;
  const std::string text = "[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n[SNMP]\r\nCommunity=\r\n"
                           "Contact=" + std::string(50, 'c') + "\r\n";
  ASSERT_EQ(ImportText(text, copy, tags), kImportOk);
  // Each key read reports tag 6, even when the key is empty.
  EXPECT_EQ(tags, (std::vector<std::int32_t>{6, 6}));
  EXPECT_EQ(copy.snmp[4], 0);
  // The 50-character Contact is cut to 39 characters and a terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.snmp + 44)), std::string(39, 'c'));
}

TEST_F(CfgFileTest, GatewayOtherThanNoneBecomesAllOnesWhenEmpty) {
  DeviceSettings copy = SampleDevice(2);
  copy.gateway = Ip("192.168.1.1");
  std::vector<std::int32_t> tags;
  ASSERT_EQ(ImportText("[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n"
                       "[Network Settings]\r\nGateway=\r\n", copy, tags), kImportOk);
  // An empty Gateway over a nonzero gateway becomes all ones, unlike one over 0, which stays 0.
  EXPECT_EQ(copy.gateway, 0xFFFFFFFFu);
  EXPECT_EQ(tags, (std::vector<std::int32_t>{5}));
}

// --- Interface byte ------------------------------------------------------

TEST_F(CfgFileTest, InterfaceOnlyWhenTheModelOffersIt) {
  struct Case { std::uint16_t type_word; std::uint8_t held, in_file, result; } cases[] = {
      {0x7219, 0, 2, 0},  // kind 1: RS-232 only
      {0x7219, 3, 0, 0},
      {0x7218, 1, 2, 2},  // kind 2: RS-422 and RS-485
      {0x7218, 1, 0, 1},
      {0x7218, 1, 64, 1},
      {0x4200, 1, 0, 1},  // unknown model: offers nothing
  };
  for (const Case& c : cases) {
    DeviceSettings copy = SampleDevice(2);
    copy.info.dev_type = c.type_word;
    copy.interface_type[0] = c.held;
    std::vector<std::int32_t> tags;
    const std::string text = "[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n[Serial]\r\nPort1=9600,3,1,1," +
                             std::to_string(c.in_file) + ",COM-A\r\n";
    ASSERT_EQ(ImportText(text, copy, tags), kImportOk);
    EXPECT_EQ(copy.interface_type[0], c.result) << c.type_word << " " << int{c.in_file};
  }
}

}  // namespace
}  // namespace lv::core
