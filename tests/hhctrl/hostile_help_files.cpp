/*
 * Builds damaged copies of a good compiled help file, for tests of a reader. It finds the
 * directory through a header offset, then walks the first listing chunk to locate section-0
 * objects by name. It then overwrites chosen little-endian fields in copies of the good bytes. Get
 * and Set go through std::string::at, so an offset past the end throws std::out_of_range instead
 * of touching memory beyond the string. Every case starts from the unchanged good bytes, except
 * the reset-table case, which changes two fields of one copy.
 */
#include "tests/hhctrl/hostile_help_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace hhtest {
namespace {

// Offsets in the file header, the directory header and a listing chunk.
constexpr std::size_t kDirectoryAt = 0x48;
// Both this offset and kDirectoryAt count from the start of the file. kChunkSizeAt,
// kFirstListingAt and kChunkCountAt count from the directory header. kNextChunkAt and
// kListingEntriesAt count from a listing chunk.
constexpr std::size_t kDirectoryLengthAt = 0x50;
constexpr std::size_t kChunkSizeAt = 0x10;
constexpr std::size_t kFirstListingAt = 0x20;
constexpr std::size_t kChunkCountAt = 0x2C;
// Size of the directory header. Chunk n starts at directory + kDirectoryHeader + n * chunk size.
constexpr std::size_t kDirectoryHeader = 0x54;
constexpr std::size_t kNextChunkAt = 0x10;
constexpr std::size_t kListingEntriesAt = 0x14;

// Byte i is shifted left by 8*i, so the bytes 34 12 read with bytes = 2 give 0x1234.
std::uint64_t Get(const std::string& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(b.at(at + i))} << (8 * i);
  return v;
}

// b is taken by value and the changed copy is returned, so the caller's good bytes are never
// altered. The low byte is written first.
std::string Set(std::string b, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
  return b;
}

// Example: with the directory at 0x78, a chunk size of 0x1000 and first listing 0, the chunk
// starts at 0x78 + 0x54 + 0 = 0xCC.
std::size_t FirstListing(const std::string& b) {
  const auto directory = static_cast<std::size_t>(Get(b, kDirectoryAt, 8));
  const auto chunk_size = static_cast<std::size_t>(Get(b, directory + kChunkSizeAt, 4));
  const auto first = static_cast<std::size_t>(Get(b, directory + kFirstListingAt, 4));
  return directory + kDirectoryHeader + first * chunk_size;
}

// Seven bits per byte, most significant group first; a clear high bit ends the number. The bytes
// 0x81 0x00 give (1 << 7) | 0 = 128, and `at` is left just past the last byte read.
std::uint64_t EncInt(const std::string& b, std::size_t& at) {
  std::uint64_t v = 0;
  for (;;) {
    const auto byte = static_cast<unsigned char>(b.at(at++));
    v = (v << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return v;
  }
}

// Where an object of section 0 lies in the file (the first listing chunk
// holds every object of a small help file).
std::size_t Section0Object(const std::string& b, const std::string& name) {
  // Each entry's offset is added to the 8-byte header field at 0x58.
  const std::size_t content = static_cast<std::size_t>(Get(b, 0x58, 8));
  std::size_t at = FirstListing(b) + kListingEntriesAt;
  // End of the chunk, less the 4-byte field at chunk offset 4, which is taken as the unused tail.
  // Entries are read only up to that point.
  const std::size_t end = FirstListing(b) + Get(b, static_cast<std::size_t>(Get(b, kDirectoryAt, 8)) + kChunkSizeAt, 4) -
                          Get(b, FirstListing(b) + 4, 4);
  // Each entry is an encoded name length, the name, then three encoded numbers: section, offset
  // and one more.
  while (at < end) {
    const auto length = static_cast<std::size_t>(EncInt(b, at));
    const std::string entry = b.substr(at, length);
    at += length;
    const std::uint64_t section = EncInt(b, at);
    const std::uint64_t offset = EncInt(b, at);
    // The fourth number is read only to step past it.
    EncInt(b, at);
    // An entry with a matching name in any section other than 0 is passed over.
    if (entry == name && section == 0) return content + static_cast<std::size_t>(offset);
  }
  throw std::runtime_error("no object " + name + " in the help file");
}

constexpr const char* kResetTable =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
constexpr const char* kControlData = "::DataSpace/Storage/MSCompressed/ControlData";
constexpr const char* kSpanInfo = "::DataSpace/Storage/MSCompressed/SpanInfo";

}  // namespace

// All positions are read from the good bytes before any copy is changed. A help file that lacks
// any of the three objects makes this throw.
std::vector<HostileHelpFile> HostileHelpFiles(const std::string& good) {
  const std::size_t directory = static_cast<std::size_t>(Get(good, kDirectoryAt, 8));
  const std::size_t listing = FirstListing(good);
  const std::size_t first = static_cast<std::size_t>(Get(good, directory + kFirstListingAt, 4));
  const std::size_t control = Section0Object(good, kControlData);
  const std::size_t reset_table = Section0Object(good, kResetTable);
  const std::size_t span_info = Section0Object(good, kSpanInfo);
  // Both reset-table fields go into one copy, so the reader meets them together.
  std::string huge_reset_table = Set(good, reset_table + 4, 0x7FFFFFFF, 4);  // entries
  huge_reset_table = Set(huge_reset_table, reset_table + 0x10, 0x0100000000000000ULL, 8);  // unpacked length
  // Writing the first listing chunk's own index into its "next" field sends a reader that follows
  // "next" back to the same chunk.
  return {
      {"self-pointing-next.chm", Set(good, listing + kNextChunkAt, first, 4)},
      {"lzx-window-size-0.chm", Set(good, control + 0x10, 0, 4)},
      {"truncated-half.chm", good.substr(0, good.size() / 2)},
      {"truncated-last-byte.chm", good.substr(0, good.size() - 1)},
      {"truncated-header.chm", good.substr(0, 100)},
      {"huge-chunk-size.chm", Set(good, directory + kChunkSizeAt, 0xFFFFFFF0u, 4)},
      {"huge-chunk-count.chm", Set(good, directory + kChunkCountAt, 0xFFFFFFFFu, 4)},
      {"huge-directory-length.chm", Set(good, kDirectoryLengthAt, 0x4000000000000000ULL, 8)},
      {"huge-reset-table.chm", huge_reset_table},
      {"huge-span-info.chm", Set(good, span_info, 0x7FFFFFFFFFFFFFFFULL, 8)},
  };
}

// Binary mode keeps the bytes unchanged. A path that cannot be opened gives an empty string rather
// than an error.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace hhtest
