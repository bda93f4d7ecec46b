/*
 * Forwards the mapping's numbered messages and free text unchanged to the administrator's message
 * log, which it holds by reference.
 */
#include "lvadmin/commap/message_log_adapter.h"

namespace lv::commap {

void MessageLogAdapter::AddMessage(int number, uint32_t reach_ip, uint32_t port_index,
                                   uint32_t com_number) {
  log_.AddMessage(number, reach_ip, port_index, com_number);
}

void MessageLogAdapter::AddText(const std::string& text) { log_.AddText(text); }

}  // namespace lv::commap
