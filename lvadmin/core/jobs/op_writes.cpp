// Writes (values from a copy of the work record), login, restart, uploads
// and the device log.
#include <cstring>
#include <memory>
#include <optional>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/op_rows.h"

namespace lv::core {
namespace {

// Same mapping as in op_rows.cpp: 0 or less gives element 0, p gives p - 1, and values above
// kMaxPorts give the last element.
int Element(std::int32_t port) { return port <= 0 ? 0 : std::min(port, kMaxPorts) - 1; }

// Logs in with job.text as the password, or with the record's stored password when the job has no
// text.
std::int32_t Login(const WorkerEnv& env, const _CMDOBJ& job, DeviceRecord& r) {
  // A login with a password always logs in afresh: a stale LoggedIn must
  // not make a wrong password look accepted.
  if (r.HasState(kLoggedIn) && !job.text) return 1;
  // The password is copied under the lock, and the library call then runs without it.
  std::string password;
  {
    std::lock_guard<std::mutex> guard(r.runtime.lock);
    password = job.text ? *job.text : BoundedText(r.settings.password);
  }
  std::int32_t result = env.library->Login(r.runtime.handle.load(), password.c_str());
  std::lock_guard<std::mutex> guard(r.runtime.lock);
  if (result == 1) {
    r.ClearState(kLoginFailed);
    r.SetState(kLoggedIn);
    if (job.text) {
      // Only a login with text stores the password. It keeps at most 15 characters with the rest
      // of the field zeroed, and sets bit 0 of kernel_info[12] for a non-empty password or clears
      // it for an empty one.
      std::memset(r.settings.password, 0, sizeof r.settings.password);
      std::strncpy(r.settings.password, job.text->c_str(), 15);
      if (job.text->empty()) {
        r.settings.kernel_info[12] &= static_cast<std::uint8_t>(~1u);
      } else {
        r.settings.kernel_info[12] |= 1;
      }
    }
    if (HasPassword(r.settings)) r.SetState(kUnlocked);
  } else {
    // A failed login drops kLoggedIn, so the next login without text tries the device again
    // instead of returning 1.
    r.SetState(kLoginFailed);
    r.ClearState(kLoggedIn);
    if (HasPassword(r.settings)) r.ClearState(kUnlocked);
  }
  return result;
}

// Reads the device log into a buffer of the worker's own and swaps it in
// under the record lock; the log device may be cleared meanwhile.
std::int32_t ReadLog(const WorkerEnv& env, DeviceRecord& r) {
  // A fresh buffer each time, so the library writes into it without the record lock held.
  auto buffer = std::make_unique<DeviceLogBuffer>();
  std::int32_t total = 0;
  std::int32_t result = env.library->RecvLog(r.runtime.handle.load(), buffer->bytes.data(),
                                             static_cast<std::int32_t>(kDeviceLogBytes), &total);
  // On failure the record's log stays as it was.
  if (result != 1) return result;
  // A negative total counts as 0 and a larger one is capped at kDeviceLogBytes. length counts
  // whole 64-byte entries, so a total of 200 gives 3 and the last 8 bytes are dropped.
  std::uint32_t bytes = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(total, 0)), kDeviceLogBytes);
  buffer->length = bytes / 64;  // entries of 64 bytes
  std::lock_guard<std::mutex> guard(r.runtime.lock);
  // Swaps only when the record already has a log buffer; otherwise the read is discarded. The
  // guard is destroyed before buffer, so the old log is freed after the lock is released.
  if (r.runtime.log) r.runtime.log.swap(buffer);
  return result;
}

}  // namespace

// Handles login, restart, uploads, logout and the log; any other code returns nullopt, so RunRow
// passes it on to RunWrite. path is null when the job has no text.
std::optional<std::int32_t> RunSessionOrFile(const WorkerEnv& env, const _CMDOBJ& job, DeviceRecord& r) {
  DeviceLibrary& lib = *env.library;
  const std::int32_t h = r.runtime.handle.load();
  const char* path = job.text ? job.text->c_str() : nullptr;
  switch (job.code) {
    case op::kLogin: return Login(env, job, r);
    case op::kSaveAndRestart: return lib.SaveAndRestart(h);
    case op::kUpgrade:
    case op::kUpgradeWeb: {
      // The upgrade timeout is set on the handle before each upload.
      lib.LibSetUpgTimeout(h, static_cast<std::int32_t>(r.settings.upgrade_timeout_ms));
      return job.code == op::kUpgrade ? lib.Upgrade(h, path) : lib.UpgradeFile(h, path);
    }
    case op::kUpgradeWebKernel: {
      std::uint8_t fs[48];
      {
        std::lock_guard<std::mutex> guard(r.runtime.lock);
        // fs_info is copied under the lock so the upload runs without it; the timeout adds
        // web_kernel_extra_ms.
        std::memcpy(fs, r.settings.fs_info, sizeof fs);
      }
      lib.LibSetUpgTimeout(h, static_cast<std::int32_t>(r.settings.upgrade_timeout_ms + r.settings.web_kernel_extra_ms));
      return lib.Upgrade_WebKernel(h, path, fs);
    }
    case op::kLogout: {
      std::int32_t result = lib.Logout(h);
      // The states are cleared whatever Logout returns.
      r.ClearState(kLoginFailed | kLoggedIn);
      return result;
    }
    case op::kReadLog: return ReadLog(env, r);
    case op::kClearLog: return lib.ClearLog(h);
    default: return std::nullopt;
  }
}

std::int32_t RunWrite(const WorkerEnv& env, const _CMDOBJ& job, DeviceRecord& r, std::int32_t running) {
  DeviceLibrary& lib = *env.library;
  const std::int32_t h = r.runtime.handle.load();
  const std::int32_t p = job.arg1;
  // A copy: the call never reads the work record while the user edits it.
  auto w = std::make_unique<DeviceSettings>(*env.work_record);
  // For port 0, k is 0, so port 0 is written with element 0's values; p = 2 uses element 1.
  const int k = Element(p);
  // Accepts 0..kMaxPorts; a per-port write outside that range returns -5 without calling the
  // library.
  auto port_ok = [&] { return p >= 0 && p <= kMaxPorts; };
  switch (job.code) {
    case op::kSetName: return lib.SetName(h, BoundedText(w->server_name).c_str());
    case op::kSetPassword: return lib.SetPassword(h, BoundedText(w->password).c_str());
    case op::kSetConsole: return lib.SetConsole(h, static_cast<std::int32_t>(w->console));
    case op::kSetTime: return lib.SetTime(h, w->device_time);
    case op::kSetTimeServer: return lib.SetTimeServer(h, BoundedText(w->time_server).c_str());
    case op::kSetTimeZone: return lib.SetTimeZone(h, w->tz_offset_s, static_cast<std::int32_t>(w->tz_index));
    // A non-zero arg1 is the address to set, as QueueSetConfigOps passes it; 0 falls back to the
    // copy's reach_ip.
    case op::kSetIp: return lib.SetIP(h, 255, p != 0 ? static_cast<std::uint32_t>(p) : w->info.reach_ip);
    case op::kSetNetmask: return lib.SetNetmask(h, 255, w->netmask);
    case op::kSetGateway: return lib.SetGateway(h, 255, w->gateway);
    case op::kSetIpConfig: return lib.SetIPConfig(h, 255, static_cast<std::int32_t>(w->ip_config));
    case op::kSetIpLocation: return lib.SetIPLocation(h, 255, w->ip_location);
    case op::kSetDns: return lib.SetDNS(h, 255, w->dns1, w->dns2);
    case op::kSetSnmp: return lib.SetSNMP(h, w->snmp);
    case op::kSetMailAlert: return lib.SetMailAlert(h, w->mail_alert);
    case op::kSetSerialIoCtl:
      if (!port_ok()) return -5;
      // The baud rate is sent as its BaudIndex position, so 9600 goes as 12 and an unlisted rate
      // goes as 18.
      return lib.SetSerialIOCtl(h, p, BaudIndex(w->serial[k].baud), w->serial[k].line, w->serial[k].flow);
    case op::kSetSerialFifo: return port_ok() ? lib.SetSerialFIFO(h, p, w->fifo[k]) : -5;
    case op::kSetSerialInterface: return port_ok() ? lib.SetSerialInterface(h, p, w->interface_type[k]) : -5;
    case op::kSetPortName: return port_ok() ? lib.SetSerialPortName(h, p, BoundedText(w->port_name[k]).c_str()) : -5;
    case op::kSetOpMode: return port_ok() ? lib.SetOPMode(h, p, static_cast<std::int32_t>(w->op_mode[k])) : -5;
    case op::kSetDataPacking: return port_ok() ? lib.SetDataPacking(h, p, w->data_packing[k]) : -5;
    case op::kSetInactivity: return port_ok() ? lib.SetInactivityTime(h, p, w->inactivity_time[k]) : -5;
    case op::kSetTcpAlive: return port_ok() ? lib.SetTCPAlive(h, p, w->tcp_alive_time[k]) : -5;
    case op::kSetDriverMode: return port_ok() ? lib.SetDriverMode(h, p, &w->driver_mode[k]) : -5;
    case op::kSetTcpServer: return port_ok() ? lib.SetTCPSvrMode(h, p, w->tcp_server_mode[k]) : -5;
    // Port 0 is refused here, as it is for the matching read.
    case op::kSetTcpClient: return p >= 1 && p <= kMaxPorts ? lib.SetTCPCliMode(h, p, w->tcp_client_mode[k]) : -5;
    case op::kSetUdpMode: return port_ok() ? lib.SetUDPMode(h, p, w->udp_mode[k]) : -5;
    case op::kSetIpFilter: return lib.SetIPFilter(h, static_cast<std::int32_t>(w->ip_filter_switch), w->ip_filter);
    case op::kSetAlert: return lib.SetAlert(h, w->alert);
    case op::kSetPortAlert: return port_ok() ? lib.SetPortAlert(h, p, w->port_alert[k]) : -5;
    case op::kSetMailAccount:
      return lib.SetMailAcount(h, BoundedText(w->mail_user).c_str(), BoundedText(w->mail_password).c_str());
    case op::kSetDioMode:
    case op::kSetDioState: {
      // Writes at most kDioChannels channels from channel 0; the arrays go to the library as
      // signed 32-bit values.
      auto count = static_cast<std::int32_t>(std::min<std::uint32_t>(w->dio_count, kDioChannels));
      const auto* values = reinterpret_cast<const std::int32_t*>(job.code == op::kSetDioMode ? w->dio_mode : w->dio_state);
      return job.code == op::kSetDioMode ? lib.SetDIOMode(h, 0, count, values) : lib.SetDIOState(h, 0, count, values);
    }
    default:
      // Codes with no row return running unchanged.
      return running;
  }
}

}  // namespace lv::core
