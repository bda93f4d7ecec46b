/*
 * Builds the texts that name restarting devices. DeviceLabel joins the model name with the reach
 * address, and RestartWaitText joins the labels with ", " and picks singular or plural wording:
 * two labels give "A, B are restarting: waiting for them to answer."
 */
#include "lvadmin/ui/presenters/restart_notes.h"

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::ui {

std::string DeviceLabel(const _DS_INFO& info) {
  return core::ModelName(info.dev_id, info.dev_type) + " (" + core::IpText(info.reach_ip, true) + ")";
}

std::string RestartWaitText(const std::vector<std::string>& labels) {
  if (labels.empty()) return {};
  std::string joined;
  for (const std::string& label : labels) joined += (joined.empty() ? "" : ", ") + label;
  return joined + (labels.size() == 1 ? " is" : " are") + " restarting: waiting for " +
         (labels.size() == 1 ? "it" : "them") + " to answer.";
}

}  // namespace lv::ui
