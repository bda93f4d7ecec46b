// A compiled help file: its objects by path, and the topic that the file's
// context map gives a context number.
//
// The file is read whole and checked when it is opened: its frame by our
// own checks (chm_structure.h), its directory and its LZX-compressed
// section by libmspack, working on memory only with bounded allocations.
// The compressed section is unpacked once, so reading an object later is
// a bounded copy. A file that is damaged, hostile or larger than a help
// file may be is refused as unreadable; nothing it holds can make the
// reader hang, crash or take more than a bounded amount of memory.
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
#include <string_view>
#include <unordered_map>
#include <vector>

struct mschmd_file;
struct mschmd_header;

namespace hhctrl {

// Bounds of what the reader takes on.
inline constexpr std::size_t kMaxHelpFileBytes = 32u << 20;
inline constexpr std::size_t kMaxUnpackedBytes = 64u << 20;
inline constexpr std::size_t kMaxObjects = 16384;
inline constexpr std::size_t kMaxNameBytes = 512;
inline constexpr std::size_t kMaxContexts = 16384;

class ChmArchive {
 public:
  // Nullptr when the file cannot be read as a compiled help file; error
  // then says why ("... is unreadable: ...").
  static std::unique_ptr<ChmArchive> Open(const std::string& path, std::string* error);
  // The same for a file's bytes; `name` stands for the file in the error.
  static std::unique_ptr<ChmArchive> FromBytes(std::string bytes, const std::string& name, std::string* error);

  const std::string& Path() const { return path_; }
  // The object path ("/pages/main.htm") of the topic mapped to the number;
  // empty when the map has no such number or its topic is not in the file.
  std::string ContextTopic(std::uint32_t context) const;
  // Every number of the context map, with its topic's object path (empty
  // when the topic is missing).
  std::map<std::uint32_t, std::string> ContextMap() const;
  // The object a topic name stands for (see above); empty when none.
  std::string ResolveName(const std::string& name) const;
  // The bytes of an object (its path compared without regard to case when
  // no object has it exactly); nullopt when the file has no such object.
  std::optional<std::string> Read(const std::string& object) const;
  // The size of an object (found as Read finds it), without reading it.
  std::optional<std::uint64_t> Size(const std::string& object) const;
  // The content objects of the file (system and storage objects left out).
  const std::vector<std::string>& Objects() const { return objects_; }

 private:
  // Where an object's bytes lie: in the file (section 0) or in the
  // unpacked compressed section (section 1).
  struct Entry {
    bool compressed;
    std::uint64_t offset;
    std::uint64_t length;
  };

  ChmArchive() = default;
  const Entry* Find(const std::string& object) const;
  std::optional<std::string> Load();
  // The compressed section's parts: present, inside the file, and their
  // sizes within the file and the bounds above.
  std::optional<std::string> CheckCompressedSection(const mschmd_header& chm, std::uint64_t needed) const;
  // The bytes of an object of section 0; nullopt when they lie beyond the file.
  std::optional<std::string_view> Section0Bytes(const mschmd_file& f) const;
  void AddEntry(const std::string& name, const Entry& entry);
  void LoadContextMap();

  std::string path_;
  std::string file_;
  std::uint64_t section0_at_ = 0;
  std::string unpacked_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, std::string> lower_case_names_;  // of every entry
  std::unordered_map<std::string, std::string> lower_case_objects_;  // of the content objects
  std::vector<std::string> objects_;
  std::map<std::uint32_t, std::string> context_names_;
};

}  // namespace hhctrl
