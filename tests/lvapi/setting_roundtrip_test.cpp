// Every setting followed by the matching query returns what was set:
// devsim applies the commands to its model.
#include "session_fixture.h"

namespace lvtest {
namespace {

// Each test starts with a session on device 0, so every setting can be followed by its query.
class SettingRoundTripTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartSessions();
    h_ = LoggedIn();
  }
  int h_ = -1;
};

// Bytes count up from `seed` and wrap at 256 through the cast. Filled<364>(3) gives 3, 4, …, 255,
// 0, 1 and so on, so misplaced bytes show up in a comparison.
template <std::size_t N>
Bytes Filled(std::uint8_t seed) {
  Bytes bytes(N);
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i);
  return bytes;
}

TEST_F(SettingRoundTripTest, DeviceWideSettings) {
  char name[40];
  ASSERT_EQ(dsc_SetName(h_, "renamed"), 1);
  ASSERT_EQ(dsc_GetName(h_, name), 1);
  EXPECT_STREQ(name, "renamed");

  // It starts at -1, so a query that writes nothing cannot pass the check for 0.
  std::int32_t value = -1;
  ASSERT_EQ(dsc_SetWatchdog(h_, 0), 1);
  ASSERT_EQ(dsc_GetWatchdog(h_, &value), 1);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(dsc_SetDebug(h_, 7), 1);
  ASSERT_EQ(dsc_GetDebug(h_, &value), 1);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(dsc_SetConsole(h_, 2), 1);
  ASSERT_EQ(dsc_GetConsole(h_, &value), 1);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(dsc_RunOrStopUserAp(h_, 1), 1);
  ASSERT_EQ(dsc_GetAPStatus(h_, &value), 1);
  EXPECT_EQ(value, 1);

  // Eight 16-bit values make the 16 bytes that memcmp compares.
  const std::uint16_t time[8] = {2025, 6, 3, 17, 9, 30, 15, 500};
  std::uint16_t time_back[8];
  ASSERT_EQ(dsc_SetTime(h_, time), 1);
  ASSERT_EQ(dsc_GetTime(h_, time_back), 1);
  EXPECT_EQ(std::memcmp(time, time_back, 16), 0);

  ASSERT_EQ(dsc_SetTimeServer(h_, "time.example.invalid"), 1);
  ASSERT_EQ(dsc_GetTimeServer(h_, name), 1);
  EXPECT_STREQ(name, "time.example.invalid");

  std::int32_t first = 0, second = 0;
  ASSERT_EQ(dsc_SetTimeZone(h_, -5, 12), 1);
  ASSERT_EQ(dsc_GetTimeZone(h_, &first, &second), 1);
  EXPECT_EQ(first, -5);
  EXPECT_EQ(second, 12);

  // The first 40 bytes hold the server text padded with zeros (21 bytes including the terminator,
  // plus 19 zeros). The rest keeps the counting pattern.
  Bytes mail = Filled<364>(3);
  std::memcpy(mail.data(), "smtp.example.invalid", 21);
  std::memset(mail.data() + 21, 0, 19);
  Bytes mail_back(364);
  ASSERT_EQ(dsc_SetMailAlert(h_, mail.data()), 1);
  ASSERT_EQ(dsc_GetMailAlert(h_, mail_back.data()), 1);
  EXPECT_EQ(mail_back, mail);

  const std::uint16_t alert[3] = {1, 0x200, 0x3003};
  std::uint16_t a = 0, b = 0, c = 0;
  ASSERT_EQ(dsc_SetAlert(h_, alert), 1);
  ASSERT_EQ(dsc_GetAlert(h_, &a, &b, &c), 1);
  EXPECT_EQ((std::array<std::uint16_t, 3>{a, b, c}), (std::array<std::uint16_t, 3>{1, 0x200, 0x3003}));

  // The queries do not echo the values. The fourth channel, set to 1, reads back as 8, and a mode
  // of 1 on channel 1 reads back as 2.
  const std::int32_t states[4] = {1, 0, 0, 1};
  std::int32_t back[4];
  ASSERT_EQ(dsc_SetDIOState(h_, 0, 4, states), 1);
  ASSERT_EQ(dsc_GetDIOState(h_, 0, 4, back), 1);
  EXPECT_EQ((std::array<std::int32_t, 4>{back[0], back[1], back[2], back[3]}),
            (std::array<std::int32_t, 4>{1, 0, 0, 8}));
  ASSERT_EQ(dsc_SetDIOMode(h_, 1, 1, states), 1);
  ASSERT_EQ(dsc_GetDIOMode(h_, 1, 1, back), 1);
  EXPECT_EQ(back[0], 2);
}

TEST_F(SettingRoundTripTest, NetworkSettings) {
  std::uint32_t addr = 0;
  // Setting with interface 255 and reading with 0, and the other way round, checks that devsim
  // treats both as its one interface.
  ASSERT_EQ(dsc_SetNetmask(h_, 255, Ip("255.255.0.0")), 1);
  ASSERT_EQ(dsc_GetNetmask(h_, 0, &addr), 1);
  EXPECT_EQ(addr, Ip("255.255.0.0"));
  ASSERT_EQ(dsc_SetGateway(h_, 0, Ip("127.0.0.9")), 1);
  ASSERT_EQ(dsc_GetGateway(h_, 255, &addr), 1);
  EXPECT_EQ(addr, Ip("127.0.0.9"));
  std::int32_t mode = 0;
  ASSERT_EQ(dsc_SetIPConfig(h_, 255, 1), 1);
  ASSERT_EQ(dsc_GetIPConfig(h_, 255, &mode), 1);
  EXPECT_EQ(mode, 1);
  std::uint8_t location[44] = {};
  std::strcpy(reinterpret_cast<char*>(location), "127.0.0.7");
  location[40] = 0xc2;
  location[41] = 0x12;
  location[42] = 30;
  std::uint8_t location_back[44];
  ASSERT_EQ(dsc_SetIPLocation(h_, 255, location), 1);
  ASSERT_EQ(dsc_GetIPLocation(h_, 255, location_back), 1);
  EXPECT_EQ(Bytes(location_back, location_back + 44), Bytes(location, location + 44));
  std::uint32_t dns1 = 0, dns2 = 0;
  ASSERT_EQ(dsc_SetDNS(h_, 255, Ip("127.0.0.53"), Ip("127.0.0.54")), 1);
  ASSERT_EQ(dsc_GetDNS(h_, 0, &dns1, &dns2), 1);
  EXPECT_EQ(dns1, Ip("127.0.0.53"));
  EXPECT_EQ(dns2, Ip("127.0.0.54"));

  std::uint8_t entries[16 * 12] = {};
  for (std::size_t i = 0; i < 16; ++i) {
    // Shifting i by 24 bits changes the highest byte of the stored value for each entry, so the 16
    // entries differ.
    const std::uint32_t ip = Ip("10.1.0.0") + static_cast<std::uint32_t>(i << 24);
    std::memcpy(entries + 12 * i, &ip, 4);
    entries[12 * i + 8] = 1;
  }
  std::int32_t filter_mode = 0;
  std::uint8_t entries_back[16 * 12];
  ASSERT_EQ(dsc_SetIPFilter(h_, 1, entries), 1);
  ASSERT_EQ(dsc_GetIPFilter(h_, 0, &filter_mode, entries_back), 1);
  EXPECT_EQ(filter_mode, 1);
  EXPECT_EQ(Bytes(entries_back, entries_back + sizeof entries_back),
            Bytes(entries, entries + sizeof entries));

  // The address last: the device takes it at once.
  ASSERT_EQ(dsc_SetIP(h_, 255, Ip("127.0.1.1")), 1);
  ASSERT_EQ(dsc_GetIP(h_, 255, &addr), 1);
  EXPECT_EQ(addr, Ip("127.0.1.1"));
}

TEST_F(SettingRoundTripTest, PortSettings) {
  std::uint8_t line[8];
  ASSERT_EQ(dsc_SetSerialIOCtl(h_, 1, 16, 0x1b, 1), 1);  // 115200, 8E1, RTS/CTS
  ASSERT_EQ(dsc_GetSerialIOCtl(h_, 1, 0, line), 1);
  // Baud index 16 reads back as 115200 in four little-endian bytes, followed by the line byte and
  // the flow byte. Only the first 6 of the 8 bytes are compared.
  EXPECT_EQ(Bytes(line, line + 6), Cat({Le32(115200), B({0x1b, 1})}));

  std::uint8_t byte = 0;
  ASSERT_EQ(dsc_SetSerialFIFO(h_, 0, 1), 1);
  ASSERT_EQ(dsc_GetSerialFIFO(h_, 1, 0, &byte), 1);
  EXPECT_EQ(byte, 1);
  ASSERT_EQ(dsc_SetSerialInterface(h_, 1, 2), 1);
  ASSERT_EQ(dsc_GetSerialInterface(h_, 1, 0, &byte), 1);
  EXPECT_EQ(byte, 2);
  char names[16];
  ASSERT_EQ(dsc_SetSerialPortName(h_, 1, "console line"), 1);
  ASSERT_EQ(dsc_GetSerialPortName(h_, 1, names), 1);
  EXPECT_STREQ(names, "console line");
  std::int32_t modes[16];
  ASSERT_EQ(dsc_SetOPMode(h_, 1, 0x85), 1);
  ASSERT_EQ(dsc_GetOpMode(h_, 1, modes), 1);
  // The mode comes back sign-extended: 0x85 as int8 is -123.
  EXPECT_EQ(modes[0], static_cast<std::int8_t>(0x85));

  const std::uint8_t packing[8] = {1, 2, 3, 0, 0x10, 0x27, 0, 0};
  std::uint8_t packing_back[8];
  ASSERT_EQ(dsc_SetDataPacking(h_, 1, packing), 1);
  ASSERT_EQ(dsc_GetDataPacking(h_, 1, packing_back), 1);
  EXPECT_EQ(Bytes(packing_back, packing_back + 8), Bytes(packing, packing + 8));

  std::uint16_t time = 0;
  ASSERT_EQ(dsc_SetInactivityTime(h_, 1, 0x10203), 1);  // the low 16 bits count
  ASSERT_EQ(dsc_GetInactivityTime(h_, 1, &time), 1);
  EXPECT_EQ(time, 0x0203);
  ASSERT_EQ(dsc_SetTCPAlive(h_, 1, 9), 1);
  ASSERT_EQ(dsc_GetTCPAliveTime(h_, 1, &time), 1);
  EXPECT_EQ(time, 9);
  const std::uint8_t driver = 1;
  ASSERT_EQ(dsc_SetDriverMode(h_, 1, &driver), 1);
  ASSERT_EQ(dsc_GetDriverMode(h_, 1, &byte), 1);
  EXPECT_EQ(byte, 1);

  const std::uint8_t server[8] = {0x11, 0x27, 4, 0, 1, 0, 0, 0};
  std::uint8_t server_back[8];
  ASSERT_EQ(dsc_SetTCPSvrMode(h_, 1, server), 1);
  ASSERT_EQ(dsc_GetTCPServerMode(h_, 1, server_back), 1);
  // Only five bytes are compared, the same five that the request carries.
  EXPECT_EQ(Bytes(server_back, server_back + 5), Bytes(server, server + 5));

  Bytes client(172, 0);
  std::strcpy(reinterpret_cast<char*>(client.data()), "127.0.0.20");
  std::strcpy(reinterpret_cast<char*>(client.data() + 80), "127.0.0.22");
  for (int i = 0; i < 8; ++i) client[160 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  client[168] = 3;
  Bytes client_back(172);
  ASSERT_EQ(dsc_SetTCPCliMode(h_, 1, client.data()), 1);
  ASSERT_EQ(dsc_GetTCPClientMode(h_, 1, client_back.data()), 1);
  // Bytes 0 to 168 are compared. Byte 169 and later are not sent.
  EXPECT_EQ(Bytes(client_back.begin(), client_back.begin() + 169),
            Bytes(client.begin(), client.begin() + 169));

  // The last two bytes are zeroed, and only the first 50 are compared.
  Bytes udp = Filled<52>(9);
  udp[50] = udp[51] = 0;
  Bytes udp_back(52);
  ASSERT_EQ(dsc_SetUDPMode(h_, 1, udp.data()), 1);
  ASSERT_EQ(dsc_GetUDPMode(h_, 1, udp_back.data()), 1);
  EXPECT_EQ(Bytes(udp_back.begin(), udp_back.begin() + 50), Bytes(udp.begin(), udp.begin() + 50));

  const std::uint8_t port_alert[4] = {5, 6, 7, 0};
  std::uint32_t alerts[16] = {};
  ASSERT_EQ(dsc_SetPortAlert(h_, 1, port_alert), 1);
  ASSERT_EQ(dsc_GetPortAlert(h_, 1, alerts), 1);
  // The three alert bytes 5, 6 and 7 come back in the first value as 0x070605. The fourth byte was
  // 0.
  EXPECT_EQ(alerts[0], 0x070605u);
}

}  // namespace
}  // namespace lvtest
