// Reads, writes, login, restart, uploads and the device log.
#include "lvadmin/core/jobs/op_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "platform/os/clock.h"

namespace lv::core {
namespace {

// Runs call; on 1 applies commit to the record under its lock.
template <typename Call, typename Commit>
std::int32_t Read(DeviceRecord& r, Call call, Commit commit) {
  // The device call runs before the record lock is taken, so the lock is held only while commit
  // copies the temporaries in. Any result other than 1 leaves settings and monitor figures
  // untouched and drops the temporaries.
  std::int32_t result = call();
  if (result == 1) {
    std::lock_guard<std::mutex> guard(r.runtime.lock);
    commit(r.settings, r.runtime.monitor);
  }
  return result;
}

// Per-port read into temporaries: port 0 fills one entry per port from
// element 0, port p one entry for element p - 1.
template <typename Element, typename Call>
std::int32_t ReadPorts(DeviceRecord& r, std::int32_t port, Element (DeviceSettings::*field)[kMaxPorts],
                       Call call) {
  // Ports run from 0 (all ports) to kMaxPorts; anything else returns -5 without calling the
  // library.
  if (port < 0 || port > kMaxPorts) return -5;
  std::array<Element, kMaxPorts> temp{};
  return Read(r, [&] { return call(temp.data()); }, [&](DeviceSettings& s, MonitorFigures&) {
    // Port 3 copies temp[0] into element 2; port 0 copies all of temp into elements 0 onward.
    int first = port == 0 ? 0 : port - 1;
    int count = port == 0 ? kMaxPorts : 1;
    std::memcpy(&(s.*field)[first], &temp[0], sizeof(Element) * static_cast<std::size_t>(count));
  });
}

// Maps a port number to an array element: 0 or less gives 0, p gives p - 1, and anything above
// kMaxPorts gives the last element.
int Element(std::int32_t port) { return port <= 0 ? 0 : std::min(port, kMaxPorts) - 1; }

}  // namespace

// Returns the position of baud in the table of 17 rates, so 9600 gives 12 and 115200 gives 16; a
// rate not in the table gives 18.
std::int32_t BaudIndex(std::uint32_t baud) {
  static constexpr std::uint32_t kBauds[] = {50,   75,   110,  134,  150,   300,   600,   1200, 1800,
                                             2400, 4800, 7200, 9600, 19200, 38400, 57600, 115200};
  for (std::int32_t i = 0; i < 17; ++i) {
    if (kBauds[i] == baud) return i;
  }
  return 18;
}

// Keeps throughput figures from counters 2 and 3 of each port, as totals a and b. Port 0 updates
// every port up to port_count, capped at kMaxPorts; port 1..kMaxPorts updates that one only; any
// other port only moves the ticks. RunRead calls this inside its commit, under the record lock.
void UpdateThroughput(MonitorFigures& m, int port, int port_count, std::uint32_t now) {
  // The ticks shift even when no port is updated, so the next current rate spans only the time
  // since this call.
  m.port_tick_previous = m.port_tick_last;
  m.port_tick_last = now;
  // Unsigned subtraction keeps both spans right across a wrap of the tick counter. e1 runs from
  // port_tick_start, which this function never sets, and e2 from the previous call.
  std::uint32_t e1 = m.port_tick_last - m.port_tick_start;
  std::uint32_t e2 = m.port_tick_last - m.port_tick_previous;
  auto update = [&](int k) {
    std::uint32_t* cur = m.counters[k];
    // A port's first sample takes its current counters as both baseline and previous, so its
    // totals and current rates start at 0.
    if (m.port_samples[k] == 0) {
      std::memcpy(m.start_counters[k], cur, sizeof m.start_counters[k]);
      std::memcpy(m.previous_counters[k], cur, sizeof m.previous_counters[k]);
    }
    for (int c : {2, 3}) {
      // A counter that went backwards began again on the device.
      if (cur[c] < m.start_counters[k][c]) m.start_counters[k][c] = cur[c];
      // After such a restart the baseline drops to the new value and the current delta counts from
      // zero, so it equals the new counter value.
      if (cur[c] < m.previous_counters[k][c]) m.previous_counters[k][c] = 0;
    }
    // Totals are bytes since the baseline; a baseline of 1000 and a counter of 6000 give a total
    // of 5000.
    m.total_a[k] = cur[2] - m.start_counters[k][2];
    m.total_b[k] = cur[3] - m.start_counters[k][3];
    // Bytes times 1000 over the elapsed ticks; a zero span gives 0 instead of dividing by zero. A
    // total of 5000 over e1 = 2500 gives an average of 2000.
    auto rate = [](double bytes, std::uint32_t ms) { return ms == 0 ? 0.0f : static_cast<float>(bytes * 1000.0 / ms); };
    m.average_rate_a[k] = rate(m.total_a[k], e1);
    m.average_rate_b[k] = rate(m.total_b[k], e1);
    m.current_rate_a[k] = rate(cur[2] - m.previous_counters[k][2], e2);
    m.current_rate_b[k] = rate(cur[3] - m.previous_counters[k][3], e2);
    std::memcpy(m.previous_counters[k], cur, sizeof m.previous_counters[k]);
    ++m.port_samples[k];
  };
  if (port != 0) {
    if (port >= 1 && port <= kMaxPorts) update(port - 1);
    return;
  }
  for (int k = 0; k < port_count && k < kMaxPorts; ++k) update(k);
}

namespace {

// Runs the read for job.code with the handle loaded once; most cases go through Read, so results
// land in the record only on 1. job.arg1 is the port or selector, and codes with no case return
// running unchanged.
std::int32_t RunRead(const WorkerEnv& env, const _CMDOBJ& job, DeviceRecord& r, std::int32_t running) {
  DeviceLibrary& lib = *env.library;
  const std::int32_t h = r.runtime.handle.load();
  const std::int32_t p = job.arg1;
  using S = DeviceSettings;
  using M = MonitorFigures;
  switch (job.code) {
    // Locate changes nothing in the record; its result is returned as is.
    case op::kLocate: return lib.Locate(h, p);
    case op::kGetName: {
      char t[40] = {};
      return Read(r, [&] { return lib.GetName(h, t); }, [&](S& s, M&) { std::memcpy(s.server_name, t, 40); });
    }
    case op::kGetFsInfo: {
      std::uint8_t t[48] = {};
      return Read(r, [&] { return lib.GetFsInfo(h, t); }, [&](S& s, M&) { std::memcpy(s.fs_info, t, 48); });
    }
    case op::kGetNetstat: {
      // Holds kConnectionEntries rows of 16 bytes. The whole buffer is copied even when count is
      // smaller, and count is clamped to 0..kConnectionEntries.
      std::vector<std::uint8_t> t(kConnectionEntries * 16);
      std::int32_t count = 0;
      bool plain = PlainConnectionTable(r.settings);
      return Read(r, [&] { return plain ? lib.GetNetstat(h, 256, &count, t.data()) : lib.GetNetstat_ex(h, 256, &count, t.data()); },
                  [&](S&, M& m) {
                    m.conn_count = static_cast<std::uint32_t>(std::clamp(count, 0, kConnectionEntries));
                    std::memcpy(m.conn_table, t.data(), t.size());
                  });
    }
    case op::kGetKernelInfo: {
      std::uint8_t t[16] = {};
      return Read(r, [&] { return lib.GetKernelInfo(h, t); }, [&](S& s, M&) {
        std::memcpy(s.kernel_info, t, 16);
        // Checked after kernel_info is replaced. Without a password the record loses kUnlocked and
        // the first 4 bytes of its password are zeroed.
        if (!HasPassword(s)) {
          r.ClearState(kUnlocked);
          std::memset(s.password, 0, 4);
        }
      });
    }
    case op::kGetConsole: {
      std::int32_t v = 0;
      return Read(r, [&] { return lib.GetConsole(h, &v); }, [&](S& s, M&) { s.console = static_cast<std::uint32_t>(v); });
    }
    case op::kGetTime: {
      std::uint8_t t[16] = {};
      return Read(r, [&] { return lib.GetTime(h, t); }, [&](S& s, M&) { std::memcpy(s.device_time, t, 16); });
    }
    case op::kGetTimeServer: {
      char t[40] = {};
      return Read(r, [&] { return lib.GetTimeServer(h, t); }, [&](S& s, M&) { std::memcpy(s.time_server, t, 40); });
    }
    case op::kGetTimeZone: {
      std::int32_t offset = 0, index = 0;
      std::int32_t result = Read(r, [&] { return lib.GetTimeZone(h, &offset, &index); }, [&](S& s, M&) {
        s.tz_offset_s = offset;
        s.tz_index = static_cast<std::uint32_t>(index);
      });
      // A second lock after Read lets the default replace index 0 even when the read failed, so
      // this case never leaves index 0 in the record.
      std::lock_guard<std::mutex> guard(r.runtime.lock);
      if (r.settings.tz_index == 0) r.settings.tz_index = 23;  // whatever the result
      return result;
    }
    case op::kGetNetmask: {
      std::uint32_t v = 0;
      return Read(r, [&] { return lib.GetNetmask(h, 255, &v); }, [&](S& s, M&) { s.netmask = v; });
    }
    case op::kGetGateway: {
      std::uint32_t v = 0;
      return Read(r, [&] { return lib.GetGateway(h, 255, &v); }, [&](S& s, M&) { s.gateway = v; });
    }
    case op::kGetIpConfig: {
      std::int32_t v = 0;
      return Read(r, [&] { return lib.GetIPConfig(h, 255, &v); }, [&](S& s, M&) { s.ip_config = static_cast<std::uint32_t>(v); });
    }
    case op::kGetIpLocation: {
      std::uint8_t t[44] = {};
      return Read(r, [&] { return lib.GetIPLocation(h, 255, t); }, [&](S& s, M&) { std::memcpy(s.ip_location, t, 44); });
    }
    case op::kGetIfConfig: {
      std::vector<std::uint8_t> t(kInterfaceEntries * 16);
      std::int32_t count = 0;
      // Works like the connection table: count is clamped to 0..kInterfaceEntries and the whole
      // buffer is copied.
      return Read(r, [&] { return lib.GetIfConfig(h, 64, &count, t.data()); }, [&](S& s, M&) {
        s.if_count = static_cast<std::uint32_t>(std::clamp(count, 0, kInterfaceEntries));
        std::memcpy(s.if_table, t.data(), t.size());
      });
    }
    case op::kGetDns: {
      std::uint32_t a = 0, b = 0;
      return Read(r, [&] { return lib.GetDNS(h, 255, &a, &b); }, [&](S& s, M&) { s.dns1 = a; s.dns2 = b; });
    }
    case op::kGetSnmp: {
      std::uint8_t t[164] = {};
      return Read(r, [&] { return lib.GetSNMP(h, t); }, [&](S& s, M&) { std::memcpy(s.snmp, t, 164); });
    }
    case op::kGetMailAlert: {
      std::uint8_t t[364] = {};
      return Read(r, [&] { return lib.GetMailAlert(h, t); }, [&](S& s, M&) { std::memcpy(s.mail_alert, t, 364); });
    }
    case op::kGetSerialIoCtl:
      return ReadPorts(r, p, &S::serial, [&](SerialIoCtl* t) { return lib.GetSerialIOCtl(h, p, job.arg2, t); });
    case op::kGetSerialFifo:
    case op::kGetSerialInterface: {
      if (p < 0 || p > kMaxPorts) return -5;
      bool fifo = job.code == op::kGetSerialFifo;
      std::uint8_t t[kMaxPorts] = {};
      std::int32_t selector = job.arg2 == 1 ? 1 : job.arg2;
      return Read(r, [&] { return fifo ? lib.GetSerialFIFO(h, p, selector, t) : lib.GetSerialInterface(h, p, selector, t); },
                  [&](S& s, M& m) {
                    // arg2 == 1, as QueueGetConfigOps passes it, stores into the settings; any
                    // other value stores into the monitor figures. Port 0 copies kMaxPorts bytes
                    // from element 0, and port p copies one byte into element p - 1.
                    std::uint8_t* dest = job.arg2 == 1 ? (fifo ? s.fifo : s.interface_type)
                                                       : (fifo ? m.mon_fifo : m.mon_interface);
                    std::memcpy(dest + Element(p), t, p == 0 ? kMaxPorts : 1);
                  });
    }
    case op::kGetLineStatus: {
      if (p < 0 || p > kMaxPorts) return -5;
      std::uint8_t t[kMaxPorts] = {};
      return Read(r, [&] { return lib.GetSerialLineStatus(h, p, t); },
                  [&](S&, M& m) { std::memcpy(m.line_status + Element(p), t, p == 0 ? kMaxPorts : 1); });
    }
    case op::kGetDataCount: {
      if (p < 0 || p > kMaxPorts) return -5;
      std::uint32_t t[kMaxPorts][4] = {};
      return Read(r, [&] { return lib.GetSerialDataCount(h, p, t); }, [&](S& s, M& m) {
        // Each port has four counters. Port 0 copies every row; port p copies one row into
        // counters[p - 1].
        std::memcpy(m.counters[Element(p)], t, p == 0 ? sizeof t : sizeof t[0]);
        // Throughput is recomputed only while the port monitor flag is set, with the tick taken at
        // commit time under the lock.
        if (r.runtime.port_monitored.load() != 0) UpdateThroughput(m, p, s.port_count, lv::os::TickCount());
      });
    }
    case op::kGetPortName:
      return ReadPorts(r, p, &S::port_name, [&](char (*t)[16]) { return lib.GetSerialPortName(h, p, t[0]); });
    case op::kGetOpMode:
      // The op_mode array is handed to the library as signed 32-bit values.
      return ReadPorts(r, p, &S::op_mode, [&](std::uint32_t* t) { return lib.GetOpMode(h, p, reinterpret_cast<std::int32_t*>(t)); });
    case op::kGetDataPacking:
      return ReadPorts(r, p, &S::data_packing, [&](std::uint8_t (*t)[8]) { return lib.GetDataPacking(h, p, t); });
    case op::kGetInactivity:
      return ReadPorts(r, p, &S::inactivity_time, [&](std::uint16_t* t) { return lib.GetInactivityTime(h, p, t); });
    case op::kGetTcpAlive:
      return ReadPorts(r, p, &S::tcp_alive_time, [&](std::uint16_t* t) { return lib.GetTCPAliveTime(h, p, t); });
    case op::kGetDriverMode:
      return ReadPorts(r, p, &S::driver_mode, [&](std::uint8_t* t) { return lib.GetDriverMode(h, p, t); });
    case op::kGetTcpServer:
      return ReadPorts(r, p, &S::tcp_server_mode, [&](std::uint8_t (*t)[8]) { return lib.GetTCPServerMode(h, p, t); });
    case op::kGetTcpClient:
      // ReadPorts would treat 0 as all ports, but here 0 is refused, so QueueGetConfigOps queues
      // one read per port.
      if (p < 1 || p > kMaxPorts) return -5;  // one port only
      return ReadPorts(r, p, &S::tcp_client_mode, [&](std::uint8_t (*t)[172]) { return lib.GetTCPClientMode(h, p, t); });
    case op::kGetUdpMode:
      return ReadPorts(r, p, &S::udp_mode, [&](std::uint8_t (*t)[52]) { return lib.GetUDPMode(h, p, t); });
    case op::kGetIpFilter: {
      std::int32_t mode = 0;
      std::uint8_t t[kIpFilterRules][12] = {};
      // p goes to the library as its second argument; the mode and the whole rule table are
      // stored.
      return Read(r, [&] { return lib.GetIPFilter(h, p, &mode, t); }, [&](S& s, M&) {
        s.ip_filter_switch = static_cast<std::uint32_t>(mode);
        std::memcpy(s.ip_filter, t, sizeof t);
      });
    }
    case op::kGetAlert: {
      std::uint16_t a = 0, b = 0, c = 0;
      return Read(r, [&] { return lib.GetAlert(h, &a, &b, &c); }, [&](S& s, M&) {
        // The three values are stored little-endian at byte offsets 0, 2 and 4 of settings.alert.
        WriteLe16(s.alert, a);
        WriteLe16(s.alert + 2, b);
        WriteLe16(s.alert + 4, c);
      });
    }
    case op::kGetPortAlert: {
      std::uint32_t t[kMaxPorts] = {};
      // The whole per-port array is replaced whatever p is.
      return Read(r, [&] { return lib.GetPortAlert(h, p, t); },
                  [&](S& s, M&) { std::memcpy(s.port_alert, t, sizeof t); });
    }
    case op::kGetMaxDio: {
      std::int32_t v = 0;
      return Read(r, [&] { return lib.GetMaxDIO(h, &v); }, [&](S& s, M&) { s.dio_count = static_cast<std::uint32_t>(v); });
    }
    case op::kGetDioMode:
    case op::kGetDioState: {
      // Reads at most kDioChannels channels from channel 0, sized by dio_count from an earlier
      // GetMaxDio; dio_count 4 asks for channels 0..3. All of t is copied, so channels past count
      // take t's values.
      std::int32_t count = static_cast<std::int32_t>(std::min<std::uint32_t>(r.settings.dio_count, kDioChannels));
      std::int32_t t[kDioChannels] = {};
      bool mode = job.code == op::kGetDioMode;
      return Read(r, [&] { return mode ? lib.GetDIOMode(h, 0, count, t) : lib.GetDIOState(h, 0, count, t); },
                  [&](S& s, M&) { std::memcpy(mode ? s.dio_mode : s.dio_state, t, sizeof t); });
    }
    case op::kGetMailAccount: {
      char user[16] = {}, pass[16] = {};
      // RunRow sends this code here even though it has the write bit.
      return Read(r, [&] { return lib.RetriveMailAcount(h, user, pass); }, [&](S& s, M&) {
        std::memcpy(s.mail_user, user, 16);
        std::memcpy(s.mail_password, pass, 16);
      });
    }
    default:
      return running;
  }
}

}  // namespace

std::int32_t RunWrite(const WorkerEnv& env, const _CMDOBJ& job, DeviceRecord& r, std::int32_t running);
std::optional<std::int32_t> RunSessionOrFile(const WorkerEnv& env, const _CMDOBJ& job, DeviceRecord& r);

// Codes without the write bit, and kGetMailAccount, are reads. The rest go to RunSessionOrFile
// first, and only the codes it answers with nullopt reach RunWrite.
std::int32_t RunRow(const WorkerEnv& env, _CMDOBJ& job, DeviceRecord& r, std::int32_t running) {
  if ((job.code & op::kWriteBit) == 0 || job.code == op::kGetMailAccount) return RunRead(env, job, r, running);
  if (std::optional<std::int32_t> result = RunSessionOrFile(env, job, r)) return *result;
  return RunWrite(env, job, r, running);
}

}  // namespace lv::core
