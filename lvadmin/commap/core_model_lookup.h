// The administrator core's model table as the mapping's model lookup.
#pragma once

#include "lvadmin/commap/core_services.h"

namespace lv::commap {

class CoreModelLookup : public ModelLookup {
 public:
  std::optional<int> PortCount(uint32_t dev_id, uint16_t dev_type) const override;
};

}  // namespace lv::commap
