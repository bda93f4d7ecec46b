// The record of a devsim device as a unicast search over loopback gives
// it (flags bit 0: no neighbour entry or route is made around commands).
#pragma once

#include "devsim/search_record.h"

namespace lvbench {

inline _DS_INFO UnicastRecordOf(const devsim::Device& device) {
  _DS_INFO info = devsim::SearchRecordOf(device);
  info.flags = DSC_FLAG_UNICAST;
  return info;
}

}  // namespace lvbench
