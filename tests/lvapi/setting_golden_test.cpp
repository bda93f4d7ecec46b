// Setting requests byte for byte as the device receives them, written out
// from the protocol's layouts; the export checks that send nothing.
#include "session_fixture.h"

namespace lvtest {
namespace {

// Fixed value that SetMaskTickForTests installs, so that masked requests carry a known tick.
// SessionTest::TearDown removes it.
constexpr std::uint32_t kTick = 0x11223344;
std::uint32_t FixedTick() { return kTick; }

class SettingGoldenTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartSessions();
    h_ = LoggedIn();
    lvapi::SetMaskTickForTests(&FixedTick);
  }
  int h_ = -1;
};

// The body is 40 bytes. It holds the tick in little-endian order, then the new password padded to
// 16 and XORed with MD5 of the session password and that tick. Next come the tick in big-endian
// order and MD5 of the new password and the big-endian tick. The check at the end uses a second
// handle, so the device must have stored the new password.
TEST_F(SettingGoldenTest, PasswordChangeIsMaskedWithTheSessionPassword) {
  ASSERT_EQ(dsc_SetPassword(h_, "newpass"), 1);
  const Bytes le = Le32(kTick);
  const Bytes be = B({0x11, 0x22, 0x33, 0x44});
  EXPECT_EQ(LastReceived(), Cat({B({0x11, 1, 0, 40}), le,
                                 Xor16(Md5(kPassword, le.data()), Text("newpass", 16)), be,
                                 Md5("newpass", be.data())}));
  // The device took it: the next login needs the new password.
  int other = Attach(RecordOf(0), 200, 1);
  EXPECT_EQ(dsc_Login(other, kPassword), -1);
  EXPECT_EQ(dsc_Login(other, "newpass"), 1);
}

// Beyond the command byte, only the device's stored key is checked.
TEST_F(SettingGoldenTest, PrivateKeyUsesCommand10) {
  ASSERT_EQ(dsc_SetPrivateKey(h_, "key"), 1);
  EXPECT_EQ(LastReceived()[0], 0x0a);
  EXPECT_STREQ(engine_->Settings(0).private_key, "key");
}

// The body is 36 bytes: the tick, the user name in plain text and the mail password masked as in
// the password change. Retrieval (command 0x61) sends an empty body and hands back both texts
// unmasked.
TEST_F(SettingGoldenTest, MailAccountIsMaskedBothWays) {
  ASSERT_EQ(dsc_SetMailAcount(h_, "alice", "mailpw"), 1);
  const Bytes le = Le32(kTick);
  EXPECT_EQ(LastReceived(), Cat({B({0x60, 1, 0, 36}), le, Text("alice", 16),
                                 Xor16(Md5(kPassword, le.data()), Text("mailpw", 16))}));
  EXPECT_STREQ(engine_->Settings(0).mail_password, "mailpw");
  char user[16];
  char password[16];
  ASSERT_EQ(dsc_RetriveMailAcount(h_, user, password), 1);
  EXPECT_EQ(LastReceived(), B({0x61, 1, 0, 0}));
  EXPECT_STREQ(user, "alice");
  EXPECT_STREQ(password, "mailpw");
}

// The 164-byte record is a 4-byte field followed by four 40-byte texts at 4, 44, 84 and 124. On
// the wire the texts at 44 and 84 trade places, and GetSNMP trades them back, so the record reads
// back unchanged.
TEST_F(SettingGoldenTest, SnmpSwapsSecondAndThirdTextOnTheWire) {
  std::uint8_t record[164] = {};
  record[0] = 1;
  std::strcpy(reinterpret_cast<char*>(record + 4), "community");
  std::strcpy(reinterpret_cast<char*>(record + 44), "second");
  std::strcpy(reinterpret_cast<char*>(record + 84), "third");
  std::strcpy(reinterpret_cast<char*>(record + 124), "fourth");
  ASSERT_EQ(dsc_SetSNMP(h_, record), 1);
  EXPECT_EQ(LastReceived(), Cat({B({0x28, 1, 0, 164, 1, 0, 0, 0}), Text("community", 40),
                                 Text("third", 40), Text("second", 40), Text("fourth", 40)}));
  std::uint8_t back[164] = {};
  ASSERT_EQ(dsc_GetSNMP(h_, back), 1);
  EXPECT_EQ(Bytes(back, back + 164), Bytes(record, record + 164));
}

// The 172-byte record holds 160 bytes of text, 8 bytes at 160, and byte 168. The port goes to
// offset 4 and byte 168 to offset 5, followed by the 160 text bytes and the 8 bytes. That makes 4
// + 160 + 8 = 172, the value in the length byte.
TEST_F(SettingGoldenTest, TcpClientModeMovesByte168ToOffset5) {
  std::uint8_t record[172] = {};
  std::strcpy(reinterpret_cast<char*>(record), "host-a");
  std::strcpy(reinterpret_cast<char*>(record + 120), "host-d");
  for (int i = 0; i < 8; ++i) record[160 + i] = static_cast<std::uint8_t>(0x10 + i);
  record[168] = 0x5a;
  record[169] = 0x77;  // unused: not sent
  ASSERT_EQ(dsc_SetTCPCliMode(h_, 1, record), 1);
  Bytes texts(160, 0);
  std::memcpy(texts.data(), record, 160);
  EXPECT_EQ(LastReceived(), Cat({B({0x48, 1, 0, 172, 1, 0x5a, 0, 0}), texts,
                                 B({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17})}));
}

// In every case the fourth byte is the length of the body after the 4-byte header, for example 40
// for a name text of 40 bytes. Each call must succeed and must be the last request the device
// received.
TEST_F(SettingGoldenTest, RequestLayouts) {
  struct Case {
    const char* name;
    std::function<std::int32_t()> call;
    Bytes expected;
  };
  const std::uint8_t time[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The fourth byte (0x99) is not sent. The request carries the port, bytes 0 to 2, and then bytes
  // 4 to 7.
  const std::uint8_t packing[8] = {1, 2, 3, 0x99, 0x78, 0x56, 0x34, 0x12};
  // Only the first five bytes go out, after the port padded to four bytes, which makes a body of
  // 9.
  const std::uint8_t server[8] = {0xa1, 0x0f, 0x02, 0x00, 0x07, 0x99, 0x99, 0x99};
  // Each value goes out low byte first (0x0102 as 2, 1), and two zero bytes follow.
  const std::uint16_t alert[3] = {0x0102, 0x0304, 0x0506};
  // The fourth byte goes out as 0 whatever its value.
  const std::uint8_t port_alert[4] = {7, 8, 9, 0x99};
  const std::int32_t dio[2] = {0, 5};
  std::uint8_t location[44] = {};
  std::strcpy(reinterpret_cast<char*>(location), "10.0.0.9");
  // Bytes 40 to 43 follow the 40-byte text unchanged.
  location[40] = 0x34; location[41] = 0x12; location[42] = 0x3c; location[43] = 0;
  const Case cases[] = {
      {"name", [&] { return dsc_SetName(h_, "dev"); }, Cat({B({0x10, 1, 0, 40}), Text("dev", 40)})},
      {"watchdog", [&] { return dsc_SetWatchdog(h_, 0x101); }, B({0x12, 1, 0, 1, 1})},
      {"time", [&] { return dsc_SetTime(h_, time); },
       Cat({B({0x1a, 1, 0, 16}), Bytes(time, time + 16)})},
      {"zone", [&] { return dsc_SetTimeZone(h_, 8, 3); },
       Cat({B({0x1c, 1, 0, 8}), Le32(8), Le32(3)})},
      {"ip", [&] { return dsc_SetIP(h_, 255, Ip("127.0.1.1")); },
       B({0x21, 1, 0, 6, 127, 0, 1, 1, 255, 0})},
      {"ipconfig", [&] { return dsc_SetIPConfig(h_, 0, 1); }, B({0x24, 1, 0, 3, 0, 0, 1})},
      {"location", [&] { return dsc_SetIPLocation(h_, 255, location); },
       Cat({B({0x25, 1, 0, 48, 255, 0, 0, 0}), Text("10.0.0.9", 40), B({0x34, 0x12, 0x3c, 0})})},
      {"dns", [&] { return dsc_SetDNS(h_, 255, Ip("127.0.0.53"), Ip("127.0.0.54")); },
       B({0x27, 1, 0, 12, 255, 0, 0, 0, 127, 0, 0, 53, 127, 0, 0, 54})},
      {"serial", [&] { return dsc_SetSerialIOCtl(h_, 1, 16, 3, 1); }, B({0x31, 1, 0, 4, 1, 16, 3, 1})},
      {"portname", [&] { return dsc_SetSerialPortName(h_, 1, "line"); },
       Cat({B({0x37, 1, 0, 20, 1, 0, 0, 0}), Text("line", 16)})},
      {"opmode", [&] { return dsc_SetOPMode(h_, 1, 3); }, B({0x41, 1, 0, 4, 1, 3, 0, 0})},
      {"packing", [&] { return dsc_SetDataPacking(h_, 1, packing); },
       B({0x42, 1, 0, 8, 1, 1, 2, 3, 0x78, 0x56, 0x34, 0x12})},
      {"inactivity", [&] { return dsc_SetInactivityTime(h_, 1, 0x12345); },
       B({0x44, 1, 0, 8, 1, 0, 0, 0, 0x45, 0x23, 0, 0})},
      {"driver", [&] { const std::uint8_t m = 2; return dsc_SetDriverMode(h_, 1, &m); },
       B({0x46, 1, 0, 2, 1, 2})},
      {"tcpserver", [&] { return dsc_SetTCPSvrMode(h_, 1, server); },
       B({0x47, 1, 0, 9, 1, 0, 0, 0, 0xa1, 0x0f, 0x02, 0x00, 0x07})},
      {"alert", [&] { return dsc_SetAlert(h_, alert); }, B({0x52, 1, 0, 8, 2, 1, 4, 3, 6, 5, 0, 0})},
      {"portalert", [&] { return dsc_SetPortAlert(h_, 1, port_alert); },
       B({0x53, 1, 0, 8, 1, 0, 0, 0, 7, 8, 9, 0})},
      {"clearlog", [&] { return dsc_ClearLog(h_); }, B({0x54, 1, 0, 0})},
      {"userap", [&] { return dsc_RunOrStopUserAp(h_, 1); }, B({0x09, 1, 0, 1, 1})},
      {"diostate", [&] { return dsc_SetDIOState(h_, 1, 2, dio); }, B({0x63, 1, 0, 4, 1, 1, 2, 0x04})},
      {"diomode", [&] { return dsc_SetDIOMode(h_, 2, 1, dio + 1); }, B({0x62, 1, 0, 4, 0, 2, 1, 0x04})},
  };
  // The case name is streamed so that a failure points at its row.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 1) << c.name;
    EXPECT_EQ(LastReceived(), c.expected) << c.name;
  }
}

// Entry bytes count up from 0, so each request shows which entry it carries. Requests 0 to 15 have
// 1 in byte 4, the index in byte 5 and entry i's 12 bytes. The 17th has the mode (2) in byte 4 and
// entry 0's bytes again.
TEST_F(SettingGoldenTest, IpFilterSendsSixteenEntriesThenTheMode) {
  std::uint8_t entries[16 * 12];
  for (std::size_t i = 0; i < sizeof entries; ++i) entries[i] = static_cast<std::uint8_t>(i);
  const std::size_t before = ReceivedCount();
  ASSERT_EQ(dsc_SetIPFilter(h_, 2, entries), 1);
  auto all = Received();
  ASSERT_EQ(all.size() - before, 17u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(all[before + static_cast<std::size_t>(i)],
              Cat({B({0x51, 1, 0, 16, 1, i, 0, 0}), Bytes(entries + 12 * i, entries + 12 * i + 12)}));
  }
  EXPECT_EQ(all.back(), Cat({B({0x51, 1, 0, 16, 2, 0, 0, 0}), Bytes(entries, entries + 12)}));
}

// Only the entry request with index 3 is refused, so requests 0 to 3 go out (4 in all) and the
// call stops there with -5.
TEST_F(SettingGoldenTest, IpFilterStopsAtTheFirstRefusal) {
  devsim::session::SessionFaultPlan plan;
  plan.status_for = [](const Bytes& r) { return r[0] == 0x51 && r[5] == 3 ? 0xfb : -1; };
  server_->SetFaults(0, plan);
  std::uint8_t entries[16 * 12] = {};
  const std::size_t before = ReceivedCount();
  EXPECT_EQ(dsc_SetIPFilter(h_, 1, entries), -5);
  EXPECT_EQ(ReceivedCount() - before, 4u);
}

// The second handle logs in before `before` is read, so its login requests are not counted. All
// results are computed in the array initializer before the count is compared. Interface 255 passes
// while 65 for the address and 0 for DNS fail, and so do a 40-character name, null buffers, a port
// of 17 or -1 and a DIO range of 3 + 2.
TEST_F(SettingGoldenTest, ArgumentChecksSendNothing) {
  std::string forty(40, 'n');
  std::uint8_t record[172] = {};
  _DS_INFO other_model = RecordOf(0);
  other_model.dev_type = 0x5119;  // not a 0x72xx model
  int other = Attach(other_model, 200, 1);
  ASSERT_EQ(dsc_Login(other, kPassword), 1);
  const std::size_t before = ReceivedCount();
  const std::pair<const char*, std::int32_t> results[] = {
      {"ip .255", dsc_SetIP(h_, 255, Ip("10.0.0.255"))},
      {"ip .0", dsc_SetIP(h_, 255, Ip("10.0.0.0"))},
      {"ip iface 65", dsc_SetIP(h_, 65, Ip("10.0.0.1"))},
      {"dns iface 0", dsc_SetDNS(h_, 0, 0, 0)},
      {"name 40", dsc_SetName(h_, forty.c_str())},
      {"name null", dsc_SetName(h_, nullptr)},
      {"time null", dsc_SetTime(h_, nullptr)},
      {"timeserver null", dsc_SetTimeServer(h_, nullptr)},
      {"filter null", dsc_SetIPFilter(h_, 1, nullptr)},
      {"snmp null", dsc_SetSNMP(h_, nullptr)},
      {"mail null", dsc_SetMailAcount(h_, "a", nullptr)},
      {"baud 18 on 72xx", dsc_SetSerialIOCtl(h_, 1, 18, 3, 0)},
      {"serial bad handle", dsc_SetSerialIOCtl(512, 1, 1, 3, 0)},
      {"port 17", dsc_SetSerialFIFO(h_, 17, 1)},
      {"port -1", dsc_SetTCPCliMode(h_, -1, record)},
      {"client null", dsc_SetTCPCliMode(h_, 1, nullptr)},
      {"dio range", dsc_SetDIOState(h_, 3, 2, reinterpret_cast<const std::int32_t*>(record))},
      {"dio negative", dsc_SetDIOMode(h_, -1, 1, reinterpret_cast<const std::int32_t*>(record))},
      {"dio null", dsc_SetDIOMode(h_, 0, 1, nullptr)},
  };
  for (const auto& [name, result] : results) EXPECT_EQ(result, -5) << name;
  EXPECT_EQ(ReceivedCount(), before);
  // Baud index 18 is the model's own business elsewhere: it goes out.
  EXPECT_EQ(dsc_SetSerialIOCtl(other, 1, 18, 3, 0), -5);  // devsim knows no index 18
  EXPECT_EQ(ReceivedCount(), before + 1);
  // Interface 1 passes the local check and is refused by devsim. The count after this call is not
  // checked.
  EXPECT_EQ(dsc_SetDNS(h_, 1, Ip("127.0.0.53"), 0), -5);   // devsim has interface 0 only
}

// The line settings' model check reads the handle's record and comes before
// the session check: a 0x72xx model refuses baud index 18 with -5 even
// without a session; an index it knows still needs the session.
TEST_F(SettingGoldenTest, SerialLineModelCheckComesBeforeTheSessionCheck) {
  int h = Attach(RecordOf(0), 200, 1);  // a 0x72xx model, not logged in
  EXPECT_EQ(dsc_SetSerialIOCtl(h, 1, 18, 3, 0), -5);
  EXPECT_EQ(dsc_SetSerialIOCtl(h, 1, 17, 3, 0), -12);
  EXPECT_EQ(dsc_SetSerialIOCtl(h, 17, 1, 3, 0), -12);  // the port is checked after the session
}

// Every setting, and the mail retrieval, on a handle without a session gives -12. The 400 zero
// bytes cover the largest record used here (364 bytes for the mail alert). The index is streamed
// to name the failing call.
TEST_F(SettingGoldenTest, EverySettingWithoutSessionGivesMinus12) {
  int h = Attach(RecordOf(0), 200, 1);
  std::uint8_t any[400] = {};
  const std::int32_t dio[1] = {1};
  const std::int32_t results[] = {
      dsc_SetName(h, "x"), dsc_SetWatchdog(h, 1), dsc_SetDebug(h, 1), dsc_SetConsole(h, 1),
      dsc_SetTime(h, any), dsc_SetTimeServer(h, "x"), dsc_SetTimeZone(h, 1, 1),
      dsc_SetIP(h, 255, Ip("10.0.0.1")), dsc_SetNetmask(h, 255, 0), dsc_SetGateway(h, 255, 0),
      dsc_SetIPConfig(h, 255, 0), dsc_SetIPLocation(h, 255, any), dsc_SetDNS(h, 255, 0, 0),
      dsc_SetSNMP(h, any), dsc_SetMailAlert(h, any), dsc_SetAlert(h, reinterpret_cast<std::uint16_t*>(any)),
      dsc_SetSerialIOCtl(h, 1, 1, 1, 1), dsc_SetSerialFIFO(h, 1, 1), dsc_SetSerialInterface(h, 1, 1),
      dsc_SetSerialPortName(h, 1, "x"), dsc_SetOPMode(h, 1, 1), dsc_SetDataPacking(h, 1, any),
      dsc_SetInactivityTime(h, 1, 1), dsc_SetTCPAlive(h, 1, 1), dsc_SetDriverMode(h, 1, any),
      dsc_SetTCPSvrMode(h, 1, any), dsc_SetTCPCliMode(h, 1, any), dsc_SetUDPMode(h, 1, any),
      dsc_SetIPFilter(h, 1, any), dsc_SetPortAlert(h, 1, any), dsc_SetDIOMode(h, 0, 1, dio),
      dsc_SetDIOState(h, 0, 1, dio), dsc_SetMailAcount(h, "a", "b"),
      dsc_RetriveMailAcount(h, reinterpret_cast<char*>(any), reinterpret_cast<char*>(any + 16)),
      dsc_ClearLog(h), dsc_RunOrStopUserAp(h, 1), dsc_SaveAndRestart(h), dsc_SetPassword(h, "x"),
      dsc_SetPrivateKey(h, "x")};
  for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], -12) << i;
}

}  // namespace
}  // namespace lvtest
