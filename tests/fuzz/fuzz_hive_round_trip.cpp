// Fuzz target: a hive built the way the registry functions build one
// (keys made, values set and removed, with every name they accept), written
// as text and read back, must come back exactly: names with their case,
// value order, types and bytes.
//
// The input is a script: each step starts with an operation byte, then
// the bytes it needs (a key chosen by number, a length, a name, a type, data).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry/hive.h"
#include "tests/fuzz/same_hive_key.h"

namespace {

using lvfuzz::SameKey;

class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    std::vector<std::uint8_t> out;
    while (count-- > 0 && at_ < size_) out.push_back(data_[at_++]);
    return out;
  }
  std::string Name() {
    std::vector<std::uint8_t> bytes = Bytes(Byte() % 24);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The names the registry functions take: no NUL (they are C strings), no
// line break; a key name part is not empty, has no backslash and at most 255
// characters.
bool ValueNameAccepted(const std::string& name) {
  return name.find('\0') == std::string::npos && lv::reg::StorableName(name);
}
bool KeyNameAccepted(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name.find('\\') == std::string::npos && ValueNameAccepted(name);
}

void AllKeys(lv::reg::RegKey& key, std::vector<lv::reg::RegKey*>& out) {
  out.push_back(&key);
  for (const lv::reg::RegKey* child : key.Children()) AllKeys(*key.Child(child->Name()), out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script(data, size);
  lv::reg::Hive hive("HKEY_CURRENT_USER");
  while (!script.Done()) {
    std::vector<lv::reg::RegKey*> keys;
    AllKeys(hive.Root(), keys);
    const std::uint8_t operation = script.Byte() % 4;
    lv::reg::RegKey& key = *keys[script.Byte() % keys.size()];
    if (operation == 0) {
      std::string name = script.Name();
      if (KeyNameAccepted(name)) key.ChildOrNew(name);
    } else if (operation == 1) {
      std::string name = script.Name();
      static constexpr DWORD kTypes[] = {0, 1, 2, 3, 4, 7, 0x1234, 0xffffffff};
      const DWORD type = kTypes[script.Byte() % 8];
      std::vector<std::uint8_t> bytes = script.Bytes(script.Byte() % 64);
      if (ValueNameAccepted(name)) key.SetValue(name, type, bytes);
    } else if (operation == 2) {
      if (!key.Values().empty()) key.RemoveValue(key.Values()[script.Byte() % key.Values().size()].name);
    } else if (&key != &hive.Root()) {
      // Deletes the key: its parent is the key whose child it is.
      for (lv::reg::RegKey* parent : keys) {
        if (parent->Child(key.Name()) == &key) {
          parent->RemoveChild(key.Name());
          break;
        }
      }
    }
  }
  const std::string written = hive.Serialize();
  lv::reg::Hive again("HKEY_CURRENT_USER");
  std::string error;
  if (!again.Parse(written, error)) std::abort();
  if (!SameKey(hive.Root(), again.Root())) std::abort();
  return 0;
}
