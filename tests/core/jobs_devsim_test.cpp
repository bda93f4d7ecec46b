// The job system with the real library against devsim devices on
// loopback: an attach with the address refresh through a worker, and the
// whole configuration read list checked against the device's settings.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "devsim/engine.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/jobs/device_jobs_system.h"
#include "lvadmin/core/jobs/lvapi_library.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "tests/core/devsim_jobs.h"

namespace lv::core {
namespace {

// Each test gets one devsim device started through DevsimJobs; Start returns error text, so SetUp
// fails the test unless that text is empty.
class JobsDevsimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(devices_.Start(1), ""); }

  // Copies up to the first NUL, or all size bytes when the field has none, so a text that fills
  // its whole field still compares without reading past it; "abc" in a 40-byte field gives "abc".
  std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

  lvtest::DevsimJobs devices_;
};

TEST_F(JobsDevsimTest, AttachAndAddressRefreshThroughAWorker) {
  _DS_INFO info = devices_.RecordOf(0);
  // With the MAC zeroed the record is added in the kNoMac state, which the assertion below checks
  // and the first job's prologue must clear.
  std::memset(info.mac, 0, 6);  // added by address: no MAC yet
  DevicePos pos = devices_.List().FindOrAddDevice(info).pos;
  DeviceRecord& record = *devices_.List().Records().At(pos);
  ASSERT_TRUE(record.HasState(kNoMac));
  // No attach has been made yet, so this kGetName goes through a worker whose prologue attaches
  // and refreshes the address info before it reads the name; afterwards the record must hold the
  // device's MAC and name.
  JobPtr name = devices_.Jobs().EnqueueJob(pos, op::kGetName, 0, 0, false);
  ASSERT_TRUE(lvtest::DevsimJobs::WaitDone(name));
  EXPECT_EQ(name->Result(), 1);
  EXPECT_TRUE(record.HasState(kAttached));
  EXPECT_FALSE(record.HasState(kNoMac));
  const devsim::Device& device = devices_.Engine().Devices()[0];
  EXPECT_EQ(0, std::memcmp(devices_.List().Records().InfoAt(pos).mac, device.mac.data(), 6));
  EXPECT_EQ(Text(record.settings.server_name, 40), devices_.Engine().Settings(0).name);
  // A successful exchange leaves alive at 1.
  EXPECT_EQ(record.runtime.alive.load(), 1);
  name->Release();
}

TEST_F(JobsDevsimTest, ReadListFillsTheRecordWithTheDevicesSettings) {
  DevicePos pos = devices_.List().FindOrAddDevice(devices_.RecordOf(0)).pos;
  // RunReadList returns the codes of the operations that failed, so an empty vector means the
  // whole list succeeded; the message shows the first failed code.
  std::vector<std::uint32_t> failed = devices_.RunReadList(pos);
  EXPECT_TRUE(failed.empty()) << "first failed code 0x" << std::hex << (failed.empty() ? 0 : failed[0]);

  const devsim::model::DeviceSettings s = devices_.Engine().Settings(0);
  const DeviceSettings& r = devices_.List().Records().At(pos)->settings;
  EXPECT_EQ(Text(r.server_name, 40), s.name);
  std::uint32_t version = 0;
  // The first four bytes of kernel_info hold the version; memcpy reads them without assuming
  // alignment.
  std::memcpy(&version, r.kernel_info, 4);
  EXPECT_EQ(version, s.kernel.version);
  EXPECT_EQ(r.console, s.console);
  EXPECT_EQ(Text(r.time_server, 40), s.time_server);
  EXPECT_EQ(r.netmask, s.interfaces[0].netmask);
  EXPECT_EQ(r.gateway, s.interfaces[0].gateway);
  EXPECT_EQ(r.ip_config, s.interfaces[0].ip_config);
  EXPECT_EQ(r.dns1, s.interfaces[0].dns1);
  EXPECT_EQ(r.dns2, s.interfaces[0].dns2);
  EXPECT_EQ(Text(reinterpret_cast<const char*>(r.ip_location), 40), s.interfaces[0].location_target);
  EXPECT_EQ(r.snmp[0], s.snmp.enabled);
  // The record holds the second and third texts of the wire in swapped places.
  const int wire_text[4] = {0, 2, 1, 3};
  // Each SNMP text takes 40 bytes, starting 4 bytes into snmp; wire_text maps the record's slot to
  // the wire index, so slot 1 is compared with wire text 2 and slot 2 with wire text 1.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Text(reinterpret_cast<const char*>(r.snmp + 4 + 40 * i), 40), s.snmp.texts[wire_text[i]]) << i;
  }
  EXPECT_EQ(Text(reinterpret_cast<const char*>(r.mail_alert), 40), s.mail.server);
  EXPECT_EQ(r.serial[0].baud, s.ports[0].baud);
  EXPECT_EQ(r.serial[0].line, s.ports[0].line);
  EXPECT_EQ(r.serial[0].flow, s.ports[0].flow);
  EXPECT_EQ(r.fifo[0], s.ports[0].fifo);
  EXPECT_EQ(r.interface_type[0], s.ports[0].interface);
  EXPECT_EQ(Text(r.port_name[0], 16), s.ports[0].name);
  EXPECT_EQ(static_cast<std::int32_t>(r.op_mode[0]), s.ports[0].op_mode);
  EXPECT_EQ(r.inactivity_time[0], s.ports[0].inactivity_time);
  EXPECT_EQ(r.tcp_alive_time[0], s.ports[0].tcp_alive_time);
  EXPECT_EQ(r.driver_mode[0], s.ports[0].driver_mode);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // The record keeps each DIO line's bit in its place rather than a 0 or 1: with bit 2 set in
    // dio_modes, dio_mode[2] must equal 4.
    EXPECT_EQ(r.dio_mode[k], s.dio_modes & (1u << k));
    EXPECT_EQ(r.dio_state[k], s.dio_states & (1u << k));
  }
  EXPECT_EQ(devices_.List().Records().At(pos)->runtime.alive.load(), 1);
}

}  // namespace
}  // namespace lv::core
