// Model table, identity rule and the shared text functions as tables.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "lvadmin/core/devices/device_identity.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/platform_family.h"
#include "lvadmin/core/shared/port_texts.h"
#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/core/texts/message_texts.h"
#include "platform/os/os_class.h"

namespace lv::core {
namespace {

// Wraps inet_addr, so every address in these tests is in network byte order, the same form the
// records and the library functions use.
std::uint32_t Ip(const char* text) { return inet_addr(text); }

// Builds a record of the one model used throughout, with reach and device address equal; passing
// mac_last as 0 leaves the MAC all zero from the value-initialisation, which is the "no MAC known"
// case the identity rule treats apart.
_DS_INFO Info(const char* reach, std::uint8_t mac_last) {
  _DS_INFO info{};
  info.dev_id = 0x80007200;
  info.dev_type = 0x7219;
  info.reach_ip = info.dev_ip = Ip(reach);
  if (mac_last != 0) {
    const std::uint8_t mac[6] = {0x02, 0x4c, 0x56, 0, 0, mac_last};
    std::memcpy(info.mac, mac, 6);
  }
  return info;
}

// A known identifier and type pair gives its table row; an unknown pair gives FindModel -1, no
// ports and a name made of the two numbers in hexadecimal joined by a comma, e.g. 0x80007200 and
// 0x4200 give "80007200,4200".
TEST(ModelTable, RowsAndUnknownModels) {
  EXPECT_EQ(ModelName(0x80007200, 0x7219), "LV-7210S");
  EXPECT_EQ(ModelPortCount(0x80007200, 0x7219), 1);
  EXPECT_EQ(ModelKind(0x80007200, 0x7219), 1);
  EXPECT_EQ(ModelUpgradeTimeout(0x80007200, 0x7219), 40000u);
  EXPECT_EQ(ModelWebKernelExtra(0x80007200, 0x7219), 20000u);
  EXPECT_EQ(ModelKind(0x80007200, 0x7228), 2);
  EXPECT_EQ(FindModel(0x80007200, 0x7228), 4);
  EXPECT_EQ(ModelName(0x80007200, 0x4200), "80007200,4200");
  EXPECT_EQ(ModelPortCount(0x80007200, 0x4200), 0);
  EXPECT_EQ(FindModel(0x80007200, 0x4200), -1);
  EXPECT_EQ(FindModel(0, 0), 5);  // the all-zero rows count as a model
  EXPECT_EQ(ModelName(0, 0), "");
}

// Read from the table: at the same address two records match unless both MACs are set and differ;
// at another address they match only when both MACs are set and equal.
TEST(Identity, Rule) {
  struct Case { _DS_INFO n, h; bool same; const char* what; } cases[] = {
      {Info("127.0.1.1", 0), Info("127.0.1.1", 5), true, "same address, new MAC zero"},
      {Info("127.0.1.1", 5), Info("127.0.1.1", 0), true, "same address, held MAC zero"},
      {Info("127.0.1.1", 5), Info("127.0.1.1", 5), true, "same address, equal MACs"},
      {Info("127.0.1.1", 5), Info("127.0.1.1", 6), false, "same address, other MACs"},
      {Info("127.0.1.2", 0), Info("127.0.1.1", 5), false, "moved, new MAC zero"},
      {Info("127.0.1.2", 5), Info("127.0.1.1", 0), false, "moved, held MAC zero"},
      {Info("127.0.1.2", 5), Info("127.0.1.1", 5), true, "moved, equal MACs"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSameDevice(c.n, c.h), c.same) << c.what;
  // A different device type never matches, even with the same address and MAC.
  _DS_INFO other_type = Info("127.0.1.1", 5);
  other_type.dev_type = 0x7229;
  EXPECT_FALSE(IsSameDevice(other_type, Info("127.0.1.1", 5)));
}

// A record with a zero MAC and zero device address, as a restored target has, must not wipe the
// MAC, device address or local address already learned.
TEST(Identity, ZeroMacKeepsKnownIdentity) {
  _DS_INFO held = Info("127.0.1.1", 5);
  held.local_ip = Ip("127.0.0.1");
  held.dev_ip = Ip("10.0.0.9");
  _DS_INFO saved_target = Info("127.0.1.1", 0);
  saved_target.dev_ip = 0;
  UpdateDeviceInfo(held, saved_target);
  EXPECT_EQ(held.mac[5], 5);
  EXPECT_EQ(held.dev_ip, Ip("10.0.0.9"));
  EXPECT_EQ(held.local_ip, Ip("127.0.0.1"));
}

TEST(AddressText, Table) {
  EXPECT_EQ(IpText(0, false), "");
  EXPECT_EQ(IpText(kAllOnes, true), "");
  EXPECT_EQ(IpText(kAllOnes, false), "255.255.255.255");
  EXPECT_EQ(IpText(Ip("192.168.1.10"), true), "192.168.1.10");
  EXPECT_EQ(IpFromText("10.0.0.5", false), Ip("10.0.0.5"));
  EXPECT_EQ(IpFromText("0.0.0.0", true), kAllOnes);
  EXPECT_EQ(IpFromText("0.0.0.0", false), 0u);
  EXPECT_EQ(IpFromText("nonsense", false), kAllOnes);
  EXPECT_EQ(IpFromText("", true), kAllOnes);
  EXPECT_FALSE(IsValidHostIp(Ip("192.168.1.0")));
  EXPECT_FALSE(IsValidHostIp(Ip("192.168.1.255")));
  EXPECT_TRUE(IsValidHostIp(Ip("10.0.0.5")));
  // Both bounds of InRange are inclusive.
  EXPECT_TRUE(InRange(65535, 0, 65535));
  EXPECT_FALSE(InRange(0, 1, 99));
  const std::uint8_t mac[6] = {0x00, 0x0a, 0xbc, 0xde, 0xf0, 0x01};
  EXPECT_EQ(MacText(mac), "00:0A:BC:DE:F0:01");
}

// Typed addresses: strict decimal, never the octal or short forms that the
// classic conversion accepts.
TEST(AddressText, TypedAddressesAreStrictDecimal) {
  // Up to three digits per part, leading zeros read as decimal, so "010" is 10 and not octal 8;
  // anything else yields all ones.
  struct Case { const char* text; const char* expected; } cases[] = {
      {"192.168.1.10", "192.168.1.10"},
      {"192.168.001.010", "192.168.1.10"},
      {"010.0.0.1", "10.0.0.1"},
      {"255.255.255.254", "255.255.255.254"},
      {"0.0.0.1", "0.0.0.1"},
      {"1.2.3.256", nullptr},      // part above 255
      {"1.2.3.0255", nullptr},     // four digits
      {"1.2.3", nullptr},          // three parts
      {"1.2.3.4.5", nullptr},      // five parts
      {"10.1", nullptr},           // the classic short form
      {"0x0a.0.0.1", nullptr},     // hexadecimal
      {"1..3.4", nullptr},
      {" 1.2.3.4", nullptr},
      {"1.2.3.4 ", nullptr},
      {"1.2.3.-4", nullptr},
      {"1.2.3.+4", nullptr},
      {"", nullptr},
      {"abc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IpFromTypedText(c.text, false), c.expected ? Ip(c.expected) : kAllOnes);
  }
  // The zero address follows the same flag as IpFromText, whatever number of zeros each part is
  // written with.
  EXPECT_EQ(IpFromTypedText("0.0.0.0", false), 0u);
  EXPECT_EQ(IpFromTypedText("0.0.0.0", true), kAllOnes);
  EXPECT_EQ(IpFromTypedText("000.000.000.000", true), kAllOnes);
}

// NextToken returns the text before the separator and cuts it and the separator from the input;
// with no separator the whole text is returned and the input is left unchanged, so "b" gives token
// "b" and rest "b".
TEST(TextFunctions, NextTokenDurationSelection) {
  struct Case { std::string in, token, rest; } cases[] = {
      {"a,b", "a", "b"}, {"b", "b", "b"}, {",b", "", "b"}, {"", "", ""}};
  for (Case c : cases) {
    std::string text = c.in;
    EXPECT_EQ(NextToken(text, ","), c.token) << c.in;
    EXPECT_EQ(text, c.rest) << c.in;
  }
  // The argument counts days: 1.5 days is 1 day and 12 hours, written as
  // days:hours:minutes:seconds without zero padding.
  EXPECT_EQ(DurationText(1.5), "1:12:0:0");
  EXPECT_EQ(DurationText(0.0), "0:0:0:0");
  // 3725 seconds past two days is 1 hour, 2 minutes and 5 seconds.
  EXPECT_EQ(DurationText(2 + 3725.0 / 86400.0 + 1e-9), "2:1:2:5");
  // A folder that does not exist gives only the built-in texts; the second argument 1 names "Port
  // 2", so the index counts from zero.
  MessageTexts texts("/nonexistent");
  EXPECT_EQ(PortSelectionText(texts, 3, 1), "3 Port(s) Selected. 1st port is Port 2");
}

// Fields are 16-bit little-endian at offsets 0, 2, 6 and 8: the device year 124 becomes 2024 and
// month 11 becomes 12, an out-of-range day becomes 1 and the field at offset 8 passes through as
// it is.
TEST(TextFunctions, DeviceTimeClamps) {
  std::uint8_t device[16] = {}, system[16] = {};
  WriteLe16(device, 124);     // 2024
  WriteLe16(device + 2, 11);  // December
  WriteLe16(device + 6, 40);  // day out of range
  WriteLe16(device + 8, 13);
  DeviceTimeToSystemTime(device, system);
  EXPECT_EQ(ReadLe16(system), 2024);
  EXPECT_EQ(ReadLe16(system + 2), 12);
  EXPECT_EQ(ReadLe16(system + 6), 1);
  EXPECT_EQ(ReadLe16(system + 8), 13);
  WriteLe16(device + 2, 12);  // month 13
  DeviceTimeToSystemTime(device, system);
  EXPECT_EQ(ReadLe16(system + 2), 1);
}

// The OS class is reset after each change of LV_OSCLASS so that MaxComPorts sees the new setting;
// class 1 allows 128 ports, otherwise 256.
TEST(PlatformFamily, MaxComPorts) {
  setenv("LV_OSCLASS", "1", 1);
  lv::os::ResetOsClassForTests();
  EXPECT_EQ(MaxComPorts(), 128);
  unsetenv("LV_OSCLASS");
  lv::os::ResetOsClassForTests();
  EXPECT_EQ(MaxComPorts(), 256);
  EXPECT_FALSE(RefreshComPorts());  // no Zur32 library here
}

// The numbers are table indexes: 12 is 9600 and 16 is 115200 baud; parity 0 is None and 2 is Even;
// data 3 is 8 and 2 is 7 bits; stop 0 is 1 and 1 is 1.5; flow 1 is RTS/CTS and 2 is XON/XOFF.
TEST(PortTexts, ComMappingTexts) {
  const MessageTexts builtin(::testing::TempDir());
  EXPECT_EQ(ComModeText(builtin, 0, 0), "Hi-Performance, FIFO Enable");
  EXPECT_EQ(ComModeText(builtin, 1, 1), "Classical, FIFO Disable");
  EXPECT_EQ(ComSerialText(12, 0, 3, 0, 1), "9600, None, 8, 1, RTS/CTS");
  EXPECT_EQ(ComSerialText(16, 2, 2, 1, 2), "115200, Even, 7, 1.5, XON/XOFF");
}

// The "FIFO" tag is translated like every tag; the mode and switch words
// are the built-in ones whatever the message file says.
TEST(PortTexts, ComModeTextTakesOnlyTheFifoTagFromTheMessageFile) {
  // Only the tag numbered 90 changes the output; the values written under 60 to 63 in both
  // sections must be ignored.
  MessageTexts texts(::testing::TempDir());
  texts.WriteSectionText("Tag String", "90", "Puffer");
  for (const char* number : {"60", "61", "62", "63"}) {
    texts.WriteSectionText("Tag String", number, "translated");
    texts.WriteSectionText("Misc Message", number, "translated");
  }
  EXPECT_EQ(ComModeText(texts, 0, 0), "Hi-Performance, Puffer Enable");
  EXPECT_EQ(ComModeText(texts, 1, 1), "Classical, Puffer Disable");
}

// The line byte holds the data bits in its low two bits (5 plus the value), the stop bit in 0x04
// (1.5 with 5 data bits, otherwise 2) and the parity in 0x38; e.g. 0x1A gives 7 data bits, 1 stop
// bit and Even, while 0x10 prints no parity letter and flow 4 prints no name.
TEST(PortTexts, SerialParamsAndLineSignals) {
  DeviceSettings s{};
  struct Case { std::uint32_t baud; std::uint8_t line, flow; const char* text; } cases[] = {
      {9600, 0x03, 0, "9600,N,8,1,No flowctrl"}, {19200, 0x04, 1, "19200,N,5,1.5,RTS/CTS"},
      {300, 0x07, 2, "300,N,8,2,XON/XOFF"},      {115200, 0x0B, 3, "115200,O,8,1,DTR/DSR"},
      {1200, 0x1A, 4, "1200,E,7,1,"},            {2400, 0x28, 0, "2400,M,5,1,No flowctrl"},
      {4800, 0x38, 0, "4800,S,5,1,No flowctrl"}, {50, 0x10, 0, "50,5,1,No flowctrl"}};
  for (const Case& c : cases) {
    s.serial[3] = SerialIoCtl{c.baud, c.line, c.flow, {}};
    EXPECT_EQ(SerialParamText(s, 3), c.text);
  }
  MonitorFigures m{};
  // Three bits are set and three signals come out in upper case; the two clear ones are in lower
  // case.
  m.line_status[0] = 2 | 16 | 128;
  EXPECT_EQ(LineSignalText(m, 0), "RTS,dtr,CTS,dsr,DCD");
  // Port 16 lies past the serial table and gives empty text.
  EXPECT_EQ(SerialParamText(s, 16), "");
}

// Appends one raw connection entry: remote address at bytes 0 to 3 in network order, remote port
// at 8, local port at 10 (both little-endian), then protocol, state and serial port at 12, 13 and
// 14.
void AddConnection(MonitorFigures& m, const char* remote, std::uint16_t remote_port,
                   std::uint16_t local_port, std::uint8_t protocol, std::uint8_t state,
                   std::uint8_t serial_port) {
  std::uint8_t* e = m.conn_table[m.conn_count++];
  std::uint32_t ip = Ip(remote);
  std::memcpy(e, &ip, 4);
  WriteLe16(e + 8, remote_port);
  WriteLe16(e + 10, local_port);
  e[12] = protocol;
  e[13] = state;
  e[14] = serial_port;
}

// The 16-bit value at offset 14 of the kernel information selects the connection table layout: 1
// is the plain one, 2 the extended one.
void SetPlain(DeviceSettings& s, bool plain) { WriteLe16(s.kernel_info + 14, plain ? 1 : 2); }

TEST(PortTexts, StatesAndPeersInThePlainTable) {
  DeviceSettings s{};
  SetPlain(s, true);
  MonitorFigures m{};
  s.op_mode[0] = 2;
  EXPECT_EQ(PortStateText(s, m, 0), "Listen");
  AddConnection(m, "127.0.0.7", 3000, 950, 1, 4, 0);
  EXPECT_EQ(PortStateText(s, m, 0), "Connected");
  EXPECT_EQ(ConnectedIpText(s, m, 0), "[127.0.0.7:3000]");

  // In mode 10 only an established entry (state 4) on the listening port stored at offset 2
  // counts; the state-2 entry that follows is ignored.
  s.op_mode[0] = 10;
  WriteLe16(s.tcp_server_mode[0] + 2, 4001);
  EXPECT_EQ(PortStateText(s, m, 0), "Listen");
  AddConnection(m, "127.0.0.8", 3001, 4001, 1, 4, 0);
  AddConnection(m, "127.0.0.9", 3002, 4001, 1, 2, 0);  // not established
  EXPECT_EQ(PortStateText(s, m, 0), "Connected");
  EXPECT_EQ(ConnectedIpText(s, m, 0), "[127.0.0.8:3001]");

  // A client port whose only connection goes to its second destination.
  MonitorFigures client{};
  // Mode 13 takes the host text at offset 40 and the port at offset 162 of the client settings as
  // the destination to match against entries.
  s.op_mode[0] = 13;
  std::memcpy(s.tcp_client_mode[0] + 40, "127.0.0.20", 10);
  WriteLe16(s.tcp_client_mode[0] + 160 + 2, 5000);
  EXPECT_EQ(PortStateText(s, client, 0), "Connecting");
  AddConnection(client, "127.0.0.20", 5000, 1025, 1, 4, 0);
  EXPECT_EQ(PortStateText(s, client, 0), "Connected");
  EXPECT_EQ(ConnectedIpText(s, client, 0), "[127.0.0.20:5000]");
  // A host text filling its whole field without a terminating zero.
  std::memset(s.tcp_client_mode[0] + 40, '9', 40);
  EXPECT_EQ(PortStateText(s, client, 0), "Connecting");

  // In mode 14 only protocol-0 entries on the local port at offset 48 count, broadcast peers are
  // left out, and peers are shown without their port.
  MonitorFigures udp{};
  s.op_mode[0] = 14;
  WriteLe16(s.udp_mode[0] + 48, 4010);
  AddConnection(udp, "127.0.0.30", 6000, 4010, 0, 0, 0);
  AddConnection(udp, "255.255.255.255", 6000, 4010, 0, 0, 0);
  AddConnection(udp, "127.0.0.31", 6000, 4011, 0, 0, 0);
  AddConnection(udp, "127.0.0.32", 6000, 4010, 1, 4, 0);
  EXPECT_EQ(PortStateText(s, udp, 0), "Data Transfer");
  EXPECT_EQ(ConnectedIpText(s, udp, 0), "[127.0.0.30]");
  // Mode 7 has neither a state nor a peer text.
  s.op_mode[0] = 7;
  EXPECT_EQ(PortStateText(s, udp, 0), "");
  EXPECT_EQ(ConnectedIpText(s, udp, 0), "");
}

// In the extended table, entries are matched by their serial port byte counted from one, so the
// entry marked 1 does not belong to port index 1 but the one marked 2 does.
TEST(PortTexts, StatesAndPeersInTheExtendedTable) {
  DeviceSettings s{};
  SetPlain(s, false);
  MonitorFigures m{};
  s.op_mode[1] = 10;
  AddConnection(m, "127.0.0.7", 3000, 1, 0, 4, 1);  // port 1's entry
  EXPECT_EQ(PortStateText(s, m, 1), "Listen");
  AddConnection(m, "127.0.0.8", 3001, 1, 0, 4, 2);
  EXPECT_EQ(PortStateText(s, m, 1), "Connected");
  EXPECT_EQ(ConnectedIpText(s, m, 1), "[127.0.0.8:3001]");
  // Mode 14 lists every matching peer, each in its own brackets.
  s.op_mode[1] = 14;
  AddConnection(m, "127.0.0.9", 3002, 1, 0, 0, 2);
  EXPECT_EQ(ConnectedIpText(s, m, 1), "[127.0.0.8][127.0.0.9]");
  m.conn_count = 100000;  // a count beyond the table is bounded
  EXPECT_EQ(PortStateText(s, m, 1), "Data Transfer");
}

}  // namespace
}  // namespace lv::core
