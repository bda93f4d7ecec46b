// Fuzz target: the registry hive text as read from a file. Any text either
// parses or is refused with a reason; a parsed hive written out parses
// again to the same hive and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace {

bool SameKey(const lv::reg::RegKey& a, const lv::reg::RegKey& b) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE\\HARDWARE"}) {
    lv::reg::Hive hive(root);
    std::string error;
    if (!hive.Parse(text, error)) {
      if (error.empty()) std::abort();  // a refusal always says why
      continue;
    }
    const std::string written = hive.Serialize();
    lv::reg::Hive again(root);
    if (!again.Parse(written, error)) std::abort();
    if (!SameKey(hive.Root(), again.Root())) std::abort();
    if (again.Serialize() != written) std::abort();
  }
  return 0;
}
