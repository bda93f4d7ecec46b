// The write list with the real library against a devsim device with
// management sessions: every group a device model offers is changed in the
// work record, written through the job queue and the device's worker, and
// read back through the read list; the device's own settings and the
// record read back must both hold the new values.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "tests/core/devsim_jobs.h"

namespace lv::core {
namespace {

// The sessions start under kOldPassword; tag 16 of the write list replaces it with kNewPassword,
// and the record must carry the new one afterwards.
constexpr const char* kOldPassword = "secret";
constexpr const char* kNewPassword = "changed1";

// Clears the whole field and copies at most N - 1 bytes, so the last byte always stays NUL and a
// longer text is cut to N - 1 characters.
template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}
// The same for byte fields given with an explicit size, such as the 40-byte texts inside snmp,
// mail_alert or ip_location.
void SetText(std::uint8_t* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(reinterpret_cast<char*>(field), text, size - 1);
}
// Stops at the first NUL or at size, whichever comes first, so a field filled to its full width is
// read without going past it.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }
std::string Text(const std::uint8_t* field, std::size_t size) {
  return Text(reinterpret_cast<const char*>(field), size);
}

// New values for every group (tags 1..17) of the one-port devsim model.
void ChangeEveryGroup(DeviceSettings& w, std::uint32_t new_address) {
  // Each change is marked with the write-list tag of its group; values that toggle or flip between
  // two choices, as console, ip_config, fifo or interface_type do, are sure to differ from
  // whatever the device reported.
  SetText(w.server_name, "written name");                        // 1
  w.tz_offset_s = 3600;                                           // 2
  w.tz_index = 5;
  WriteLe16(w.device_time, 125);  // year - 1900
  WriteLe16(w.device_time + 2, 6);
  WriteLe16(w.device_time + 6, 17);
  WriteLe16(w.device_time + 8, 9);
  SetText(w.time_server, "127.0.0.123");
  w.console ^= 1;                                                 // 3
  // Both reach_ip and dev_ip take the new address, so the group 4 write moves the device and the
  // record keeps reaching it there after the restart.
  w.info.reach_ip = w.info.dev_ip = new_address;                  // 4
  w.netmask = inet_addr("255.255.0.0");                           // 5
  w.gateway = inet_addr("127.0.1.254");
  w.ip_config = w.ip_config == 0 ? 1 : 0;
  w.dns1 = inet_addr("127.0.0.53");
  w.dns2 = inet_addr("127.0.0.54");
  w.snmp[0] ^= 1;                                                 // 6 and 12
  SetText(w.snmp + 4, 40, "community-w");
  w.serial[0].baud = 19200;                                       // 7
  w.serial[0].line = 0x03;
  w.serial[0].flow = 1;
  w.fifo[0] ^= 1;
  w.interface_type[0] = w.interface_type[0] == 1 ? 2 : 1;
  SetText(w.port_name[0], "line A");
  w.data_packing[0][0] ^= 1;                                      // 8
  w.data_packing[0][4] = 0x20;
  w.inactivity_time[0] = 300;
  w.tcp_alive_time[0] = 7;
  w.op_mode[0] = 13;
  SetText(w.tcp_client_mode[0], 40, "127.0.0.20");
  // The port of the first client target is a little-endian word at byte 160 of the mode record,
  // which TcpClientPort reads back below.
  WriteLe16(w.tcp_client_mode[0] + 160, 5001);
  w.ip_filter_switch = 1;                                         // 9
  // One filter rule as three words, address, mask and flags, in the order the device reports them
  // as ip, netmask and flags.
  std::uint32_t rule[3] = {inet_addr("127.0.0.0"), inet_addr("255.0.0.0"), 1};
  std::memcpy(w.ip_filter[0], rule, sizeof rule);
  SetText(w.mail_alert, 40, "127.0.0.25");                        // 10
  SetText(w.mail_user, "mailer");                                 // 11
  SetText(w.mail_password, "m-pass");
  WriteLe16(w.alert, 7);                                          // 13
  WriteLe16(w.alert + 2, 3);
  WriteLe16(w.alert + 4, 1);
  // The bytes 0x0f then 0x01 arrive on the device as the low bits 0x010f of the port's alert word.
  w.port_alert[0][0] = 0x0f;                                      // 14
  w.port_alert[0][1] = 0x01;
  SetText(w.ip_location, 40, "127.0.0.30");                       // 15
  WriteLe16(w.ip_location + 40, 4001);
  SetText(w.password, kNewPassword);                              // 16
  // Even lines get their own bit as mode and odd lines as state: modes 1 and 4 give 0x05, states 2
  // and 8 give 0x0a, the values the device must hold.
  for (int k = 0; k < 4; ++k) {                                   // 17
    w.dio_mode[k] = (k % 2 == 0) ? (1u << k) : 0;
    w.dio_state[k] = (k % 2 == 1) ? (1u << k) : 0;
  }
}

// Each test runs one devsim device with management sessions under kOldPassword, and keeps its
// record at pos_.
class JobsDevsimWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(devices_.Start(1), "");
    ASSERT_EQ(devices_.StartSessions(kOldPassword), "");
    pos_ = devices_.List().FindOrAddDevice(devices_.RecordOf(0)).pos;
  }

  // The settings the read operations fill, as opposed to the work record whose values the write
  // operations send.
  const DeviceSettings& Record() { return devices_.List().Records().At(pos_)->settings; }

  // Reads until the device answers again after its restart (bounded).
  bool WaitAnswering() {
    // Up to 100 kGetName jobs, each run to its end before the next; the first that succeeds ends
    // the wait.
    for (int i = 0; i < 100; ++i) {
      if (devices_.Run(pos_, op::kGetName) == 1) return true;
    }
    return false;
  }

  lvtest::DevsimJobs devices_;
  DevicePos pos_ = -1;
};

TEST_F(JobsDevsimWriteTest, EveryGroupWrittenThroughTheWriteListReadsBack) {
  // The read list first fills the record with the device's current values, so the work record
  // copied from it differs only where ChangeEveryGroup changes it.
  ASSERT_TRUE(devices_.RunReadList(pos_).empty());
  // The login with the device's password unlocks it for the writes and for the mail account read
  // that follows.
  ASSERT_EQ(devices_.Run(pos_, op::kLogin, 0, 0, std::string(kOldPassword)), 1);  // unlock
  ASSERT_EQ(devices_.Run(pos_, op::kGetMailAccount), 1);
  // ChangeEveryGroup sets four DIO lines, so the model must report four.
  ASSERT_EQ(Record().dio_count, 4u);

  const std::uint32_t new_address = inet_addr("127.0.1.77");
  DeviceSettings& w = devices_.List().WorkRecord();
  w = Record();
  ChangeEveryGroup(w, new_address);
  // A copy of exactly what was sent, for the checks on the device and on the record read back.
  const DeviceSettings written = w;

  std::vector<int> tags;
  for (int tag = 1; tag <= 17; ++tag) tags.push_back(tag);
  // RunWriteList returns the codes of the operations that failed; empty means every group was
  // written.
  std::vector<std::uint32_t> failed = devices_.RunWriteList(pos_, tags);
  EXPECT_TRUE(failed.empty()) << "failed code 0x" << std::hex << (failed.empty() ? 0 : failed[0]);

  // The record was attached again under its new address and password.
  DeviceRecord& record = *devices_.List().Records().At(pos_);
  EXPECT_EQ(devices_.List().Records().InfoAt(pos_).reach_ip, new_address);
  EXPECT_TRUE(record.HasState(kAttached));
  // The reattach leaves no session, so the read back below logs in again with the password the
  // record now keeps.
  EXPECT_FALSE(record.HasState(kLoggedIn));
  EXPECT_EQ(Text(record.settings.password, 16), kNewPassword);

  // What the device holds now.
  const devsim::model::DeviceSettings s = devices_.Engine().Settings(0);
  EXPECT_EQ(Text(s.name, 40), "written name");
  // time_zone holds the offset in seconds first, then the index.
  EXPECT_EQ(s.time_zone[0], 3600u);
  EXPECT_EQ(s.time_zone[1], 5u);
  EXPECT_EQ(Text(s.time_server, 40), "127.0.0.123");
  EXPECT_EQ(s.console, written.console);
  EXPECT_EQ(s.interfaces[0].ip, new_address);
  EXPECT_EQ(s.interfaces[0].netmask, written.netmask);
  EXPECT_EQ(s.interfaces[0].gateway, written.gateway);
  EXPECT_EQ(s.interfaces[0].ip_config, written.ip_config);
  EXPECT_EQ(s.interfaces[0].dns1, written.dns1);
  EXPECT_EQ(s.interfaces[0].dns2, written.dns2);
  EXPECT_EQ(s.snmp.enabled, written.snmp[0]);
  EXPECT_EQ(Text(s.snmp.texts[0], 40), "community-w");
  EXPECT_EQ(s.ports[0].baud, 19200u);
  EXPECT_EQ(s.ports[0].line, 0x03);
  EXPECT_EQ(s.ports[0].flow, 1);
  EXPECT_EQ(s.ports[0].fifo, written.fifo[0]);
  EXPECT_EQ(s.ports[0].interface, written.interface_type[0]);
  EXPECT_EQ(Text(s.ports[0].name, 16), "line A");
  EXPECT_EQ(s.ports[0].packing.bytes[0], written.data_packing[0][0]);
  EXPECT_EQ(s.ports[0].packing.value, 0x20u);
  EXPECT_EQ(s.ports[0].inactivity_time, 300u);
  EXPECT_EQ(s.ports[0].tcp_alive_time, 7u);
  EXPECT_EQ(s.ports[0].op_mode, 13);
  EXPECT_EQ(Text(s.ports[0].tcp_client.texts[0], 40), "127.0.0.20");
  EXPECT_EQ(s.ports[0].tcp_client.values[0], 5001);
  EXPECT_EQ(s.ip_filter_mode, 1);
  EXPECT_EQ(s.ip_filter[0].ip, inet_addr("127.0.0.0"));
  EXPECT_EQ(s.ip_filter[0].netmask, inet_addr("255.0.0.0"));
  EXPECT_EQ(s.ip_filter[0].flags, 1u);
  EXPECT_EQ(Text(s.mail.server, 40), "127.0.0.25");
  EXPECT_EQ(Text(s.mail_user, 16), "mailer");
  EXPECT_EQ(Text(s.mail_password, 16), "m-pass");
  EXPECT_EQ(s.alert[0], 7);
  EXPECT_EQ(s.alert[1], 3);
  EXPECT_EQ(s.alert[2], 1);
  // Only the low 24 bits carry the port_alert bytes; the two that were set give 0x010f.
  EXPECT_EQ(s.ports[0].alert & 0xffffffu, 0x010fu);
  EXPECT_EQ(Text(s.interfaces[0].location_target, 40), "127.0.0.30");
  EXPECT_EQ(s.interfaces[0].location_port, 4001);
  EXPECT_EQ(Text(s.password, 16), kNewPassword);
  EXPECT_EQ(s.dio_modes, 0x05);
  EXPECT_EQ(s.dio_states, 0x0a);

  // The device took its new address at its restart and answers there, to
  // the record attached under it: read everything back.
  EXPECT_EQ(devices_.Engine().AddressOf(0), new_address);
  // The device restarts after the write, so the reads wait until it answers at its new address.
  ASSERT_TRUE(WaitAnswering());
  failed = devices_.RunReadList(pos_);
  EXPECT_TRUE(failed.empty()) << "failed code 0x" << std::hex << (failed.empty() ? 0 : failed[0]);
  ASSERT_EQ(devices_.Run(pos_, op::kLogin), 1);  // with the new password the record now keeps
  ASSERT_EQ(devices_.Run(pos_, op::kGetMailAccount), 1);
  ASSERT_EQ(devices_.Run(pos_, op::kLogout), 1);

  const DeviceSettings& r = Record();
  // Byte comparison for fields that hold binary data or several values side by side.
  auto same = [](const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; };
  EXPECT_EQ(Text(r.server_name, 40), "written name");
  EXPECT_EQ(r.tz_offset_s, written.tz_offset_s);
  EXPECT_EQ(r.tz_index, written.tz_index);
  EXPECT_TRUE(same(r.device_time, written.device_time, sizeof r.device_time));
  EXPECT_EQ(Text(r.time_server, 40), "127.0.0.123");
  EXPECT_EQ(r.console, written.console);
  EXPECT_EQ(r.netmask, written.netmask);
  EXPECT_EQ(r.gateway, written.gateway);
  EXPECT_EQ(r.ip_config, written.ip_config);
  EXPECT_EQ(r.dns1, written.dns1);
  EXPECT_EQ(r.dns2, written.dns2);
  EXPECT_TRUE(same(r.snmp, written.snmp, sizeof r.snmp));
  EXPECT_EQ(r.serial[0].baud, 19200u);
  EXPECT_EQ(r.serial[0].line, written.serial[0].line);
  EXPECT_EQ(r.serial[0].flow, written.serial[0].flow);
  EXPECT_EQ(r.fifo[0], written.fifo[0]);
  EXPECT_EQ(r.interface_type[0], written.interface_type[0]);
  EXPECT_EQ(Text(r.port_name[0], 16), "line A");
  // Packing is compared in bytes 0 to 2 and 4 to 7; byte 3 is left out of the check.
  EXPECT_TRUE(same(r.data_packing[0], written.data_packing[0], 3));
  EXPECT_TRUE(same(r.data_packing[0] + 4, written.data_packing[0] + 4, 4));
  EXPECT_EQ(r.inactivity_time[0], 300);
  EXPECT_EQ(r.tcp_alive_time[0], 7);
  EXPECT_EQ(r.op_mode[0], 13u);
  // TcpClientHost and TcpClientPort read the text and the 16-bit port at byte 160 that
  // ChangeEveryGroup wrote.
  EXPECT_EQ(TcpClientHost(r, 0, 0), "127.0.0.20");
  EXPECT_EQ(TcpClientPort(r, 0, 0), 5001);
  EXPECT_EQ(r.ip_filter_switch, 1u);
  EXPECT_TRUE(same(r.ip_filter, written.ip_filter, sizeof r.ip_filter));
  EXPECT_TRUE(same(r.mail_alert, written.mail_alert, sizeof r.mail_alert));
  EXPECT_EQ(Text(r.mail_user, 16), "mailer");
  EXPECT_EQ(Text(r.mail_password, 16), "m-pass");
  // Six bytes: the three 16-bit alert words.
  EXPECT_TRUE(same(r.alert, written.alert, 6));
  EXPECT_TRUE(same(r.port_alert[0], written.port_alert[0], 3));
  EXPECT_EQ(Text(r.ip_location, 40), "127.0.0.30");
  EXPECT_EQ(ReadLe16(r.ip_location + 40), 4001);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.dio_mode[k], written.dio_mode[k]);
    EXPECT_EQ(r.dio_state[k], written.dio_state[k]);
  }
}

// Tag 8 writes the mode record of the port's new operating mode, whichever
// it is; the other modes' records stay as they were on the device.
TEST_F(JobsDevsimWriteTest, TheModeRecordOfEachOperatingModeIsWritten) {
  // Each case picks one operating mode, changes only that mode's record, and names how to check it
  // on the device; mode 2 has no check of its own, so its driver mode is compared instead.
  struct Case {
    std::uint32_t mode;
    void (*change)(DeviceSettings&);
    bool (*holds)(const devsim::model::SerialPort&);
  };
  // Mode 10 puts two 16-bit words at bytes 0 and 2 of the TCP server record, which the device must
  // report as command_port 4101 and local_port 3; mode 14 puts the local port at byte 48 of the
  // UDP record.
  const Case cases[] = {
      {2, [](DeviceSettings& w) { w.driver_mode[0] = static_cast<std::uint8_t>(w.driver_mode[0] ^ 1); },
       nullptr},
      {10, [](DeviceSettings& w) { WriteLe16(w.tcp_server_mode[0], 4101); WriteLe16(w.tcp_server_mode[0] + 2, 3); },
       [](const devsim::model::SerialPort& p) {
         return p.tcp_server.command_port == 4101 && p.tcp_server.local_port == 3;
       }},
      {14, [](DeviceSettings& w) { WriteLe16(w.udp_mode[0] + 48, 4202); },
       [](const devsim::model::SerialPort& p) { return p.udp.local_port == 4202; }},
  };
  ASSERT_TRUE(devices_.RunReadList(pos_).empty());
  ASSERT_EQ(devices_.Run(pos_, op::kLogin, 0, 0, std::string(kOldPassword)), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DeviceSettings& w = devices_.List().WorkRecord();
    // Each case starts again from the last read, so an earlier case reaches the next write only
    // through what the device now holds.
    w = Record();
    w.op_mode[0] = c.mode;
    c.change(w);
    // Taken before the write, for the mode 2 check.
    const std::uint8_t driver_mode = w.driver_mode[0];
    // Only tag 8 is written: the port's operating mode and the record of that mode.
    std::vector<std::uint32_t> failed = devices_.RunWriteList(pos_, {8});
    EXPECT_TRUE(failed.empty()) << "failed code 0x" << std::hex << (failed.empty() ? 0 : failed[0]);
    const devsim::model::SerialPort port = devices_.Engine().Settings(0).ports[0];
    EXPECT_EQ(port.op_mode, static_cast<std::int8_t>(c.mode));
    if (c.holds) {
      EXPECT_TRUE(c.holds(port));
    } else {
      EXPECT_EQ(port.driver_mode, driver_mode);
    }
    // The write restarts the device, so each case waits for it and reads the list again, which
    // also refreshes Record for the next case's copy.
    ASSERT_TRUE(WaitAnswering());
    ASSERT_TRUE(devices_.RunReadList(pos_).empty());
    EXPECT_EQ(Record().op_mode[0], c.mode);
  }
}

}  // namespace
}  // namespace lv::core
