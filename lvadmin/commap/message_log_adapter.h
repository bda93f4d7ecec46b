// The mapping's log entries (1009, 1010) written into the administrator's
// message log.
#pragma once

#include "lvadmin/commap/core_services.h"
#include "lvadmin/core/logs/ds_message.h"

namespace lv::commap {

class MessageLogAdapter : public MappingLog {
 public:
  explicit MessageLogAdapter(lv::core::TDsMessage& log) : log_(log) {}
  void AddMessage(int number, uint32_t reach_ip, uint32_t port_index, uint32_t com_number) override;
  void AddText(const std::string& text) override;

 private:
  lv::core::TDsMessage& log_;
};

}  // namespace lv::commap
