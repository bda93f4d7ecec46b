// Two registry keys are the same: names with their case, values in their
// order with their types and bytes, and their subkeys, all the way down.
#pragma once

#include <cstddef>

#include "platform/registry/hive.h"

namespace lvfuzz {

inline bool SameKey(const lv::reg::RegKey& a, const lv::reg::RegKey& b) {
  if (a.Name() != b.Name() || a.Values().size() != b.Values().size() || a.ChildCount() != b.ChildCount()) {
    return false;
  }
  for (std::size_t i = 0; i < a.Values().size(); ++i) {
    const auto& x = a.Values()[i];
    const auto& y = b.Values()[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  auto left = a.Children();
  auto right = b.Children();
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (!SameKey(*left[i], *right[i])) return false;
  }
  return true;
}

}  // namespace lvfuzz
