// What the COM mapping needs from the administrator core: the model table
// (which models exist and how many serial ports they have) and the message
// log. The core's own table and log are plugged in by the program; tests
// supply their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lv::commap {

class ModelLookup {
 public:
  virtual ~ModelLookup() = default;
  // The model's serial port count, or nothing when the model is unknown.
  virtual std::optional<int> PortCount(uint32_t dev_id, uint16_t dev_type) const = 0;
};

// Message-log entries of the mapping.
inline constexpr int kMsgComPortAdded = 1009;    // "COM Port Added:"
inline constexpr int kMsgComPortDeleted = 1010;  // "COM Port Deleted:"

class MappingLog {
 public:
  virtual ~MappingLog() = default;
  // reach_ip in network byte order, port index from 0, the COM number.
  virtual void AddMessage(int number, uint32_t reach_ip, uint32_t port_index, uint32_t com_number) = 0;
  // An entry of the mapping's own wording (a request the driver refused).
  virtual void AddText(const std::string& text) = 0;
};

}  // namespace lv::commap
