// What one emulated device server holds: its device-wide settings, its
// network interfaces, serial ports, connection table, accessible-IP filter
// and digital I/O channels. One plain, trivially copyable record per
// device; the query encoders read it, and the setting commands write it.
//
// Addresses are kept in network order; every other multi-byte value is a
// plain number that the encoders put on the wire little-endian.
#pragma once

#include <cstdint>
#include <type_traits>

namespace devsim::model {

inline constexpr int kTextSize = 40;        // device name, time server, ...
inline constexpr int kStoredPorts = 16;     // serial ports with their own record
inline constexpr int kMaxReportedPorts = 255;  // a test device may report more
inline constexpr int kMaxInterfaces = 4;
inline constexpr int kMaxConnections = 256;
inline constexpr int kIpFilterEntries = 16;
inline constexpr int kDioChannels = 4;

struct ApInfo {
  char name[kTextSize];
  std::uint32_t a;
  std::uint16_t b;
  std::uint8_t c[4];
  std::uint32_t d;
};

struct KernelInfo {
  std::uint32_t version;
  std::uint32_t build;
  std::uint32_t date;
  std::uint16_t flags;         // bit 0: a password is set
  std::uint16_t netstat_form;  // 1: the one-request connection table
};

// Date and time as 16-bit fields: year, month, weekday, day, hour,
// minute, second, millisecond.
struct DeviceTime {
  std::uint16_t fields[8];
};

struct Snmp {
  std::uint8_t enabled;
  // In their order on the wire: community, location, contact, trap server
  // (the record of the library has contact before location).
  char texts[4][kTextSize];
};

struct MailAlert {
  char server[kTextSize];
  std::uint32_t value;
  std::uint8_t blocks[5][64];
};

struct Interface {
  std::uint16_t type;
  std::uint32_t ip;  // network order, as the three below
  std::uint32_t netmask;
  std::uint32_t gateway;
  std::uint8_t ip_config;  // 0 static, 1 DHCP, ...
  char location_target[kTextSize];
  std::uint16_t location_port;
  std::uint16_t location_period;
  std::uint32_t dns1;
  std::uint32_t dns2;
};

struct Connection {
  std::uint32_t local_ip;  // network order
  std::uint32_t remote_ip;
  std::uint16_t local_port;
  std::uint16_t remote_port;
  std::uint8_t protocol;
  std::uint8_t state;
  std::uint8_t serial_port;
};

struct DataPacking {
  std::uint8_t bytes[3];
  std::uint32_t value;
};

// The TCP server mode record as the wire carries it: the command port, the
// local TCP port the port listens on, and its maximum connections (1..4).
struct TcpServerMode {
  std::uint16_t command_port;
  std::uint16_t local_port;
  std::uint8_t max_connections;
};

struct TcpClientMode {
  char texts[4][kTextSize];
  std::uint16_t values[4];
  std::uint8_t mode;
};

struct UdpRange {
  std::uint32_t begin_ip;  // network order
  std::uint32_t end_ip;
  std::uint32_t port;
};

struct UdpMode {
  UdpRange ranges[4];
  std::uint16_t local_port;
};

struct SerialPort {
  std::uint32_t baud;
  std::uint8_t line;  // data bits, parity, stop bits
  std::uint8_t flow;
  std::uint8_t fifo;
  std::uint8_t interface;  // RS-232, RS-422, RS-485
  std::uint8_t line_status;
  std::uint32_t counters[4];
  char name[16];
  std::int8_t op_mode;
  DataPacking packing;
  std::uint32_t inactivity_time;
  std::uint32_t tcp_alive_time;
  std::uint8_t driver_mode;
  TcpServerMode tcp_server;
  TcpClientMode tcp_client;
  UdpMode udp;
  std::uint32_t alert;
};

struct IpFilterEntry {
  std::uint32_t ip;  // network order
  std::uint32_t netmask;
  std::uint32_t flags;
};

struct DeviceSettings {
  char name[kTextSize];
  std::uint8_t fs_info[48];
  std::uint16_t watchdog;
  std::uint16_t debug;
  ApInfo ap_info;
  KernelInfo kernel;
  std::uint16_t ap_status;
  std::uint16_t environment_mode;
  std::uint16_t console;
  DeviceTime time;
  char time_server[kTextSize];
  std::uint32_t time_zone[2];
  Snmp snmp;
  MailAlert mail;
  std::uint16_t alert[3];

  int interface_count;  // 1..kMaxInterfaces; interface 255 is the first
  Interface interfaces[kMaxInterfaces];

  int connection_count;  // 0..kMaxConnections
  Connection connections[kMaxConnections];
  int netstat_page_size;  // entries per page of the paged connection table

  int port_count;  // ports the device reports, up to kMaxReportedPorts;
                   // ports beyond the stored ones repeat their records
  SerialPort ports[kStoredPorts];

  std::uint8_t ip_filter_mode;
  IpFilterEntry ip_filter[kIpFilterEntries];

  std::uint8_t dio_modes;   // bit k: channel k
  std::uint8_t dio_states;

  // Secrets of the session: at most 15 characters each, zero-terminated.
  char password[16];      // the login password ("" accepts the empty one)
  char private_key[16];
  char mail_user[16];
  char mail_password[16];

  const SerialPort& Port(int index) const { return ports[index % kStoredPorts]; }
};

static_assert(std::is_trivially_copyable_v<DeviceSettings>);

// Plausible factory settings of device `index` (counting from 0) named
// `model_name` at `addr`: one interface with that address, the one serial
// port of the known models, a few connections.
DeviceSettings DefaultSettings(const char* model_name, int index, std::uint32_t addr);

}  // namespace devsim::model
