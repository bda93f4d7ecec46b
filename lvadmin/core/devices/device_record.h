// One device record per device seen during a run.
//
// A record is made the first time a device is seen and lives at a stable
// address until the program ends; every list holds positions into the
// record store, never pointers. A record has two parts:
//
//  - DeviceSettings: identity and every setting read from the device. It is
//    trivially copyable: the configuration dialog edits a copy of it and the
//    work record (from which every write operation takes its values) is one.
//  - DeviceRuntime: what belongs to the running device and is never copied:
//    state flags, library handle, progress, the record lock with the
//    monitor figures it guards, the log buffer and the worker.
//
// Settings records the library fills are kept whole as byte blocks in the
// library's layout; only the fields this program reads have accessors
// (device_layouts.h). Multi-byte values inside them are little-endian.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "lvapi/lvapi.h"

namespace lv::core {

inline constexpr int kMaxPorts = 16;
inline constexpr int kConnectionEntries = 256;
inline constexpr int kInterfaceEntries = 64;
inline constexpr int kDioChannels = 32;
inline constexpr int kIpFilterRules = 16;
inline constexpr std::size_t kDeviceLogBytes = 64 * 1024;

// State flags of a record.
enum DeviceState : std::uint16_t {
  kKept = 0x0001,          // added by address; survives a broadcast search
  kUnlocked = 0x0002,      // logged in to a password-protected device
  kAttachFailed = 0x0004,
  kLoginFailed = 0x0008,
  kAttached = 0x0010,
  kLoggedIn = 0x0020,
  kNoMac = 0x0040,         // made from a record without a MAC
};

// The 8-byte serial record of one port.
struct SerialIoCtl {
  std::uint32_t baud;
  std::uint8_t line;  // bits 0-1 data bits - 5, bit 2 two stop bits, bits 3-5 parity
  std::uint8_t flow;  // 0 none, 1 RTS/CTS, 2 XON/XOFF, 3 DTR/DSR
  std::uint8_t reserved[2];
};
static_assert(sizeof(SerialIoCtl) == 8);

struct DeviceSettings {
  _DS_INFO info;
  char password[16];  // last password used: up to 15 characters
  std::uint32_t console;
  std::uint8_t device_time[16];  // system-time layout, year - 1900, month from 0
  char time_server[40];
  std::int32_t tz_offset_s;
  std::uint32_t tz_index;  // zone index + 1
  std::uint32_t dns1, dns2;
  std::uint8_t snmp[164];
  std::uint8_t mail_alert[364];
  char mail_user[16];
  char mail_password[16];
  char port_name[kMaxPorts][16];
  SerialIoCtl serial[kMaxPorts];
  std::uint8_t fifo[kMaxPorts];
  std::uint8_t interface_type[kMaxPorts];
  std::uint8_t ip_filter[kIpFilterRules][12];
  std::uint32_t ip_filter_switch;
  std::uint32_t op_mode[kMaxPorts];  // 2, 10, 13, 14 (name_tables.h)
  std::uint8_t data_packing[kMaxPorts][8];
  std::uint16_t inactivity_time[kMaxPorts];
  std::uint16_t tcp_alive_time[kMaxPorts];
  std::uint8_t driver_mode[kMaxPorts];
  std::uint8_t tcp_server_mode[kMaxPorts][8];
  std::uint8_t tcp_client_mode[kMaxPorts][172];
  std::uint8_t udp_mode[kMaxPorts][52];
  std::uint8_t port_alert[kMaxPorts][4];
  std::uint8_t alert[8];  // event, mail, trap masks
  std::uint8_t kernel_info[16];
  char server_name[40];
  std::uint32_t netmask;
  std::uint32_t gateway;
  std::uint32_t if_count;
  std::uint8_t if_table[kInterfaceEntries][16];
  std::uint8_t ip_location[44];
  std::uint32_t ip_config;  // 0 Static, 1 DHCP, 2 DHCP/BOOTP, 3 BOOTP
  std::uint32_t dio_count;
  std::uint32_t dio_mode[kDioChannels];
  std::uint32_t dio_state[kDioChannels];
  std::uint8_t fs_info[48];
  // From the model table at creation.
  std::int32_t port_count;
  std::uint32_t upgrade_timeout_ms;
  std::uint32_t web_kernel_extra_ms;
};
static_assert(std::is_trivially_copyable_v<DeviceSettings>);

// The monitor figures: written by the device's worker and read by the
// monitor views, both under the record lock.
struct MonitorFigures {
  std::uint32_t conn_count;
  std::uint8_t conn_table[kConnectionEntries][16];
  std::uint8_t mon_fifo[kMaxPorts];
  std::uint8_t mon_interface[kMaxPorts];
  std::uint8_t line_status[kMaxPorts];  // 1 DTR, 2 RTS, 16 CTS, 32 DSR, 128 DCD
  std::uint32_t counters[kMaxPorts][4];
  std::uint32_t previous_counters[kMaxPorts][4];
  std::uint32_t start_counters[kMaxPorts][4];
  float average_rate_a[kMaxPorts], average_rate_b[kMaxPorts];
  float current_rate_a[kMaxPorts], current_rate_b[kMaxPorts];
  std::uint32_t total_a[kMaxPorts], total_b[kMaxPorts];
  std::uint32_t server_tick_last, server_tick_previous, server_tick_start;
  std::uint32_t port_tick_last, port_tick_previous, port_tick_start;
  std::uint8_t last_server_alive;
  std::uint8_t last_port_alive[kMaxPorts];
  std::uint32_t server_samples;
  std::uint32_t port_samples[kMaxPorts];
};
static_assert(std::is_trivially_copyable_v<MonitorFigures>);

// The device log while the device is the log device.
struct DeviceLogBuffer {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kDeviceLogBytes);
  std::uint32_t length = 0;
};

// The device's worker thread; the job queue supplies it.
class RecordWorker {
 public:
  virtual ~RecordWorker() = default;
};

struct DeviceRuntime {
  std::atomic<std::uint16_t> state{0};
  std::atomic<std::int32_t> last_result{0};
  std::atomic<std::int32_t> progress_code{0};
  std::atomic<std::int32_t> progress_phase{0};  // 20 data moving, 40 flash writing
  std::atomic<std::int32_t> progress_percent{0};
  std::atomic<std::uint8_t> cancel{0};  // asks the running library call to stop
  std::atomic<std::int32_t> handle{-1};  // library handle; -1 until attached
  std::atomic<std::int32_t> alive{0};
  std::atomic<std::uint8_t> server_monitored{0};
  std::atomic<std::uint8_t> port_monitored{0};
  // While the device restarts: the tick count (ms) at which its restart
  // time has passed; 0 when it is not restarting. Written by its worker.
  std::atomic<std::uint32_t> restart_until{0};

  // The record lock guards monitor and log.
  std::mutex lock;
  MonitorFigures monitor{};
  std::unique_ptr<DeviceLogBuffer> log;

  std::unique_ptr<RecordWorker> worker;
};

struct DeviceRecord {
  DeviceRecord() = default;
  DeviceRecord(const DeviceRecord&) = delete;
  DeviceRecord& operator=(const DeviceRecord&) = delete;

  DeviceSettings settings{};
  DeviceRuntime runtime;

  bool HasState(std::uint16_t flags) const { return (runtime.state.load() & flags) != 0; }
  void SetState(std::uint16_t flags) { runtime.state.fetch_or(flags); }
  void ClearState(std::uint16_t flags) {
    runtime.state.fetch_and(static_cast<std::uint16_t>(~flags));
  }
};

// Position of a record in the record store.
using DevicePos = std::int32_t;

}  // namespace lv::core
