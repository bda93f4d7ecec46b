// Every UDP query against devsim, byte for byte: the call, the request
// devsim receives, the reply devsim sends and the caller's output, each
// written out from the protocol's layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "devsim/model/device_settings.h"
#include "tests/lvapi/lvapi_fixture.h"
#include "tests/lvapi/query_bytes.h"

namespace lvtest {
namespace {

using devsim::model::DeviceSettings;

// Clears the whole field before copying at most N-1 characters, so the last byte is always NUL and
// longer text is cut short. For example, "Hall-7" in a char[40] gives 6 characters followed by 34
// zero bytes.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

// One row for each query export. Each row holds the call, the settings change made before
// attaching, and the exact request, reply and caller-output bytes expected.
struct GoldenCase {
  const char* name;
  // The command byte of the query. The test looks up both the received request and the sent reply
  // by this byte.
  std::uint8_t key;
  // May be empty; the test then keeps the settings devsim gives device 0.
  std::function<void(DeviceSettings&)> setup;
  // Runs the export on handle h with its outputs in *out (filled with
  // kUntouched first); returns its result.
  std::function<int32_t(int32_t h, Bytes* out)> call;
  // The datagram exactly as devsim logged it on receipt.
  Bytes request;
  // The datagram exactly as devsim logged it when sending.
  Bytes reply;
  // The whole output buffer after the call. Bytes the export must not write still appear here as
  // kUntouched.
  Bytes output;
};

// Lets gtest print a failing case by its name instead of dumping the structure.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// Output buffers: `size` bytes of kUntouched; p<T>(out, at) points into them.
Bytes* Fresh(Bytes* out, std::size_t size) {
  // Filling with kUntouched makes any byte the export writes, or fails to write, visible in the
  // comparison. In GetAPInfo, for example, two gap bytes must come back still untouched.
  out->assign(size, kUntouched);
  return out;
}
template <typename T>
T* P(Bytes* out, std::size_t at = 0) {
  // Points at byte `at` of the buffer. The buffer must already have its final size from Fresh,
  // because resizing the vector would invalidate the pointer.
  return reinterpret_cast<T*>(out->data() + at);
}

// Three connections of the device, and their 16 wire bytes.
void ThreeConnections(DeviceSettings& s) {
  // Three connections exist while the netstat cases ask for only two, so the tests also check that
  // the count limit is honoured.
  s.connection_count = 3;
  for (int i = 0; i < 3; ++i) {
    auto& c = s.connections[i];
    c = {};
    // inet_addr yields network byte order, so the wire bytes in ConnectionWire read in dotted
    // order: 127, 0, 1, 1.
    c.local_ip = inet_addr("127.0.1.1");
    c.remote_ip = inet_addr("127.0.0.9");
    c.local_port = static_cast<std::uint16_t>(4001 + i);
    c.remote_port = 0x1234;
    c.protocol = 6;
    // States 1, 2 and 3 differ for each entry, so entries that were swapped or repeated would fail
    // the comparison.
    c.state = static_cast<std::uint8_t>(i + 1);
    c.serial_port = 1;
  }
}
// Sixteen bytes per connection: local IP, remote IP, local port LE16, remote port 0x1234 LE16,
// then protocol, state, serial port and a zero byte. For i = 1 this is 127,0,1,1, 127,0,0,9, A2
// 0F, 34 12, 6, 2, 1, 0.
Bytes ConnectionWire(int i) {
  return Cat({B({127, 0, 1, 1, 127, 0, 0, 9}), Le16(4001 + static_cast<unsigned>(i)), Le16(0x1234),
              B({6, i + 1, 1, 0})});
}

// Gives the two ports different values, so each per-port query shows which port's data ended up
// where. Port 1 carries almost every mode field; port 2 sets only a few.
void TwoPorts(DeviceSettings& s) {
  s.port_count = 2;
  auto& p1 = s.ports[0];
  auto& p2 = s.ports[1];
  // The wire packs these as baud LE32 followed by the line and flow bytes, e.g. 115200, 3, 1 for
  // port 1.
  p1.baud = 115200; p1.line = 3; p1.flow = 1;
  p2.baud = 9600; p2.line = 3; p2.flow = 0;
  p1.fifo = 1; p2.fifo = 0;
  p1.interface = 0; p2.interface = 2;
  p1.line_status = 0x60;
  // Counters 1 to 4 make the order of the four LE32 counts in GetSerialDataCount checkable.
  for (std::uint32_t i = 0; i < 4; ++i) p1.counters[i] = i + 1;
  Put(p1.name, "COM-A");
  Put(p2.name, "Port2");
  // The reply carries -3 as the single byte 0xfd, and the expected output is 0xfffffffd, the byte
  // widened with its sign.
  p1.op_mode = -3; p2.op_mode = 10;
  // On the wire: the three bytes 1, 2, 3, one zero byte, then 0x100 as LE32 (00 01 00 00).
  p1.packing = {{1, 2, 3}, 0x100};
  // Wider than 16 bits on purpose. The reply sends LE32 0x12345, but the caller's uint16 output
  // holds only 45 23, the low half.
  p1.inactivity_time = 0x12345;
  p1.tcp_alive_time = 7;
  p1.driver_mode = 1;
  // The reply encodes these as LE16 4001, LE16 4 and the byte 1.
  p1.tcp_server = {4001, 4, 1};
  Put(p1.tcp_client.texts[0], "host");
  p1.tcp_client.values[0] = 4001;
  p1.tcp_client.mode = 1;
  // The first UDP range, sent as the two addresses plus LE32 5000. The local port appears
  // separately at reply offset 72.
  p1.udp.ranges[0] = {inet_addr("127.0.0.2"), inet_addr("127.0.0.9"), 5000};
  p1.udp.local_port = 4001;
  // Distinct alert words per port, so GetPortAlert's two LE32 outputs can be told apart.
  p1.alert = 0x11; p2.alert = 0x22;
}

const GoldenCase kCases[] = {
    {"Locate", 0x02, {}, [](int32_t h, Bytes* out) { Fresh(out, 0); return dsc_Locate(h, 0x12345678); },
     Request(0x02, B({0x78, 0x56})), Reply(0x02, 20, {}), {}},
    {"GetName", 0x10, [](DeviceSettings& s) { Put(s.name, "Hall-7"); },
     [](int32_t h, Bytes* out) { return dsc_GetName(h, P<char>(Fresh(out, 40))); },
     Request(0x10, {}), Reply(0x10, 60, {{20, Text("Hall-7", 6)}}), Text("Hall-7", 40)},
    {"GetFsInfo", 0x11,
     [](DeviceSettings& s) { for (int i = 0; i < 48; ++i) s.fs_info[i] = static_cast<std::uint8_t>(i + 1); },
     [](int32_t h, Bytes* out) { return dsc_GetFsInfo(h, Fresh(out, 48)->data()); },
     Request(0x11, {}),
     Reply(0x11, 68, {{20, B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                              25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48})}}),
     B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48})},
    {"GetWatchdog", 0x12, [](DeviceSettings& s) { s.watchdog = 2; },
     [](int32_t h, Bytes* out) { return dsc_GetWatchdog(h, P<int32_t>(Fresh(out, 4))); },
     Request(0x12, {}), Reply(0x12, 22, {{20, B({2, 0})}}), Le32(1)},
    {"GetDebug", 0x13, [](DeviceSettings& s) { s.debug = 0x0304; },
     [](int32_t h, Bytes* out) { return dsc_GetDebug(h, P<int32_t>(Fresh(out, 4))); },
     Request(0x13, {}), Reply(0x13, 22, {{20, B({4, 3})}}), Le32(0x0304)},
    {"GetNetstat", 0x14, ThreeConnections,
     [](int32_t h, Bytes* out) {
       // Room for the count plus three entries (4 + 48 = 52 bytes), while the call asks for only
       // 2. The last 16 bytes therefore stay as Fresh left them, and the expected output is padded
       // to 52.
       Fresh(out, 4 + 3 * 16);
       // The count goes into the first int32, and the entries are written from byte 4 onward.
       return dsc_GetNetstat(h, 2, P<int32_t>(out), out->data() + 4);
     },
     Request(0x14, B({0, 2})),
     Reply(0x14, 56, {{20, B({0, 2})}, {24, ConnectionWire(0)}, {40, ConnectionWire(1)}}),
     Pad(Cat({Le32(2), ConnectionWire(0), ConnectionWire(1)}), 52)},
    {"GetAPInfo", 0x15,
     [](DeviceSettings& s) {
       // Each field gets a distinct value so that its offset on the wire (name 20, a 60, b 64, c
       // 66, d 72) can be checked separately.
       Put(s.ap_info.name, "ap");
       s.ap_info.a = 0x11223344; s.ap_info.b = 0x5566;
       s.ap_info.c[0] = 1; s.ap_info.c[1] = 2; s.ap_info.c[2] = 3; s.ap_info.c[3] = 4;
       // In the caller's _APINFO, d sits at byte 52 after a 50-byte run. The two bytes between c
       // and d are expected to stay kUntouched, so the export does not write them.
       s.ap_info.d = 0x99aabbcc;
     },
     [](int32_t h, Bytes* out) { return dsc_GetAPInfo(h, P<_APINFO>(Fresh(out, sizeof(_APINFO)))); },
     Request(0x15, {}),
     Reply(0x15, 76, {{20, Text("ap", 2)}, {60, Le32(0x11223344)}, {64, Le16(0x5566)},
                      {66, B({1, 2, 3, 4})}, {72, Le32(0x99aabbcc)}}),
     Cat({Text("ap", 40), Le32(0x11223344), Le16(0x5566), B({1, 2, 3, 4}),
          B({kUntouched, kUntouched}), Le32(0x99aabbcc)})},
    {"GetKernelInfo", 0x16, [](DeviceSettings& s) { s.kernel = {0x01020304, 5, 6, 1, 1}; },
     [](int32_t h, Bytes* out) { return dsc_GetKernelInfo(h, Fresh(out, 16)->data()); },
     Request(0x16, {}),
     Reply(0x16, 36, {{20, Cat({Le32(0x01020304), Le32(5), Le32(6), Le16(1), Le16(1)})}}),
     Cat({Le32(0x01020304), Le32(5), Le32(6), Le16(1), Le16(1)})},
    {"GetAPStatus", 0x17, [](DeviceSettings& s) { s.ap_status = 7; },
     [](int32_t h, Bytes* out) { return dsc_GetAPStatus(h, P<int32_t>(Fresh(out, 4))); },
     Request(0x17, {}), Reply(0x17, 22, {{20, B({7, 0})}}), Le32(7)},
    {"GetEnvironmentMode", 0x18, [](DeviceSettings& s) { s.environment_mode = 0x8001; },
     [](int32_t h, Bytes* out) { return dsc_GetEnvironmentMode(h, P<int32_t>(Fresh(out, 4))); },
     Request(0x18, {}), Reply(0x18, 22, {{20, B({1, 0x80})}}), Le32(0x8001)},
    {"GetConsole", 0x19, [](DeviceSettings& s) { s.console = 1; },
     [](int32_t h, Bytes* out) { return dsc_GetConsole(h, P<int32_t>(Fresh(out, 4))); },
     Request(0x19, {}), Reply(0x19, 22, {{20, B({1, 0})}}), Le32(1)},
    {"GetTime", 0x1a, [](DeviceSettings& s) { s.time = {{2024, 5, 5, 3, 14, 15, 9, 26}}; },
     [](int32_t h, Bytes* out) { return dsc_GetTime(h, Fresh(out, 16)->data()); },
     Request(0x1a, {}),
     Reply(0x1a, 36, {{20, Cat({Le16(2024), Le16(5), Le16(5), Le16(3), Le16(14), Le16(15), Le16(9), Le16(26)})}}),
     Cat({Le16(2024), Le16(5), Le16(5), Le16(3), Le16(14), Le16(15), Le16(9), Le16(26)})},
    {"GetTimeServer", 0x1b, [](DeviceSettings& s) { Put(s.time_server, "ntp.lan"); },
     [](int32_t h, Bytes* out) { return dsc_GetTimeServer(h, P<char>(Fresh(out, 40))); },
     Request(0x1b, {}), Reply(0x1b, 60, {{20, Text("ntp.lan", 7)}}), Text("ntp.lan", 40)},
    {"GetTimeZone", 0x1c, [](DeviceSettings& s) { s.time_zone[0] = 8; s.time_zone[1] = 0xffffffff; },
     [](int32_t h, Bytes* out) {
       // Two separate int32 outputs at bytes 0 and 4. The second, 0xffffffff, must pass through as
       // all ones.
       Fresh(out, 8);
       return dsc_GetTimeZone(h, P<int32_t>(out), P<int32_t>(out, 4));
     },
     Request(0x1c, {}), Reply(0x1c, 28, {{20, Le32(8)}, {24, Le32(0xffffffff)}}),
     Cat({Le32(8), Le32(0xffffffff)})},
    {"GetNetstat_ex", 0x1d, ThreeConnections,
     [](int32_t h, Bytes* out) {
       // Unlike GetNetstat, the buffer here fits exactly the count plus two entries, so the
       // expected output has no padding.
       Fresh(out, 4 + 2 * 16);
       return dsc_GetNetstat_ex(h, 2, P<int32_t>(out), out->data() + 4);
     },
     Request(0x1d, B({0, 2, 0, 0})),
     Reply(0x1d, 56, {{20, B({0, 2, 0, 0})}, {24, ConnectionWire(0)}, {40, ConnectionWire(1)}}),
     Cat({Le32(2), ConnectionWire(0), ConnectionWire(1)})},
    {"GetIP", 0x21, {},
     [](int32_t h, Bytes* out) { return dsc_GetIP(h, 255, P<uint32_t>(Fresh(out, 4))); },
     Request(0x21, B({255, 0})), Reply(0x21, 24, {{20, B({127, 0, 1, 1})}}), B({127, 0, 1, 1})},
    {"GetNetmask", 0x22, [](DeviceSettings& s) { s.interfaces[1].netmask = inet_addr("255.255.0.0"); s.interface_count = 2; },
     [](int32_t h, Bytes* out) { return dsc_GetNetmask(h, 1, P<uint32_t>(Fresh(out, 4))); },
     Request(0x22, B({1, 0})), Reply(0x22, 24, {{20, B({255, 255, 0, 0})}}), B({255, 255, 0, 0})},
    {"GetGateway", 0x23, [](DeviceSettings& s) { s.interfaces[0].gateway = inet_addr("127.0.0.254"); },
     [](int32_t h, Bytes* out) { return dsc_GetGateway(h, 0, P<uint32_t>(Fresh(out, 4))); },
     Request(0x23, B({0, 0})), Reply(0x23, 24, {{20, B({127, 0, 0, 254})}}), B({127, 0, 0, 254})},
    {"GetIPConfig", 0x24, [](DeviceSettings& s) { s.interfaces[0].ip_config = 1; },
     [](int32_t h, Bytes* out) { return dsc_GetIPConfig(h, 255, P<int32_t>(Fresh(out, 4))); },
     Request(0x24, B({255, 0})), Reply(0x24, 21, {{20, B({1})}}), Le32(1)},
    {"GetIPLocation", 0x25,
     [](DeviceSettings& s) {
       // Reply layout: target text at 20, then port LE16 at 60 and period LE16 at 62. The output
       // packs the 40-byte text followed by the two LE16 values.
       Put(s.interfaces[0].location_target, "report.lan");
       s.interfaces[0].location_port = 4802;
       s.interfaces[0].location_period = 60;
     },
     [](int32_t h, Bytes* out) { return dsc_GetIPLocation(h, 255, Fresh(out, 44)->data()); },
     Request(0x25, B({255, 0})),
     Reply(0x25, 64, {{20, Text("report.lan", 10)}, {60, Le16(4802)}, {62, Le16(60)}}),
     Cat({Text("report.lan", 40), Le16(4802), Le16(60)})},
    {"GetIfConfig", 0x26, {},
     [](int32_t h, Bytes* out) {
       Fresh(out, 4 + 4 * 16);
       return dsc_GetIfConfig(h, 4, P<int32_t>(out), out->data() + 4);
     },
     Request(0x26, B({0, 4})),
     Reply(0x26, 40, {{20, B({0, 1})}, {24, Cat({Le16(0), Le16(1), B({127, 0, 1, 1, 255, 0, 0, 0, 127, 0, 0, 1})})}}),
     Pad(Cat({Le32(1), Le16(0), Le16(1), B({127, 0, 1, 1, 255, 0, 0, 0, 127, 0, 0, 1})}), 68)},
    {"GetDNS", 0x27, [](DeviceSettings& s) { s.interfaces[0].dns2 = inet_addr("127.0.0.54"); },
     [](int32_t h, Bytes* out) {
       Fresh(out, 8);
       return dsc_GetDNS(h, 255, P<uint32_t>(out), P<uint32_t>(out, 4));
     },
     Request(0x27, B({255, 0})), Reply(0x27, 28, {{20, B({127, 0, 0, 53})}, {24, B({127, 0, 0, 54})}}),
     B({127, 0, 0, 53, 127, 0, 0, 54})},
    {"GetSNMP", 0x28,
     [](DeviceSettings& s) {
       // The reply carries the enabled byte at 20 and four 40-byte texts at 24, 64, 104 and 144.
       // In the 164-byte output, the byte 1 is followed by three untouched bytes before the first
       // text.
       s.snmp.enabled = 1;
       Put(s.snmp.texts[0], "t0"); Put(s.snmp.texts[1], "t1");
       Put(s.snmp.texts[2], "t2"); Put(s.snmp.texts[3], "t3");
     },
     [](int32_t h, Bytes* out) { return dsc_GetSNMP(h, Fresh(out, 164)->data()); },
     Request(0x28, {}),
     Reply(0x28, 184, {{20, B({1})}, {24, Text("t0", 2)}, {64, Text("t1", 2)}, {104, Text("t2", 2)},
                       {144, Text("t3", 2)}}),
     // The second and third texts change places.
     Cat({B({1, kUntouched, kUntouched, kUntouched}), Text("t0", 40), Text("t2", 40), Text("t1", 40),
          Text("t3", 40)})},
    {"GetMailAlert", 0x29,
     [](DeviceSettings& s) {
       // Reply layout: server text at 20, value LE32 at 60, five 64-byte blocks from 64. The
       // output is 40 + 4 + 320 = 364 bytes.
       Put(s.mail.server, "smtp");
       s.mail.value = 25;
       std::memcpy(s.mail.blocks[0], "user", 4);
       // The last byte of the fifth block: reply offset 64 + 4*64 - 1 = 383, the final byte of the
       // 384-byte reply, and output offset 363.
       s.mail.blocks[4][63] = 0x7e;
     },
     [](int32_t h, Bytes* out) { return dsc_GetMailAlert(h, Fresh(out, 364)->data()); },
     Request(0x29, {}),
     Reply(0x29, 384, {{20, Text("smtp", 4)}, {60, Le32(25)}, {64, Text("user", 4)}, {383, B({0x7e})}}),
     Cat({Text("smtp", 40), Le32(25), Text("user", 64), Bytes(255, 0), B({0x7e})})},
    {"GetSerialIOCtl", 0x31, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetSerialIOCtl(h, 0, 3, Fresh(out, 16 * 8)->data()); },
     Request(0x31, B({0, 3})),
     Reply(0x31, 40, {{20, B({0, 2})}, {24, Cat({Le32(115200), B({3, 1})})}, {32, Cat({Le32(9600), B({3, 0})})}}),
     Pad(Cat({Le32(115200), B({3, 1, 0, 0}), Le32(9600), B({3, 0, 0, 0})}), 128)},
    {"GetSerialFIFO", 0x32, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetSerialFIFO(h, 1, 0, Fresh(out, 16)->data()); },
     Request(0x32, B({1, 0})), Reply(0x32, 25, {{20, B({1, 1})}, {24, B({1})}}), Pad(B({1}), 16)},
    {"GetSerialInterface", 0x34, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetSerialInterface(h, 2, 5, Fresh(out, 16)->data()); },
     Request(0x34, B({2, 5})), Reply(0x34, 25, {{20, B({2, 1})}, {24, B({2})}}), Pad(B({2}), 16)},
    {"GetSerialLineStatus", 0x35, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetSerialLineStatus(h, 1, Fresh(out, 16)->data()); },
     Request(0x35, B({1})), Reply(0x35, 25, {{20, B({1, 1})}, {24, B({0x60})}}), Pad(B({0x60}), 16)},
    {"GetSerialDataCount", 0x36, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetSerialDataCount(h, 1, Fresh(out, 256)->data()); },
     Request(0x36, B({1})),
     Reply(0x36, 40, {{20, B({1, 1})}, {24, Cat({Le32(1), Le32(2), Le32(3), Le32(4)})}}),
     Pad(Cat({Le32(1), Le32(2), Le32(3), Le32(4)}), 256)},
    {"GetSerialPortName", 0x37, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetSerialPortName(h, 0, P<char>(Fresh(out, 256))); },
     Request(0x37, B({0})),
     Reply(0x37, 56, {{20, B({0, 2})}, {24, Text("COM-A", 5)}, {40, Text("Port2", 5)}}),
     Pad(Cat({Text("COM-A", 16), Text("Port2", 16)}), 256)},
    {"GetOpMode", 0x41, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetOpMode(h, 0, P<int32_t>(Fresh(out, 64))); },
     Request(0x41, B({0})), Reply(0x41, 26, {{20, B({0, 2})}, {24, B({0xfd, 10})}}),
     Pad(Cat({Le32(0xfffffffd), Le32(10)}), 64)},
    {"GetDataPacking", 0x42, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetDataPacking(h, 1, Fresh(out, 128)->data()); },
     Request(0x42, B({1, 0})), Reply(0x42, 32, {{20, B({1, 1})}, {24, B({1, 2, 3, 0, 0, 1, 0, 0})}}),
     Pad(B({1, 2, 3, 0, 0, 1, 0, 0}), 128)},
    {"GetInactivityTime", 0x44, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetInactivityTime(h, 1, P<uint16_t>(Fresh(out, 32))); },
     Request(0x44, B({1})), Reply(0x44, 28, {{20, B({1, 1})}, {24, Le32(0x12345)}}),
     Pad(B({0x45, 0x23}), 32)},
    {"GetTCPAliveTime", 0x45, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetTCPAliveTime(h, 1, P<uint16_t>(Fresh(out, 32))); },
     Request(0x45, B({1})), Reply(0x45, 28, {{20, B({1, 1})}, {24, Le32(7)}}), Pad(B({7, 0}), 32)},
    {"GetDriverMode", 0x46, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetDriverMode(h, 1, Fresh(out, 16)->data()); },
     Request(0x46, B({1})), Reply(0x46, 25, {{20, B({1, 1})}, {24, B({1})}}), Pad(B({1}), 16)},
    {"GetTCPServerMode", 0x47, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetTCPServerMode(h, 1, Fresh(out, 128)->data()); },
     Request(0x47, B({1})), Reply(0x47, 32, {{20, B({1, 1})}, {24, Cat({Le16(4001), Le16(4), B({1})})}}),
     Pad(Cat({Le16(4001), Le16(4), B({1, 0, 0, 0})}), 128)},
    {"GetTCPClientMode", 0x48, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetTCPClientMode(h, 1, Fresh(out, 172)->data()); },
     Request(0x48, B({1})),
     Reply(0x48, 196, {{20, B({1, 1})}, {24, Text("host", 4)}, {184, Le16(4001)}, {192, B({1})}}),
     Cat({Text("host", 160), Le16(4001), Bytes(6, 0), B({1, 0, 0, 0})})},
    {"GetUDPMode", 0x49, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetUDPMode(h, 1, Fresh(out, 52 * 16)->data()); },
     Request(0x49, B({1})),
     Reply(0x49, 76, {{20, B({1, 1})}, {24, Cat({B({127, 0, 0, 2, 127, 0, 0, 9}), Le32(5000)})}, {72, Le16(4001)}}),
     Pad(Cat({B({127, 0, 0, 2, 127, 0, 0, 9}), Le32(5000), Bytes(36, 0), Le16(4001), B({0, 0})}), 52 * 16)},
    {"GetIPFilter", 0x51,
     [](DeviceSettings& s) {
       // Only slot 1 is filled. The reply carries a single 12-byte entry (address, mask, LE32 1)
       // at 24, and the output count is 1.
       s.ip_filter_mode = 1;
       s.ip_filter[1] = {inet_addr("127.0.0.0"), inet_addr("255.0.0.0"), 1};
     },
     [](int32_t h, Bytes* out) {
       // The buffer holds the count plus sixteen 12-byte entries; the call passes 2, which appears
       // as the request body B({2}).
       Fresh(out, 4 + 16 * 12);
       return dsc_GetIPFilter(h, 2, P<int32_t>(out), out->data() + 4);
     },
     Request(0x51, B({2})),
     Reply(0x51, 36, {{20, B({2, 1, 1})}, {24, Cat({B({127, 0, 0, 0, 255, 0, 0, 0}), Le32(1)})}}),
     Pad(Cat({Le32(1), B({127, 0, 0, 0, 255, 0, 0, 0}), Le32(1)}), 4 + 16 * 12)},
    {"GetAlert", 0x52, [](DeviceSettings& s) { s.alert[0] = 1; s.alert[1] = 2; s.alert[2] = 0x303; },
     [](int32_t h, Bytes* out) {
       // Three uint16 outputs at bytes 0, 2 and 4. alert[2] = 0x303 appears as bytes 3, 3.
       Fresh(out, 6);
       return dsc_GetAlert(h, P<uint16_t>(out), P<uint16_t>(out, 2), P<uint16_t>(out, 4));
     },
     Request(0x52, {}), Reply(0x52, 28, {{20, B({1, 0, 2, 0, 3, 3})}}), B({1, 0, 2, 0, 3, 3})},
    {"GetPortAlert", 0x53, TwoPorts,
     [](int32_t h, Bytes* out) { return dsc_GetPortAlert(h, 5, P<uint32_t>(Fresh(out, 64))); },
     Request(0x53, B({0, 0, 0, 0})), Reply(0x53, 32, {{20, B({0, 2})}, {24, Cat({Le32(0x11), Le32(0x22)})}}),
     Pad(Cat({Le32(0x11), Le32(0x22)}), 64)},
    {"GetDIOMode", 0x62, [](DeviceSettings& s) { s.dio_modes = 0x05; },
     [](int32_t h, Bytes* out) { return dsc_GetDIOMode(h, 0, 4, P<int32_t>(Fresh(out, 16))); },
     Request(0x62, B({1, 0, 4})), Reply(0x62, 24, {{20, B({1, 0, 4, 5})}}),
     Cat({Le32(1), Le32(0), Le32(4), Le32(0)})},
    {"GetDIOState", 0x63, [](DeviceSettings& s) { s.dio_states = 0x02; },
     [](int32_t h, Bytes* out) { return dsc_GetDIOState(h, 1, 1, P<int32_t>(Fresh(out, 8))); },
     Request(0x63, B({0, 1, 1})), Reply(0x63, 24, {{20, B({0, 1, 1, 2})}}), Pad(Le32(2), 8)},
};

// Runs every kCases row on a fresh devsim engine supplied by LvapiTest.
class QueryGolden : public LvapiTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(QueryGolden, RequestReplyAndOutputBytes) {
  const GoldenCase& c = GetParam();
  // A single simulated device, index 0, which setup and RecordOf address.
  StartDevices(1);
  // Applied before Attach so the device already answers with the changed settings.
  if (c.setup) engine_->ModifySettings(0, c.setup);
  int32_t handle = Attach(RecordOf(0), 300, 2);
  Bytes output;
  // ASSERT stops the case here, so byte comparisons never run against a failed call.
  ASSERT_EQ(c.call(handle, &output), 1);
  auto requests = engine_->Log().Received(c.key);
  // Exactly one request for the key: a successful query is expected to send no repeats.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bytes, c.request);
  auto replies = SentReplies(c.key, 1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].bytes, c.reply);
  // Compares the whole buffer, including bytes the export must leave as kUntouched.
  EXPECT_EQ(output, c.output);
}

// Names the instances after GoldenCase::name, so every name must be unique and a valid gtest
// identifier.
INSTANTIATE_TEST_SUITE_P(EveryKey, QueryGolden, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lvtest
