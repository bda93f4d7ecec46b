#include "hhctrl/chm_archive.h"

#include <chm_lib.h>

#include <algorithm>
#include <cctype>

namespace hhctrl {
namespace {

// Objects larger than this are not read whole (a help page never is).
constexpr std::uint64_t kMaxObjectSize = 64u * 1024u * 1024u;

bool IsContentObject(const char* path) {
  const std::string_view p(path);
  if (p.empty() || p.front() != '/' || p.back() == '/') return false;
  return p.size() < 2 || (p[1] != '#' && p[1] != '$');
}

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  if (tail.size() > text.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

int CollectObject(chmFile*, chmUnitInfo* unit, void* context) {
  auto* objects = static_cast<std::vector<std::string>*>(context);
  if (IsContentObject(unit->path)) objects->emplace_back(unit->path);
  return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

std::unique_ptr<ChmArchive> ChmArchive::Open(const std::string& path, std::string* error) {
  chmFile* file = chm_open(path.c_str());
  if (file == nullptr) {
    if (error != nullptr) *error = "cannot open " + path + " as a compiled help file";
    return nullptr;
  }
  std::unique_ptr<ChmArchive> archive(new ChmArchive(file, path));
  archive->LoadObjectList();
  archive->LoadContextMap();
  return archive;
}

ChmArchive::ChmArchive(chmFile* file, std::string path) : file_(file), path_(std::move(path)) {}

ChmArchive::~ChmArchive() { chm_close(file_); }

void ChmArchive::LoadObjectList() {
  chm_enumerate(file_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectObject, &objects_);
}

void ChmArchive::LoadContextMap() {
  const std::optional<std::string> ivb = Read("/#IVB");
  const std::optional<std::string> strings = Read("/#STRINGS");
  if (!ivb || !strings || ivb->size() < 4) return;
  // The byte count of the pairs, bounded by what the object holds.
  const std::size_t count = std::min<std::size_t>(LittleEndian32(*ivb, 0), ivb->size() - 4);
  for (std::size_t at = 4; at + 8 <= 4 + count; at += 8) {
    const std::uint32_t context = LittleEndian32(*ivb, at);
    const std::size_t offset = LittleEndian32(*ivb, at + 4);
    if (offset >= strings->size()) continue;
    const std::size_t end = strings->find('\0', offset);
    if (end == std::string::npos) continue;
    context_names_.emplace(context, strings->substr(offset, end - offset));
  }
}

std::string ChmArchive::ResolveName(const std::string& name) const {
  if (name.empty()) return {};
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  if (wanted.front() != '/') wanted.insert(wanted.begin(), '/');
  std::string best;
  for (const std::string& object : objects_) {
    if (EndsWithNoCase(wanted, object) && object.size() > best.size()) best = object;
  }
  return best;
}

std::string ChmArchive::ContextTopic(std::uint32_t context) const {
  const auto found = context_names_.find(context);
  return found == context_names_.end() ? std::string() : ResolveName(found->second);
}

std::map<std::uint32_t, std::string> ChmArchive::ContextMap() const {
  std::map<std::uint32_t, std::string> map;
  for (const auto& [context, name] : context_names_) map.emplace(context, ResolveName(name));
  return map;
}

std::optional<std::string> ChmArchive::Read(const std::string& object) const {
  chmUnitInfo unit{};
  if (chm_resolve_object(file_, object.c_str(), &unit) != CHM_RESOLVE_SUCCESS) return std::nullopt;
  if (unit.length > kMaxObjectSize) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(unit.length), '\0');
  if (unit.length == 0) return bytes;
  const LONGINT64 got = chm_retrieve_object(file_, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                            static_cast<LONGINT64>(unit.length));
  if (got < 0 || static_cast<std::uint64_t>(got) != unit.length) return std::nullopt;
  return bytes;
}

}  // namespace hhctrl
