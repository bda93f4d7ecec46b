// Stand-ins for the core's model table and message log and for the
// driver's control device, recording what the mapping hands them.
#pragma once

#include <arpa/inet.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/core_services.h"
#include "lvadmin/commap/driver_control.h"

namespace commap_test {

// Models used by the tests: one 1-port, one 4-port and one 16-port model.
inline constexpr uint32_t kId = 0x80007200;
inline constexpr uint16_t kOnePort = 0x7219;
inline constexpr uint16_t kFourPorts = 0x7414;
inline constexpr uint16_t kSixteenPorts = 0x7816;

// Knows port counts only for kId with the three test types. Any other id or type yields nullopt.
class FakeModels : public lv::commap::ModelLookup {
 public:
  std::optional<int> PortCount(uint32_t dev_id, uint16_t dev_type) const override {
    if (dev_id != kId) return std::nullopt;
    if (dev_type == kOnePort) return 1;
    if (dev_type == kFourPorts) return 4;
    if (dev_type == kSixteenPorts) return 16;
    return std::nullopt;
  }
};

// Holds one AddMessage call with its arguments in order. The defaulted == lets tests compare whole
// vectors of entries with EXPECT_EQ.
struct LogEntry {
  int number;
  uint32_t reach_ip;
  uint32_t port_index;
  uint32_t com;
  bool operator==(const LogEntry&) const = default;
};

// Numbered messages go to entries and free text goes to texts, so a test can check that a refusal
// was logged as text and not as a numbered message.
class RecordingLog : public lv::commap::MappingLog {
 public:
  void AddMessage(int number, uint32_t reach_ip, uint32_t port_index, uint32_t com) override {
    entries.push_back({number, reach_ip, port_index, com});
  }
  void AddText(const std::string& text) override { texts.push_back(text); }
  std::vector<LogEntry> entries;
  std::vector<std::string> texts;  // entries of the mapping's own wording
};

struct SentRequest {
  bool add;
  std::array<uint8_t, 24> bytes;
};

// Both calls keep the request encoded into its 24 bytes and return answer. answer stays kOk unless
// a test sets a refusal before diffing, and a refused request is still recorded in sent.
class RecordingDriver : public lv::commap::DriverControl {
 public:
  lv::commap::ControlResult AddPort(const lv::commap::AdmDevRequest& request) override { return Record(true, request); }
  lv::commap::ControlResult RemovePort(const lv::commap::AdmDevRequest& request) override {
    return Record(false, request);
  }
  std::vector<SentRequest> sent;
  lv::commap::ControlResult answer = lv::commap::ControlResult::kOk;

 private:
  lv::commap::ControlResult Record(bool add, const lv::commap::AdmDevRequest& request) {
    sent.push_back({add, lv::commap::EncodeAdmDevRequest(request)});
    return answer;
  }
};

// Fields not set here stay zero. The address is given in host order and stored through htonl, so
// Device(0x0A000005) gives the same reach_ip as the tests' kReachIp.
inline _DS_INFO Device(uint32_t address, uint16_t type = kFourPorts, uint32_t id = kId) {
  _DS_INFO info{};
  info.dev_id = id;
  info.dev_type = type;
  info.reach_ip = htonl(address);
  return info;
}

// A server whose first ports are enabled on the given COM numbers.
inline _SVRCOMINFO Server(uint32_t address, uint16_t type, std::vector<int> com_numbers) {
  _SVRCOMINFO entry;
  entry.info = Device(address, type);
  // Types that FakeModels does not know get port_count 0.
  entry.port_count = FakeModels().PortCount(kId, type).value_or(0);
  // COM numbers are one-based and stored as com_index = number - 1, so {5, 8} puts com_index 4 on
  // port 0 and 7 on port 1. Only the first com_numbers.size() ports are set here.
  for (std::size_t port = 0; port < com_numbers.size(); ++port) {
    entry.ports[port] = lv::commap::DefaultMappedPort(static_cast<uint16_t>(com_numbers[port] - 1));
  }
  return entry;
}

inline lv::commap::ComEntries List(std::vector<_SVRCOMINFO> entries) {
  lv::commap::ComEntries list;
  // Each entry is copied into its own heap object, so lists built from the same server never share
  // storage.
  for (auto& entry : entries) list.push_back(std::make_unique<_SVRCOMINFO>(entry));
  return list;
}

}  // namespace commap_test
