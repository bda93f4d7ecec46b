/*
 * Implements the Win32 registry calls over hive documents held in the store. Each call turns a
 * handle and optional sub_key into a root and a path, picks the hive file and the in-hive path
 * with lv::reg::Locate, and then reads that hive or changes it inside a lv::store::WriteScope.
 * Handles other than the three predefined roots are heap LvRegKey objects recorded in g_handles,
 * which is guarded by g_handles_mutex. A handle keeps only a path, so the key it names is looked
 * up again on every call.
 */
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ini/ini_file.h"
#include "platform/registry/hive.h"
#include "platform/registry/hive_routing.h"
#include "platform/store/transaction.h"

struct LvRegKey {
  lv::reg::RootId root;
  std::vector<std::string> parts;
};

namespace {

using lv::reg::Hive;
using lv::reg::HiveLocation;
using lv::reg::RegKey;
using lv::reg::RootId;
using lv::store::Access;

constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

std::mutex g_handles_mutex;
std::set<HKEY> g_handles;

// Only the three predefined handles map to a root; any other value is left to the g_handles
// lookup.
bool PredefinedRoot(HKEY key, RootId& root) {
  if (key == HKEY_CLASSES_ROOT) root = RootId::kClassesRoot;
  else if (key == HKEY_CURRENT_USER) root = RootId::kCurrentUser;
  else if (key == HKEY_LOCAL_MACHINE) root = RootId::kLocalMachine;
  else return false;
  return true;
}

// The root and path a handle stands for, with sub_key appended.
LONG Resolve(HKEY key, LPCSTR sub_key, RootId& root, std::vector<std::string>& parts) {
  // For a predefined root the path starts empty. A registered handle contributes its own stored
  // path, copied under the lock. A pointer that is not registered, closed handles included, gives
  // ERROR_INVALID_HANDLE.
  parts.clear();
  if (!PredefinedRoot(key, root)) {
    std::lock_guard<std::mutex> guard(g_handles_mutex);
    if (key == nullptr || g_handles.count(key) == 0) return ERROR_INVALID_HANDLE;
    root = key->root;
    parts = key->parts;
  }
  if (sub_key != nullptr) {
    // Each part produced by lv::reg::SplitKeyPath is limited to 255 characters; a longer one fails
    // the whole call before anything is opened.
    for (std::string& part : lv::reg::SplitKeyPath(sub_key)) {
      if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
      parts.push_back(std::move(part));
    }
  }
  return ERROR_SUCCESS;
}

// kIoError maps to ERROR_CANTWRITE or ERROR_CANTREAD by direction. An Access value outside the
// switch falls through to ERROR_GEN_FAILURE.
LONG AccessError(Access access, bool writing) {
  switch (access) {
    case Access::kOk: return ERROR_SUCCESS;
    case Access::kBad: return ERROR_BADDB;
    case Access::kIoError: return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
  return ERROR_GEN_FAILURE;
}

// The hive that holds key+sub_key, opened for change inside a write scope
// (the scope's transaction keeps it alive).
struct WritableHive {
  // parts is the full path kept for new handles; location.parts is the path inside the hive file,
  // and it is what Find and Root are walked with.
  RootId root = RootId::kLocalMachine;
  std::vector<std::string> parts;  // the whole path below the root
  HiveLocation location;
  Hive* hive = nullptr;
};

LONG OpenForWrite(HKEY key, LPCSTR sub_key, lv::store::WriteScope& scope, WritableHive& out) {
  if (LONG error = Resolve(key, sub_key, out.root, out.parts)) return error;
  out.location = lv::reg::Locate(out.root, out.parts);
  std::shared_ptr<lv::store::Document> document;
  Access access = scope.Open(out.location.file, out.location.make, document);
  if (access != Access::kOk) return AccessError(access, true);
  // The document is cast to Hive without a check, so location.file must name a hive document.
  out.hive = &static_cast<Hive&>(*document);
  return ERROR_SUCCESS;
}

// Runs f(const RegKey&, const HiveLocation&) on the key for reading.
template <class F>
LONG ReadKey(HKEY key, LPCSTR sub_key, F f) {
  RootId root;
  std::vector<std::string> parts;
  if (LONG error = Resolve(key, sub_key, root, parts)) return error;
  HiveLocation location = lv::reg::Locate(root, parts);
  std::shared_ptr<const lv::store::Document> document;
  Access access = lv::store::ReadDocument(location.file, location.make, document);
  if (access != Access::kOk) return AccessError(access, false);
  const auto& hive = static_cast<const Hive&>(*document);
  // A path that is missing from the hive gives ERROR_FILE_NOT_FOUND, and f is not called.
  const RegKey* found = hive.Find(location.parts);
  if (found == nullptr) return ERROR_FILE_NOT_FOUND;
  return f(*found, location);
}

// Runs f(RegKey&, bool& changed) on an existing key inside a write scope.
template <class F>
LONG WriteKey(HKEY key, LPCSTR sub_key, F f) {
  lv::store::WriteScope scope;
  WritableHive open;
  if (LONG error = OpenForWrite(key, sub_key, scope, open)) return error;
  RegKey* found = open.hive->Find(open.location.parts);
  // With sub_key null the path came from the handle alone, so a missing key means it was deleted
  // after the handle was opened.
  if (found == nullptr) return sub_key == nullptr ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
  bool changed = false;
  LONG result = f(*found, changed);
  // The file is marked only when f succeeded and reported a change, so a no-op write rewrites
  // nothing. A failing Finish overrides f's result with ERROR_CANTWRITE.
  if (result == ERROR_SUCCESS && changed) scope.Changed(open.location.file);
  if (!scope.Finish()) return ERROR_CANTWRITE;
  return result;
}

HKEY NewHandle(RootId root, std::vector<std::string> parts) {
  // The handle stays valid until RegCloseKey erases it from g_handles and deletes it.
  HKEY handle = new LvRegKey{root, std::move(parts)};
  std::lock_guard<std::mutex> guard(g_handles_mutex);
  g_handles.insert(handle);
  return handle;
}

// Copies a name into a caller's buffer of *size characters (NUL included).
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // *size must leave room for the NUL. For "Run" with *size 3: 3 <= 3, so *size becomes 4 and
  // ERROR_MORE_DATA is returned. With *size 4, four bytes are copied and *size is set to 3.
  if (*size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  // With no size pointer, only a null buffer is accepted. Otherwise *size always receives the data
  // length, so a null buffer works as a size query.
  if (size == nullptr) return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  DWORD capacity = *size;
  *size = static_cast<DWORD>(data.size());
  if (buffer == nullptr) return ERROR_SUCCESS;
  if (capacity < data.size()) return ERROR_MORE_DATA;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return ERROR_SUCCESS;
}

// Subkey names in enumeration order; the root of HKLM also shows HARDWARE.
std::vector<std::string> ChildNames(const RegKey& key, const HiveLocation& location) {
  std::vector<std::string> names;
  for (const RegKey* child : key.Children()) names.push_back(child->Name());
  // HARDWARE is added only at the HKLM root, and then the whole list is sorted by FoldCase so it
  // falls into place. Elsewhere the order of Children() is kept as it is.
  if (location.local_machine_root) {
    names.push_back(lv::reg::kVolatileKey);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lv::reg::FoldCase(a) < lv::reg::FoldCase(b); });
  }
  return names;
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result,
                     LPDWORD disposition) {
  // *result is cleared first, so every failure leaves the caller with a null handle.
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  // The name check runs before the write scope opens, so a refused name writes nothing.
  if (sub_key != nullptr && !lv::reg::StorableName(sub_key)) return ERROR_INVALID_PARAMETER;
  lv::store::WriteScope scope;
  WritableHive open;
  if (LONG error = OpenForWrite(key, sub_key, scope, open)) return error;
  RegKey* current = &open.hive->Root();
  bool any_created = false;
  // Each missing part along the path is created with ChildOrNew. If even one part is new, the file
  // is marked changed and the disposition becomes REG_CREATED_NEW_KEY.
  for (const std::string& part : open.location.parts) {
    bool created = false;
    current = &current->ChildOrNew(part, &created);
    any_created = any_created || created;
  }
  if (any_created) scope.Changed(open.location.file);
  if (!scope.Finish()) return ERROR_CANTWRITE;
  if (disposition != nullptr) *disposition = any_created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(open.root, std::move(open.parts));
  return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  RootId root;
  std::vector<std::string> parts;
  if (LONG error = Resolve(key, sub_key, root, parts)) return error;
  // ReadKey only checks that the key exists. The handle is built only when it does.
  LONG error = ReadKey(key, sub_key, [](const RegKey&, const HiveLocation&) { return ERROR_SUCCESS; });
  if (error != ERROR_SUCCESS) return error;
  *result = NewHandle(root, std::move(parts));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  RootId root;
  // Closing a predefined root does nothing and succeeds.
  if (PredefinedRoot(key, root)) return ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> guard(g_handles_mutex);
    // The handle is erased under the lock and deleted after the lock is released. A second close
    // of the same handle finds nothing to erase and returns ERROR_INVALID_HANDLE.
    if (key == nullptr || g_handles.erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  // A data buffer without a size pointer is refused before the hive is read.
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  return ReadKey(key, nullptr, [&](const RegKey& found, const HiveLocation&) -> LONG {
    const lv::reg::RegValue* value = found.Value(name != nullptr ? name : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->type;
    return CopyData(value->data, data, size);
  });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  // A null data pointer is accepted only with size 0, which stores an empty value.
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  std::string value_name = name != nullptr ? name : "";
  if (value_name.size() > kMaxValueNameLength || !lv::reg::StorableName(value_name)) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + size);
  return WriteKey(key, nullptr, [&](RegKey& found, bool& changed) {
    const lv::reg::RegValue* old = found.Value(value_name);
    // Setting the same type and bytes again leaves changed false, so the hive file is not
    // rewritten. For example, a second identical REG_DWORD write of 4 bytes changes nothing.
    changed = old == nullptr || old->type != type || old->data != bytes;
    if (changed) found.SetValue(value_name, type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  std::string value_name = name != nullptr ? name : "";
  return WriteKey(key, nullptr, [&](RegKey& found, bool& changed) {
    // A missing value gives ERROR_FILE_NOT_FOUND and marks nothing changed.
    changed = found.RemoveValue(value_name);
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPSTR class_name,
                   LPDWORD class_size, void*) {
  return ReadKey(key, nullptr, [&](const RegKey& found, const HiveLocation& location) -> LONG {
    // The names are rebuilt on every call, so index refers to the key's children as they are at
    // that moment.
    std::vector<std::string> names = ChildNames(found, location);
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    // Keys have no class here, so any class buffer is returned empty with a length of 0.
    if (class_name != nullptr && class_size != nullptr && *class_size > 0) class_name[0] = '\0';
    if (class_size != nullptr) *class_size = 0;
    return CopyName(names[index], name, name_size);
  });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD data_size) {
  return ReadKey(key, nullptr, [&](const RegKey& found, const HiveLocation&) -> LONG {
    const auto& values = found.Values();
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    const lv::reg::RegValue& value = values[index];
    // If the name does not fit, the call returns before type or data are written.
    if (LONG error = CopyName(value.name, name, name_size)) return error;
    if (type != nullptr) *type = value.type;
    return CopyData(value.data, data, data_size);
  });
}

LONG RegQueryInfoKeyA(HKEY key, LPDWORD sub_keys, LPDWORD max_sub_key_len, LPDWORD values,
                      LPDWORD max_value_name_len, LPDWORD max_value_len) {
  return ReadKey(key, nullptr, [&](const RegKey& found, const HiveLocation& location) -> LONG {
    // At the HKLM root the HARDWARE entry is included in the count and in the longest name. Name
    // lengths exclude the NUL, and max_value_len is in bytes.
    std::vector<std::string> names = ChildNames(found, location);
    std::size_t longest_key = 0, longest_name = 0, longest_data = 0;
    for (const std::string& child : names) longest_key = std::max(longest_key, child.size());
    for (const auto& value : found.Values()) {
      longest_name = std::max(longest_name, value.name.size());
      longest_data = std::max(longest_data, value.data.size());
    }
    if (sub_keys) *sub_keys = static_cast<DWORD>(names.size());
    if (max_sub_key_len) *max_sub_key_len = static_cast<DWORD>(longest_key);
    if (values) *values = static_cast<DWORD>(found.Values().size());
    if (max_value_name_len) *max_value_name_len = static_cast<DWORD>(longest_name);
    if (max_value_len) *max_value_len = static_cast<DWORD>(longest_data);
    return ERROR_SUCCESS;
  });
}

namespace {

// Deletes the last part of key+sub_key from its parent; tree allows subkeys.
LONG DeleteKey(HKEY key, LPCSTR sub_key, bool tree) {
  lv::store::WriteScope scope;
  WritableHive open;
  if (LONG error = OpenForWrite(key, sub_key, scope, open)) return error;
  std::vector<std::string> parent_path = open.location.parts;
  // An empty in-hive path means the key is the top of its hive file, which cannot be removed from
  // a parent.
  if (parent_path.empty()) return ERROR_ACCESS_DENIED;  // a root or HKLM\HARDWARE
  std::string leaf = parent_path.back();
  parent_path.pop_back();
  RegKey* parent = open.hive->Find(parent_path);
  // A missing parent or a missing child both give ERROR_FILE_NOT_FOUND.
  RegKey* target = parent != nullptr ? parent->Child(leaf) : nullptr;
  if (target == nullptr) return ERROR_FILE_NOT_FOUND;
  // Without tree, only a key with no subkeys can be deleted; values do not block deletion.
  if (!tree && target->HasChildren()) return ERROR_ACCESS_DENIED;
  parent->RemoveChild(leaf);
  scope.Changed(open.location.file);
  return scope.Finish() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  // The path must have at least one part, so a key can never delete itself through this call.
  if (sub_key == nullptr || lv::reg::SplitKeyPath(sub_key).empty()) return ERROR_INVALID_PARAMETER;
  return DeleteKey(key, sub_key, false);
}

LONG RegDeleteTreeA(HKEY key, LPCSTR sub_key) {
  // A sub_key that has parts removes that key entirely. A null or empty sub_key falls through and
  // empties the key while keeping it.
  if (sub_key != nullptr && !lv::reg::SplitKeyPath(sub_key).empty()) return DeleteKey(key, sub_key, true);
  return WriteKey(key, nullptr, [](RegKey& found, bool& changed) {
    // Marked changed only if something was there to clear.
    changed = found.HasChildren() || !found.Values().empty();
    found.ClearChildren();
    found.ClearValues();
    return ERROR_SUCCESS;
  });
}
