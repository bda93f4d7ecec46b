#include "devsim/model/device_settings.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace devsim::model {

namespace {

template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

void DefaultInterface(std::uint32_t addr, Interface* iface) {
  iface->type = 1;  // Ethernet
  iface->ip = addr;
  iface->netmask = htonl(0xff000000u);
  iface->gateway = htonl(0x7f000001u);
  iface->ip_config = 0;
  // Reports go to the administrator's default report port on this host.
  SetText(iface->location_target, "127.0.0.1");
  iface->location_port = 4002;
  iface->location_period = 10;
  iface->dns1 = htonl(0x7f000035u);
  iface->dns2 = 0;
}

void DefaultPort(int port, SerialPort* serial) {
  serial->baud = 9600;
  serial->line = 0x03;  // 8 data bits, no parity, 1 stop bit
  serial->flow = 0;
  serial->interface = 0;
  std::snprintf(serial->name, sizeof serial->name, "Port%d", port + 1);
  serial->op_mode = 2;  // Virtual COM Mode
  serial->packing = DataPacking{{0, 0, 0}, 0};
  serial->inactivity_time = 0;
  serial->tcp_alive_time = 7;
  serial->driver_mode = 1;  // Virtual COM: one connection
  // Command port 965 + p and local TCP port 4000 + p for port p (from 1),
  // one connection.
  serial->tcp_server =
      TcpServerMode{static_cast<std::uint16_t>(966 + port), static_cast<std::uint16_t>(4001 + port), 1};
  serial->tcp_client.values[0] = static_cast<std::uint16_t>(4001 + port);
  serial->udp.local_port = static_cast<std::uint16_t>(4001 + port);
}

void DefaultConnections(std::uint32_t addr, DeviceSettings* settings) {
  // The management ports, listening.
  const std::uint16_t listening[] = {4800, 4900, 80};
  settings->connection_count = 3;
  for (int i = 0; i < 3; ++i) {
    Connection& entry = settings->connections[i];
    entry.local_ip = addr;
    entry.local_port = listening[i];
    entry.protocol = i == 0 ? 17 : 6;
    entry.state = 1;
  }
}

}  // namespace

DeviceSettings DefaultSettings(const char* model_name, int index, std::uint32_t addr) {
  DeviceSettings settings{};
  std::snprintf(settings.name, sizeof settings.name, "%s-%d", model_name, index + 1);
  settings.fs_info[0] = 1;
  std::memcpy(settings.fs_info + 4, "Tesk File System for Kavix", 26);
  const std::uint32_t image_length = 0x40000;
  std::memcpy(settings.fs_info + 44, &image_length, 4);
  settings.watchdog = 1;
  SetText(settings.ap_info.name, "user program");
  // Firmware 1.2.3 (major, minor and release in the upper three bytes).
  settings.kernel = KernelInfo{0x01020300, 17, 20240101, 0, 0};
  // Monday 1 January 2024, 12:00: the year counts from 1900 and the month
  // from 0 on the wire.
  settings.time = DeviceTime{{124, 0, 1, 1, 12, 0, 0, 0}};
  SetText(settings.time_server, "pool.ntp.org");
  // Offset 0 s; index 0, which a reader takes as the table's GMT entry.
  settings.time_zone[0] = 0;
  SetText(settings.snmp.texts[0], "public");
  SetText(settings.snmp.texts[1], "server room");            // location
  SetText(settings.snmp.texts[2], "admin@example.invalid");  // contact
  SetText(settings.snmp.texts[3], model_name);
  SetText(settings.mail.server, "mail.example.invalid");
  settings.mail.value = 0;  // no mail server authentication
  settings.interface_count = 1;
  DefaultInterface(addr, &settings.interfaces[0]);
  DefaultConnections(addr, &settings);
  settings.netstat_page_size = 64;
  settings.port_count = 1;
  for (int port = 0; port < kStoredPorts; ++port) DefaultPort(port, &settings.ports[port]);
  settings.dio_modes = 0x03;
  settings.dio_states = 0x05;
  return settings;
}

}  // namespace devsim::model
