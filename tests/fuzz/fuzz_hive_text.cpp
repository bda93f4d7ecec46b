// Fuzz target: the registry hive text as read from a file. Any text either
// parses or is refused with a reason; a parsed hive written out parses
// again to the same hive and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"
#include "tests/fuzz/same_hive_key.h"

using lvfuzz::SameKey;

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
