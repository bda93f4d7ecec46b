/*
 * An in-memory registry key tree. Each RegKey keeps its children in a map by folded name, so
 * lookups ignore case and enumeration is in folded-name order, and keeps its values in a vector in
 * insertion order with a folded-name index into it. SplitKeyPath turns a backslash path into
 * parts, and Hive::Find follows those parts from the root, one Child lookup each.
 */
#include "platform/registry/hive.h"

#include <algorithm>

namespace lv::reg {

// Folds only ASCII A-Z; every other byte, including those of UTF-8 sequences, is kept.
std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return folded;
}

bool StorableName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

RegKey* RegKey::Child(std::string_view name) {
  auto found = children_.find(FoldCase(name));
  return found == children_.end() ? nullptr : found->second.get();
}

const RegKey* RegKey::Child(std::string_view name) const {
  auto found = children_.find(FoldCase(name));
  return found == children_.end() ? nullptr : found->second.get();
}

RegKey& RegKey::ChildOrNew(std::string_view name, bool* created) {
  // operator[] inserts an empty slot for a new name, so `created` is read before the slot is
  // filled; the key keeps the case of the name it was first made with.
  auto& slot = children_[FoldCase(name)];
  if (created != nullptr) *created = !slot;
  if (!slot) slot = std::make_unique<RegKey>(std::string(name));
  return *slot;
}

bool RegKey::RemoveChild(std::string_view name) { return children_.erase(FoldCase(name)) > 0; }

std::vector<const RegKey*> RegKey::Children() const {
  std::vector<const RegKey*> list;
  list.reserve(children_.size());
  for (const auto& [folded, child] : children_) list.push_back(child.get());
  return list;
}

const RegValue* RegKey::Value(std::string_view name) const {
  auto found = value_index_.find(FoldCase(name));
  return found == value_index_.end() ? nullptr : &values_[found->second];
}

void RegKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
  // emplace fails for a name already present; its type and data are then replaced in place,
  // keeping its position and the case of its first name.
  auto [slot, added] = value_index_.emplace(FoldCase(name), values_.size());
  if (!added) {
    values_[slot->second].type = type;
    values_[slot->second].data = std::move(data);
    return;
  }
  values_.push_back({std::string(name), type, std::move(data)});
}

bool RegKey::RemoveValue(std::string_view name) {
  auto found = value_index_.find(FoldCase(name));
  if (found == value_index_.end()) return false;
  // Erasing shifts every later value down one place, so the whole index is rebuilt.
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(found->second));
  ReindexValues();
  return true;
}

void RegKey::ReindexValues() {
  value_index_.clear();
  for (std::size_t i = 0; i < values_.size(); ++i) value_index_.emplace(FoldCase(values_[i].name), i);
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= lets a path without a final backslash yield its last part; an empty path yields no
  // parts, and Find then returns the root.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

RegKey* Hive::Find(const std::vector<std::string>& parts) {
  // Shares the walk of the const overload; the cast is sound because this object is not const.
  return const_cast<RegKey*>(static_cast<const Hive*>(this)->Find(parts));
}

const RegKey* Hive::Find(const std::vector<std::string>& parts) const {
  const RegKey* key = &root_;
  for (const std::string& part : parts) {
    key = key->Child(part);
    if (key == nullptr) return nullptr;
  }
  return key;
}

}  // namespace lv::reg
