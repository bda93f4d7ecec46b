/*
 * Reads a compiled help file whole into memory, checks it, and serves its objects and context map.
 * Open reads a regular file under a size cap and hands the bytes to FromBytes. Load then checks
 * the frame and lets libmspack parse the directory over a memory-only system with a capped
 * allocation budget. It records where each object lies and unpacks the compressed section once
 * into unpacked_. LoadContextMap then fills context_names_ from #IVB and #STRINGS. Later calls use
 * only these tables: Find tries the exact name and then the name without regard to case, Read
 * copies from file_ or unpacked_, and ResolveName maps topic names onto content objects.
 */
#include "hhctrl/chm_archive.h"

#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hhctrl/chm_memory_system.h"
#include "hhctrl/chm_structure.h"

namespace hhctrl {
namespace {

// What libmspack may allocate while it reads the directory and unpacks
// (its LZX window is at most 2 MB).
constexpr std::size_t kMaxLibraryBytes = 64u << 20;

// True for paths such as "/pages/a.htm". False for directories ("/pages/"), for system objects
// ("/#...") and for storage objects ("/$...").
bool IsContentObject(const std::string& p) {
  if (p.empty() || p.front() != '/' || p.back() == '/') return false;
  return p.size() < 2 || (p[1] != '#' && p[1] != '$');
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    // Only ASCII A–Z is changed, whatever the locale; every other byte, UTF-8 included, passes
    // through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string LibraryErrorText(int error, const MemorySystem& memory, bool unpacking) {
  switch (error) {
    case MSPACK_ERR_SIGNATURE: return "it is not a compiled help file";
    case MSPACK_ERR_READ:
    case MSPACK_ERR_SEEK: return "it is cut short";
    case MSPACK_ERR_NOMEMORY:
      // The library reports one error both for the budget and for the system running out; the
      // memory system's flag tells the two apart.
      return memory.BudgetExceeded() ? "it would take more memory than a help file may" : "memory ran out";
    case MSPACK_ERR_WRITE: return "it unpacks to more than its directory lists";
    case MSPACK_ERR_DECRUNCH:
    case MSPACK_ERR_CHECKSUM: return "its compressed data is damaged";
    case MSPACK_ERR_DATAFORMAT: return unpacking ? "its compressed section is damaged" : "its directory is damaged";
    default: return "it cannot be read (reader error " + std::to_string(error) + ")";
  }
}

// The file header's two class ids carry no information, but libmspack
// takes them for the file's mark, and chmcmd writes the first one twice.
void SetStandardClassIds(std::string& file) {
  static constexpr unsigned char kClassIds[32] = {
      0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11, 0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC,
      0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11, 0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
  constexpr std::size_t kClassIdsAt = 0x18;
  // Load calls this only after ChmFrameFault passes. It overwrites the 32 bytes at 0x18 in place
  // in file_, so every later read of the header sees these ids.
  std::memcpy(file.data() + kClassIdsAt, kClassIds, sizeof kClassIds);
}

// The decompressor and the file it opened, closed on every way out.
class Reader {
 public:
  // chmd_ may be null here; Open reports that, not the constructor.
  explicit Reader(MemorySystem& memory) : memory_(memory), chmd_(mspack_create_chm_decompressor(memory.System())) {}
  ~Reader() {
    // The opened file is closed through the decompressor before the decompressor itself is
    // destroyed.
    if (chm_ != nullptr) chmd_->close(chmd_, chm_);
    if (chmd_ != nullptr) mspack_destroy_chm_decompressor(chmd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::optional<std::string> Open() {
    if (chmd_ == nullptr) return "the reader could not be set up";
    // The name only stands for the bytes: the memory system reads nothing else.
    chm_ = chmd_->open(chmd_, "help file");
    if (chm_ == nullptr) return LibraryErrorText(chmd_->last_error(chmd_), memory_, false);
    return std::nullopt;
  }
  const mschmd_header& Header() const { return *chm_; }
  bool InSection0(const mschmd_file& f) const { return f.section == &chm_->sec0.base; }
  bool InSection1(const mschmd_file& f) const { return f.section == &chm_->sec1.base; }

  // The first `length` bytes of the compressed section, in one pass; its
  // parts have been checked (ChmArchive::CheckCompressedSection).
  std::optional<std::string> Unpack(std::uint64_t length, std::string* out) {
    // A made-up directory entry covering section 1 from offset 0 to length, so that one extract
    // call unpacks every compressed object together.
    mschmd_file whole{};
    whole.section = &chm_->sec1.base;
    whole.offset = 0;
    whole.length = static_cast<off_t>(length);
    whole.filename = const_cast<char*>("compressed section");
    out->clear();
    out->reserve(length);  // writes never reallocate: the library is C
    // The memory system routes extract's output into out, at most length bytes. The sink is
    // cleared before any return, so it is never left pointing at out.
    memory_.SetSink(out, length);
    const int error = chmd_->extract(chmd_, &whole, "unpacked");
    memory_.SetSink(nullptr, 0);
    if (error != MSPACK_ERR_OK) return LibraryErrorText(error, memory_, true);
    // Read's offsets into unpacked_ assume that it holds exactly length bytes, so short output is
    // refused as well.
    if (out->size() != length) return "its compressed section is cut short";
    return std::nullopt;
  }

 private:
  MemorySystem& memory_;
  mschm_decompressor* chmd_;
  mschmd_header* chm_ = nullptr;
};

}  // namespace

std::unique_ptr<ChmArchive> ChmArchive::Open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<ChmArchive> {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  // Not blocking: a fifo or a device in the help file's place must not
  // stop the caller.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail("cannot open " + path + ": " + std::strerror(errno));
  struct stat info {};
  std::string bytes;
  std::string why;
  // Only regular files are read, and only up to kMaxHelpFileBytes, before any byte is taken in.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "it is not a plain file";
  } else if (static_cast<std::uint64_t>(info.st_size) > kMaxHelpFileBytes) {
    why = "it is larger than a help file may be";
  } else {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // read may return fewer bytes than asked. The loop retries on EINTR and stops on an error or
    // an early end of file, which leaves got short.
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != bytes.size()) why = "it could not be read whole";
  }
  // The descriptor is closed on every path before the result is decided.
  close(fd);
  if (!why.empty()) return fail(path + " is unreadable: " + why);
  return FromBytes(std::move(bytes), path, error);
}

std::unique_ptr<ChmArchive> ChmArchive::FromBytes(std::string bytes, const std::string& name, std::string* error) {
  std::unique_ptr<ChmArchive> archive(new ChmArchive);
  archive->path_ = name;
  archive->file_ = std::move(bytes);
  // Load fills the tables and unpacked_; on a fault the half-built archive is discarded.
  if (const std::optional<std::string> why = archive->Load()) {
    if (error != nullptr) *error = name + " is unreadable: " + *why;
    return nullptr;
  }
  // A missing or damaged context map does not refuse the file; the map is then left empty or
  // partial.
  archive->LoadContextMap();
  return archive;
}

std::optional<std::string> ChmArchive::Load() {
  // Bytes that come through FromBytes have had no size check yet.
  if (file_.size() > kMaxHelpFileBytes) return "it is larger than a help file may be";
  if (std::optional<std::string> fault = ChmFrameFault(file_)) return fault;
  SetStandardClassIds(file_);
  // libmspack reads file_ through this memory system, with allocations capped at kMaxLibraryBytes.
  // chm points into the reader's state, so it is used only inside this function.
  MemorySystem memory(file_, kMaxLibraryBytes);
  Reader reader(memory);
  if (std::optional<std::string> fault = reader.Open()) return fault;
  const mschmd_header& chm = reader.Header();
  if (chm.sec0.offset < 0 || static_cast<std::uint64_t>(chm.sec0.offset) > file_.size()) {
    return "its content starts beyond the end of the file";
  }
  section0_at_ = static_cast<std::uint64_t>(chm.sec0.offset);
  std::uint64_t unpacked_length = 0;
  std::size_t listed = 0;
  for (const mschmd_file* f = chm.files; f != nullptr; f = f->next) {
    // The count comes before any other check, so a directory of more than kMaxObjects entries is
    // refused even when the extra entries are damaged.
    if (++listed > kMaxObjects) return "it lists more objects than a help file may";
    if (f->filename == nullptr || f->offset < 0 || f->length < 0) return "its directory is damaged";
    const std::string object = f->filename;
    const Entry entry{reader.InSection1(*f), static_cast<std::uint64_t>(f->offset),
                      static_cast<std::uint64_t>(f->length)};
    if (entry.compressed) {
      if (!Within(entry.offset, entry.length, kMaxUnpackedBytes)) return "it unpacks to more than a help file may";
      // unpacked_length becomes the furthest end of any compressed object. Entries at 0+100 and
      // 4000+50 give 4050, and only that much of section 1 is unpacked.
      unpacked_length = std::max(unpacked_length, entry.offset + entry.length);
    } else if (!reader.InSection0(*f) || !Within(section0_at_ + entry.offset, entry.length, file_.size())) {
      return "an object lies beyond the end of the file";
    }
    // Objects with over-long names are still counted and checked, but are left out of the tables.
    if (object.size() <= kMaxNameBytes) AddEntry(object, entry);
  }
  // A file with no compressed objects is never unpacked, and unpacked_ stays empty.
  if (unpacked_length == 0) return std::nullopt;
  if (std::optional<std::string> fault = CheckCompressedSection(chm, unpacked_length)) return fault;
  return reader.Unpack(unpacked_length, &unpacked_);
}

std::optional<std::string> ChmArchive::CheckCompressedSection(const mschmd_header& chm, std::uint64_t needed) const {
  const mschmd_sec_mscompressed& sec = chm.sec1;
  // Every part the directory must list: without one, libmspack would go
  // looking for it through the directory's index.
  if (sec.content == nullptr || sec.control == nullptr || sec.spaninfo == nullptr || sec.rtable == nullptr) {
    return "its compressed section lacks a part";
  }
  const std::optional<std::string_view> content = Section0Bytes(*sec.content);
  const std::optional<std::string_view> control = Section0Bytes(*sec.control);
  const std::optional<std::string_view> span = Section0Bytes(*sec.spaninfo);
  const std::optional<std::string_view> table = Section0Bytes(*sec.rtable);
  if (!content || !control || !span || !table) return "its compressed section lies beyond the end of the file";
  // The control data is checked first. The span and reset tables are then checked against the
  // content's size, the length needed and kMaxUnpackedBytes.
  if (std::optional<std::string> fault = LzxControlFault(*control)) return fault;
  return LzxTablesFault(*span, *table, content->size(), needed, kMaxUnpackedBytes);
}

std::optional<std::string_view> ChmArchive::Section0Bytes(const mschmd_file& f) const {
  // (Offsets are below 2^63 and the section's start below 2^25: the sum
  // cannot overflow.)
  if (f.offset < 0 || f.length < 0) return std::nullopt;
  const std::uint64_t at = section0_at_ + static_cast<std::uint64_t>(f.offset);
  if (!Within(at, static_cast<std::uint64_t>(f.length), file_.size())) return std::nullopt;
  return std::string_view(file_).substr(static_cast<std::size_t>(at), static_cast<std::size_t>(f.length));
}

void ChmArchive::AddEntry(const std::string& name, const Entry& entry) {
  // A name listed twice keeps its first entry; the later duplicate adds nothing to any table.
  if (!entries_.emplace(name, entry).second) return;  // the first of equal names
  const std::string lower = LowerCase(name);
  // emplace keeps the first, so among names that differ only in case, the first one listed answers
  // lookups made without regard to case.
  lower_case_names_.emplace(lower, name);
  if (!IsContentObject(name)) return;
  objects_.push_back(name);
  lower_case_objects_.emplace(lower, name);
}

void ChmArchive::LoadContextMap() {
  const std::optional<std::string> ivb = Read("/#IVB");
  const std::optional<std::string> strings = Read("/#STRINGS");
  if (!ivb || !strings || ivb->size() < 4) return;
  // The byte count of the pairs, bounded by what the object holds and by
  // the number of contexts a help file may have.
  const std::size_t bytes = std::min<std::size_t>(LittleEndian32(*ivb, 0), ivb->size() - 4);
  const std::size_t pairs = std::min(bytes / 8, kMaxContexts);
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::size_t at = 4 + 8 * i;
    const std::uint32_t context = LittleEndian32(*ivb, at);
    const std::size_t offset = LittleEndian32(*ivb, at + 4);
    // Offsets past the end of #STRINGS are skipped, not refused.
    if (offset >= strings->size()) continue;
    // A name longer than any object's path cannot name one.
    const std::size_t window = std::min(kMaxNameBytes + 1, strings->size() - offset);
    // The NUL must occur within kMaxNameBytes + 1 bytes of the offset, or the entry is skipped.
    const void* end = std::memchr(strings->data() + offset, '\0', window);
    if (end == nullptr) continue;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - (strings->data() + offset));
    // A context number listed twice keeps its first name.
    context_names_.emplace(context, strings->substr(offset, length));
  }
}

std::string ChmArchive::ResolveName(const std::string& name) const {
  if (name.empty() || name.size() > kMaxNameBytes) return {};
  std::string wanted = LowerCase(name);
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  // For example, "C:\Build\Pages\Main.htm" becomes "/c:/build/pages/main.htm". The loop tries
  // that, then "/build/pages/main.htm", and returns "/pages/main.htm" in the file's own case if
  // that is an object.
  if (wanted.front() != '/') wanted.insert(wanted.begin(), '/');
  // Every object path begins with "/": the longest one that ends the name
  // is the tail from the first "/" that names an object.
  for (std::size_t at = 0; at < wanted.size(); ++at) {
    if (wanted[at] != '/') continue;
    // Only content objects can match, so system objects never resolve.
    const auto found = lower_case_objects_.find(wanted.substr(at));
    if (found != lower_case_objects_.end()) return found->second;
  }
  return {};
}

std::string ChmArchive::ContextTopic(std::uint32_t context) const {
  const auto found = context_names_.find(context);
  return found == context_names_.end() ? std::string() : ResolveName(found->second);
}

std::map<std::uint32_t, std::string> ChmArchive::ContextMap() const {
  std::map<std::uint32_t, std::string> map;
  // Names that do not resolve stay in the map with an empty path.
  for (const auto& [context, name] : context_names_) map.emplace(context, ResolveName(name));
  return map;
}

const ChmArchive::Entry* ChmArchive::Find(const std::string& object) const {
  auto found = entries_.find(object);
  if (found == entries_.end()) {
    // The fallback ignores case and covers every entry, system objects too, then looks the entry
    // up again in entries_ under its stored spelling.
    const auto lower = lower_case_names_.find(LowerCase(object));
    if (lower == lower_case_names_.end()) return nullptr;
    found = entries_.find(lower->second);
  }
  return &found->second;
}

std::optional<std::string> ChmArchive::Read(const std::string& object) const {
  const Entry* entry = Find(object);
  if (entry == nullptr) return std::nullopt;
  const std::string& source = entry->compressed ? unpacked_ : file_;
  // Section 0 offsets in the directory count from the section's start, not from the start of the
  // file.
  const std::uint64_t at = entry->compressed ? entry->offset : section0_at_ + entry->offset;
  // Checked when the file was opened; checked again for the copy.
  if (!Within(at, entry->length, source.size())) return std::nullopt;
  return source.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(entry->length));
}

std::optional<std::uint64_t> ChmArchive::Size(const std::string& object) const {
  const Entry* entry = Find(object);
  if (entry == nullptr) return std::nullopt;
  // The length comes from the directory, with no copy of the bytes.
  return entry->length;
}

}  // namespace hhctrl
