// What the configuration dialog's tests share: a synthetic four-port
// device record (every real model has one port), and the dialog's services
// over a device list with one device, scripted boxes and job windows.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/cfg_dialog.h"
#include "lvadmin/ui/presenters/cfg_record_fields.h"
#include "tests/core/recording_jobs.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/fake_services.h"
#include "tests/ui/job_windows.h"
#include "tests/ui/test_devices.h"

namespace lv::ui::test {

inline void SetLe16(std::uint8_t* p, std::uint16_t v) { core::WriteLe16(p, v); }
inline void SetLe32(std::uint8_t* p, std::uint32_t v) { fields::SetNumber(p, 4, v); }
inline void SetIp(std::uint8_t* p, const char* ip) {
  const std::uint32_t a = inet_addr(ip);
  std::memcpy(p, &a, 4);
}

// Four ports in TCP Server mode on 4001/966 upwards, a full set of device
// settings, zone 23 ((GMT) Greenwich) at 2005-12-31 23:30:15.
inline core::DeviceSettings FourPortRecord() {
  core::DeviceSettings s{};
  s.info = Device("192.168.1.10", 7);
  s.port_count = 4;
  std::strcpy(s.server_name, "lab-bench");
  std::strcpy(s.time_server, "ntp.example");
  s.tz_index = 23;
  s.tz_offset_s = 0;
  const std::uint16_t time[8] = {105, 11, 6, 31, 23, 30, 15, 250};
  for (int i = 0; i < 8; ++i) SetLe16(s.device_time + 2 * i, time[i]);
  s.console = 1;
  s.netmask = inet_addr("255.255.255.0");
  s.gateway = inet_addr("192.168.1.1");
  s.dns1 = inet_addr("192.168.1.2");
  s.dns2 = 0;
  s.ip_config = 0;
  std::strcpy(reinterpret_cast<char*>(s.snmp + fields::kCommunity), "public");
  std::strcpy(reinterpret_cast<char*>(s.mail_alert + fields::kMailServer), "mail.example");
  std::strcpy(reinterpret_cast<char*>(s.ip_location + fields::kReportServer), "report.example");
  SetLe16(s.ip_location + fields::kReportPort, 4002);
  SetLe16(s.ip_location + fields::kReportPeriod, 10);
  std::strcpy(s.password, "secret");
  std::strcpy(s.mail_user, "stale");
  for (int p = 0; p < 4; ++p) {
    std::snprintf(s.port_name[p], 16, "port-%d", p + 1);
    s.serial[p] = {9600, 0x03, 0, {0, 0}};
    s.fifo[p] = 1;
    s.interface_type[p] = 1;
    s.op_mode[p] = 10;
    s.tcp_alive_time[p] = 7;
    s.inactivity_time[p] = 100;
    s.driver_mode[p] = 1;
    SetLe16(s.tcp_server_mode[p] + 0, static_cast<std::uint16_t>(966 + p));
    SetLe16(s.tcp_server_mode[p] + 2, static_cast<std::uint16_t>(4001 + p));
    SetLe32(s.tcp_server_mode[p] + 4, 1);
    SetLe16(s.udp_mode[p] + 48, static_cast<std::uint16_t>(5001 + p));
  }
  // The kernel information: firmware 1.2.a, serial number 12345.
  SetLe32(s.kernel_info, 0x01020A00);
  SetLe32(s.kernel_info + 8, 12345);
  s.dio_count = 2;
  return s;
}

// A device list with one device (position 0) and job windows that run to
// their end through scripted jobs.
class CfgServicesFixture : public RunningJobWindows {
 public:
  CfgServicesFixture() {
    list.Records().FindOrAddDevice(Device("192.168.1.10", 7));
    jobs.finish_with = 1;
  }

  // The device's own record, as the workers fill it.
  core::DeviceSettings& Device0() { return list.Records().At(0)->settings; }
  CfgServices Services() {
    return {core::ProcessTexts(), boxes, jobs, *this, list.Records(), [this](int n, core::DevicePos) { failures.push_back(n); }};
  }

  core::RecordingJobs sink;
  core::TDsList list{&sink};
  FakeJobs jobs;
  ScriptedBoxes boxes;
  std::vector<int> failures;
};

}  // namespace lv::ui::test
