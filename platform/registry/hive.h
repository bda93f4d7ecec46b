// One registry hive in memory.
//
// Key and value names ignore case and keep the case they were created
// with. Subkeys enumerate in case-insensitive name order, values in the
// order they were first set, as on Windows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/document.h"
#include "platform/win32/types.h"

namespace lv::reg {

inline constexpr DWORD kRegNone = 0;
inline constexpr DWORD kRegSz = 1;
inline constexpr DWORD kRegExpandSz = 2;
inline constexpr DWORD kRegBinary = 3;
inline constexpr DWORD kRegDword = 4;
inline constexpr DWORD kRegMultiSz = 7;

struct RegValue {
  std::string name;  // empty: the key's default value
  DWORD type = kRegNone;
  std::vector<BYTE> data;
};

std::string FoldCase(std::string_view name);

// False for a key or value name that the hive's text cannot carry: one
// with a CR or LF in it.
bool StorableName(std::string_view name);

class RegKey {
 public:
  explicit RegKey(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  RegKey* Child(std::string_view name);
  const RegKey* Child(std::string_view name) const;
  // The child, created when missing; created reports which.
  RegKey& ChildOrNew(std::string_view name, bool* created = nullptr);
  bool RemoveChild(std::string_view name);
  // Children in enumeration order.
  std::vector<const RegKey*> Children() const;
  bool HasChildren() const { return !children_.empty(); }
  std::size_t ChildCount() const { return children_.size(); }

  const RegValue* Value(std::string_view name) const;
  void SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::string_view name);
  const std::vector<RegValue>& Values() const { return values_; }
  void ClearValues() {
    values_.clear();
    value_index_.clear();
  }
  void ClearChildren() { children_.clear(); }

 private:
  std::string name_;
  void ReindexValues();

  std::vector<RegValue> values_;
  std::unordered_map<std::string, std::size_t> value_index_;  // folded name -> position
  std::map<std::string, std::unique_ptr<RegKey>> children_;  // by folded name
};

// Splits "A\B\\C\" into {"A","B","C"}: empty parts are skipped.
std::vector<std::string> SplitKeyPath(std::string_view path);

// A hive file: a tree of keys below a root named like "HKEY_LOCAL_MACHINE"
// (or "HKEY_LOCAL_MACHINE\HARDWARE" for a hive mounted below a key).
class Hive : public lv::store::Document {
 public:
  explicit Hive(std::string root_name) : root_name_(std::move(root_name)) {}

  const std::string& RootName() const { return root_name_; }
  RegKey& Root() { return root_; }
  const RegKey& Root() const { return root_; }

  // The key at a path of parts below the root, or nullptr.
  RegKey* Find(const std::vector<std::string>& parts);
  const RegKey* Find(const std::vector<std::string>& parts) const;

  bool Parse(std::string_view text, std::string& error) override;
  std::string Serialize() const override;

 private:
  std::string root_name_;
  RegKey root_;
};

}  // namespace lv::reg
