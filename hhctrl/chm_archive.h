// A compiled help file read with chmlib: its objects by path, and the topic
// that the file's context map gives a context number.
//
// The context map is the pair of system objects "#IVB" (context number and
// offset into "#STRINGS", little-endian double words after a byte count)
// and "#STRINGS" (NUL-terminated topic names). Compilers write the names as
// the project saw them, relative or as absolute build paths, so a name
// resolves to the object whose path ends it (the longest such path).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct chmFile;

namespace hhctrl {

class ChmArchive {
 public:
  // Nullptr when the file cannot be opened as a compiled help file; error
  // then says why.
  static std::unique_ptr<ChmArchive> Open(const std::string& path, std::string* error);
  ~ChmArchive();
  ChmArchive(const ChmArchive&) = delete;
  ChmArchive& operator=(const ChmArchive&) = delete;

  const std::string& Path() const { return path_; }
  // The object path ("/pages/main.htm") of the topic mapped to the number;
  // empty when the map has no such number or its topic is not in the file.
  std::string ContextTopic(std::uint32_t context) const;
  // Every number of the context map, with its topic's object path (empty
  // when the topic is missing).
  std::map<std::uint32_t, std::string> ContextMap() const;
  // The object a topic name stands for (see above); empty when none.
  std::string ResolveName(const std::string& name) const;
  // The bytes of an object; nullopt when the file has no such object.
  std::optional<std::string> Read(const std::string& object) const;
  // The content objects of the file (system and storage objects left out).
  const std::vector<std::string>& Objects() const { return objects_; }

 private:
  ChmArchive(chmFile* file, std::string path);
  void LoadObjectList();
  void LoadContextMap();

  chmFile* file_;
  std::string path_;
  std::vector<std::string> objects_;
  std::map<std::uint32_t, std::string> context_names_;
};

}  // namespace hhctrl
