/*
 * Answers port counts from the core's model table, and gives nothing when FindModel reports the
 * model unknown with a negative index.
 */
#include "lvadmin/commap/core_model_lookup.h"

#include "lvadmin/core/devices/model_table.h"

namespace lv::commap {

std::optional<int> CoreModelLookup::PortCount(uint32_t dev_id, uint16_t dev_type) const {
  if (lv::core::FindModel(dev_id, dev_type) < 0) return std::nullopt;
  return lv::core::ModelPortCount(dev_id, dev_type);
}

}  // namespace lv::commap
