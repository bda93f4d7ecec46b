/*
 * Builds the operation queues for one device. QueueGetConfigOps queues the reads that fill a
 * record's configuration. QueueSetConfigOps compares new settings with old, tag by tag, and queues
 * writes for values that differ plus some written unconditionally. These writes sit between a
 * login and closing steps of save-and-restart, logout, detach, attach and progress registration.
 * Each queue starts with AddDevice for the position, and ListWriter adds its operations with that
 * position and no text.
 */
#include "lvadmin/core/jobs/operation_lists.h"

#include <algorithm>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/op_codes.h"

namespace lv::core {
namespace {

// Binds the target and the device position, so each Add needs only the code and its arguments.
struct ListWriter {
  OperationListTarget& target;
  DevicePos pos;
  void Add(std::uint32_t code, std::int32_t arg1 = 0, std::int32_t arg2 = 0) {
    target.AddOperation({pos, code, arg1, arg2, std::nullopt, true});
  }
  void AddEach(std::initializer_list<std::uint32_t> codes, std::int32_t arg2 = 0) {
    for (std::uint32_t code : codes) Add(code, 0, arg2);
  }
};

// Compares up to limit characters and stops at a NUL, so bytes after the terminator never count as
// a change.
template <std::size_t N>
bool TextsDiffer(const char (&a)[N], const char (&b)[N], std::size_t limit) {
  return std::strncmp(a, b, limit) != 0;
}
// Compares every byte of the object, so a difference anywhere counts, even after a string's
// terminator.
template <typename T>
bool BytesDiffer(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// Queues the mode-specific write for each port from the new op_mode, whether or not those settings
// changed. Modes other than 2, 10, 13 and 14 queue nothing.
void AppendModeRecords(ListWriter& out, const DeviceSettings& n) {
  for (int p = 1; p <= n.port_count && p <= kMaxPorts; ++p) {
    switch (n.op_mode[p - 1]) {
      case 2: out.Add(op::kSetDriverMode, p); break;
      case 10: out.Add(op::kSetTcpServer, p); break;
      case 13: out.Add(op::kSetTcpClient, p); break;
      case 14: out.Add(op::kSetUdpMode, p); break;
      default: break;
    }
  }
}

}  // namespace

// The order matters to RunRead: GetMaxDio comes before the DIO reads, which size themselves from
// dio_count. arg2 = 1 sends the FIFO and interface results into the settings rather than the
// monitor figures.
void QueueGetConfigOps(OperationListTarget& target, DevicePos pos, const DeviceSettings& device) {
  target.AddDevice(pos);
  ListWriter out{target, pos};
  out.AddEach({op::kGetKernelInfo, op::kGetName, op::kGetTime, op::kGetTimeServer, op::kGetTimeZone,
               op::kGetConsole, op::kGetNetmask, op::kGetGateway, op::kGetIpConfig, op::kGetDns,
               op::kGetSnmp, op::kGetMailAlert, op::kGetIpFilter});
  out.AddEach({op::kGetSerialIoCtl, op::kGetSerialFifo, op::kGetSerialInterface, op::kGetPortName}, 1);
  out.AddEach({op::kGetMaxDio, op::kGetDioMode, op::kGetDioState});
  out.AddEach({op::kGetOpMode, op::kGetDataPacking, op::kGetInactivity, op::kGetTcpAlive,
               op::kGetDriverMode, op::kGetTcpServer}, 1);
  // One TCP client read per port, since RunRead refuses port 0 for this code.
  for (int p = 1; p <= device.port_count && p <= kMaxPorts; ++p) out.Add(op::kGetTcpClient, p, 1);
  out.Add(op::kGetUdpMode, 0, 1);
  out.Add(op::kGetAlert);
  out.Add(op::kGetPortAlert, 0, 1);
  out.Add(op::kGetIpLocation);
}

// Tags are handled in the order given, and a repeated tag queues its writes again.
void QueueSetConfigOps(OperationListTarget& target, DevicePos pos, const DeviceSettings& n,
                       const std::vector<int>& tags, const DeviceSettings& o) {
  target.AddDevice(pos);
  ListWriter out{target, pos};
  // The per-port comparisons index arrays of kMaxPorts entries.
  const int ports = std::clamp(n.port_count, 0, kMaxPorts);
  // Stays 0 unless the address changes; the closing attach gets it as arg1.
  std::int32_t new_address = 0;
  std::optional<std::string> new_password;
  // A login with no text uses the record's stored password and returns 1 at once if the record is
  // already logged in.
  out.Add(op::kLogin);
  for (int tag : tags) {
    switch (tag) {
      case 1: if (TextsDiffer(n.server_name, o.server_name, 39)) out.Add(op::kSetName); break;
      case 2:
        // Time zone and time are always written for this tag.
        out.AddEach({op::kSetTimeZone, op::kSetTime});
        if (TextsDiffer(n.time_server, o.time_server, 39)) out.Add(op::kSetTimeServer);
        break;
      case 3: if (n.console != o.console) out.Add(op::kSetConsole); break;
      case 4:
        if (n.info.reach_ip != o.info.reach_ip) {
          new_address = static_cast<std::int32_t>(n.info.reach_ip);
          out.Add(op::kSetIp, new_address);
        }
        break;
      case 5:
        if (n.netmask != o.netmask) out.Add(op::kSetNetmask);
        if (n.gateway != o.gateway) out.Add(op::kSetGateway);
        if (n.ip_config != o.ip_config) out.Add(op::kSetIpConfig);
        if (n.dns1 != o.dns1 || n.dns2 != o.dns2) out.Add(op::kSetDns);
        break;
      case 6:
      case 12: if (BytesDiffer(n.snmp, o.snmp)) out.Add(op::kSetSnmp); break;
      case 7:
        QueuePerPortWrites(target, pos, n.serial, o.serial, ports, op::kSetSerialIoCtl);
        QueuePerPortWrites(target, pos, n.fifo, o.fifo, ports, op::kSetSerialFifo);
        QueuePerPortWrites(target, pos, n.port_name, o.port_name, ports, op::kSetPortName);
        QueuePerPortWrites(target, pos, n.interface_type, o.interface_type, ports, op::kSetSerialInterface);
        break;
      case 8:
        QueuePerPortWrites(target, pos, n.data_packing, o.data_packing, ports, op::kSetDataPacking);
        QueuePerPortWrites(target, pos, n.inactivity_time, o.inactivity_time, ports, op::kSetInactivity);
        QueuePerPortWrites(target, pos, n.tcp_alive_time, o.tcp_alive_time, ports, op::kSetTcpAlive);
        QueuePerPortWrites(target, pos, n.op_mode, o.op_mode, ports, op::kSetOpMode);
        AppendModeRecords(out, n);
        break;
      case 9:
        if (BytesDiffer(n.ip_filter, o.ip_filter) || n.ip_filter_switch != o.ip_filter_switch) out.Add(op::kSetIpFilter);
        break;
      case 10: if (BytesDiffer(n.mail_alert, o.mail_alert)) out.Add(op::kSetMailAlert); break;
      case 11:
        // The mail account is written whenever this tag is present.
        out.Add(op::kSetMailAccount);
        if (BytesDiffer(n.mail_alert, o.mail_alert)) out.Add(op::kSetMailAlert);
        break;
      case 13: if (BytesDiffer(n.alert, o.alert)) out.Add(op::kSetAlert); break;
      case 14: QueuePerPortWrites(target, pos, n.port_alert, o.port_alert, ports, op::kSetPortAlert); break;
      case 15: if (BytesDiffer(n.ip_location, o.ip_location)) out.Add(op::kSetIpLocation); break;
      case 16:
        if (TextsDiffer(n.password, o.password, 15)) {
          out.Add(op::kSetPassword);
          new_password = BoundedText(n.password);
        }
        break;
      case 17:
        QueuePerPortWrites(target, pos, n.dio_mode, o.dio_mode, 1, op::kSetDioMode);
        QueuePerPortWrites(target, pos, n.dio_state, o.dio_state, 1, op::kSetDioState);
        // Both DIO writes are queued again unconditionally after the per-port helper calls.
        out.AddEach({op::kSetDioMode, op::kSetDioState});
        break;
      default: break;
    }
  }
  // The closing steps save and restart, log out and detach, then attach again with the new address
  // and password, which are 0 and none when unchanged.
  out.AddEach({op::kSaveAndRestart, op::kLogout, op::kDetach});
  target.AddOperation({pos, op::kAttach, new_address, 0, new_password, true});
  out.Add(op::kRegisterProgress);
}

}  // namespace lv::core
