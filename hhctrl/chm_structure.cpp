/*
 * Checks the bytes of a compiled help file before any reader relies on them. ChmFrameFault takes
 * the ITSF header, its section table, the ITSP directory header, the optional PMGI index root and
 * the PMGL listing chain in that order. Each read follows a check that proves its bytes are
 * present. The two LZX checks test the compressed section's control data, span information and
 * reset table against the lengths the caller supplies. Every check returns the first reason found,
 * as a sentence fragment, or nothing.
 */
#include "hhctrl/chm_structure.h"

#include <cstdint>
#include <vector>

namespace hhctrl {
namespace {

// File header ("ITSF"): version 2 has 0x58 bytes, version 3 adds the
// offset of the content section.
constexpr std::size_t kFileHeaderV2 = 0x58;
constexpr std::size_t kFileHeaderV3 = 0x60;
// The section table holds four 64-bit values: section 0's offset and length, then the directory's
// offset and length. They end at 0x58, within the smallest header.
constexpr std::size_t kSectionTableAt = 0x38;
constexpr std::size_t kContentOffsetAt = 0x58;
// Directory header ("ITSP").
constexpr std::size_t kDirectoryHeader = 0x54;
constexpr std::size_t kChunkSizeAt = 0x10;
constexpr std::size_t kIndexRootAt = 0x1C;
constexpr std::size_t kFirstListingAt = 0x20;
constexpr std::size_t kLastListingAt = 0x24;
constexpr std::size_t kChunkCountAt = 0x2C;
// Listing chunk ("PMGL") header.
constexpr std::size_t kListingHeader = 0x14;
constexpr std::size_t kFreeSpaceAt = 0x04;
constexpr std::size_t kNextChunkAt = 0x10;
// Marks both "no index root" and the end of the listing chain.
constexpr std::uint32_t kNoChunk = 0xFFFFFFFF;
// Chunks are a few kilobytes; larger ones are no help file's.
constexpr std::uint32_t kMinChunkSize = 0x40;
constexpr std::uint32_t kMaxChunkSize = 0x10000;

// Low double word first. The caller must ensure that 8 bytes lie at the offset.
std::uint64_t Le64(std::string_view bytes, std::size_t at) {
  return LittleEndian32(bytes, at) | (std::uint64_t{LittleEndian32(bytes, at + 4)} << 32);
}

// Follows the next links from the first chunk. Each chunk may be visited once, so the loop ends
// within count steps even when the links form a cycle.
std::optional<std::string> ListingChainFault(std::string_view chunks, std::uint32_t chunk_size,
                                             std::uint32_t count, std::uint32_t first, std::uint32_t last) {
  std::vector<bool> seen(count, false);
  std::uint32_t chunk = first;
  for (;;) {
    if (chunk >= count) return "a directory chunk number lies outside the directory";
    if (seen[chunk]) return "the directory's chunks point back at each other";
    seen[chunk] = true;
    // Lies within chunks, because the caller checked that count * chunk_size fits.
    const std::string_view listing = chunks.substr(std::size_t{chunk} * chunk_size, chunk_size);
    if (listing.substr(0, 4) != "PMGL") return "a directory listing chunk has no listing mark";
    // The free space may not exceed the chunk less its 0x14-byte header. chunk_size is at least
    // 0x40, so the subtraction cannot wrap.
    if (LittleEndian32(listing, kFreeSpaceAt) > chunk_size - kListingHeader) return "a directory chunk claims more free space than it has";
    const std::uint32_t next = LittleEndian32(listing, kNextChunkAt);
    if (next == kNoChunk) break;
    chunk = next;
  }
  // chunk is the last chunk visited, the one whose next link was kNoChunk.
  if (chunk != last) return "the directory's listing chain does not end at its last chunk";
  return std::nullopt;
}

}  // namespace

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  // No bounds check: callers guarantee that at + 4 does not exceed bytes.size().
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  // The subtraction form cannot overflow. With offset 10, length 5 and size 12, the test 5 <= 2
  // fails.
  return offset <= size && length <= size - offset;
}

std::optional<std::string> ChmFrameFault(std::string_view file) {
  // Requiring the version 2 header length makes every read below 0x58 valid.
  if (file.size() < kFileHeaderV2 || file.substr(0, 4) != "ITSF") return "it is not a compiled help file";
  const std::uint32_t version = LittleEndian32(file, 4);
  const std::uint32_t header_length = LittleEndian32(file, 8);
  if (version != 2 && version != 3) return "its format version is unknown";
  const std::size_t needed = version == 3 ? kFileHeaderV3 : kFileHeaderV2;
  // A version 3 file is at least 0x60 bytes long, so the content offset read at 0x58 stays in
  // range.
  if (header_length < needed || header_length > file.size()) return "its file header is cut short";
  const std::uint64_t size = file.size();
  const std::uint64_t section0_at = Le64(file, kSectionTableAt);
  const std::uint64_t section0_length = Le64(file, kSectionTableAt + 8);
  const std::uint64_t directory_at = Le64(file, kSectionTableAt + 16);
  const std::uint64_t directory_length = Le64(file, kSectionTableAt + 24);
  if (!Within(section0_at, section0_length, size) || !Within(directory_at, directory_length, size)) {
    return "its header names sections beyond the end of the file";
  }
  if (version == 3 && Le64(file, kContentOffsetAt) > size) return "its content starts beyond the end of the file";
  // With at least 0x54 bytes, the directory reads up to 0x30 are in range.
  if (directory_length < kDirectoryHeader) return "its directory is cut short";
  // In range, because Within accepted the directory's span.
  const std::string_view directory = file.substr(directory_at, directory_length);
  if (directory.substr(0, 4) != "ITSP") return "its directory has no directory mark";
  const std::uint32_t directory_header = LittleEndian32(directory, 8);
  const std::uint32_t chunk_size = LittleEndian32(directory, kChunkSizeAt);
  const std::uint32_t index_root = LittleEndian32(directory, kIndexRootAt);
  const std::uint32_t first = LittleEndian32(directory, kFirstListingAt);
  const std::uint32_t last = LittleEndian32(directory, kLastListingAt);
  const std::uint32_t count = LittleEndian32(directory, kChunkCountAt);
  if (directory_header < kDirectoryHeader || directory_header > directory.size()) return "its directory header is cut short";
  if (chunk_size < kMinChunkSize || chunk_size > kMaxChunkSize) return "its directory chunk size is out of range";
  const std::string_view chunks = directory.substr(directory_header);
  // count is nonzero, so the chain has a chunk to start at. The product is taken in 64 bits: 3
  // chunks of 4096 bytes need 12288 bytes after the directory header.
  if (count == 0 || std::uint64_t{count} * chunk_size > chunks.size()) return "its directory chunks do not fit in the directory";
  if (index_root != kNoChunk) {
    if (index_root >= count) return "its directory index lies outside the directory";
    if (chunks.substr(std::size_t{index_root} * chunk_size, 4) != "PMGI") return "its directory index has no index mark";
  }
  return ListingChainFault(chunks, chunk_size, count, first, last);
}

std::optional<std::string> LzxControlFault(std::string_view control) {
  // Double-word count, "LZXC", version, reset interval, window size, ...
  if (control.size() < 0x18 || control.substr(4, 4) != "LZXC") return "its compression data has no LZX mark";
  const std::uint32_t version = LittleEndian32(control, 8);
  std::uint32_t reset_interval = LittleEndian32(control, 0x0C);
  std::uint32_t window_size = LittleEndian32(control, 0x10);
  if (version == 2) {
    // Counted in 32 KB frames; kept below the bits that would overflow.
    if (reset_interval > 0xFFFF || window_size > 0xFFFF) return "its LZX window size is out of range";
    reset_interval *= 0x8000;
    window_size *= 0x8000;
  } else if (version != 1) {
    return "its LZX version is unknown";
  }
  // The windows LZX knows: 32 KB to 2 MB, a power of two.
  if (window_size < 0x8000 || window_size > 0x200000 || (window_size & (window_size - 1)) != 0) {
    return "its LZX window size is out of range";
  }
  // Version 1 values are taken as bytes as they stand. Either version must give a nonzero multiple
  // of 32 KB.
  if (reset_interval == 0 || reset_interval % 0x8000 != 0) return "its LZX reset interval is out of range";
  return std::nullopt;
}

std::optional<std::string> LzxTablesFault(std::string_view span_info, std::string_view reset_table,
                                          std::uint64_t content_length, std::uint64_t needed,
                                          std::uint64_t most) {
  if (span_info.size() < 8) return "its LZX span information is cut short";
  const std::uint64_t span = Le64(span_info, 0);
  // The span is the unpacked length. It must not exceed the reader's limit, and it must cover what
  // the directory's objects need.
  if (span > most) return "it unpacks to more than a help file may";
  if (span < needed) return "its directory lists objects beyond its compressed section";
  // Version, entry count, entry size, header size, unpacked length, packed
  // length, frame length; then one packed offset per reset frame.
  constexpr std::size_t kHeader = 0x28;
  if (reset_table.size() < kHeader) return "its LZX reset table is cut short";
  const std::uint64_t entries = LittleEndian32(reset_table, 4);
  const std::uint32_t entry_size = LittleEndian32(reset_table, 8);
  const std::uint32_t header_size = LittleEndian32(reset_table, 0x0C);
  const std::uint64_t unpacked = Le64(reset_table, 0x10);
  const std::uint64_t packed = Le64(reset_table, 0x18);
  // entry_size is checked to be 8 before it divides. The entries bound keeps every entry read by
  // the loop inside the table.
  if (entry_size != 8 || header_size < kHeader || header_size > reset_table.size() ||
      entries > (reset_table.size() - header_size) / entry_size) {
    return "its LZX reset table is damaged";
  }
  // The frame length, at 0x20, must be 32 KB.
  if (unpacked > most || unpacked < needed || packed > content_length || Le64(reset_table, 0x20) != 0x8000) {
    return "its LZX reset table names lengths beyond the file";
  }
  std::uint64_t previous = 0;
  // The offsets must never decrease and must stay within the packed length.
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t at = Le64(reset_table, header_size + static_cast<std::size_t>(i) * entry_size);
    if (at < previous || at > packed) return "its LZX reset table is damaged";
    previous = at;
  }
  return std::nullopt;
}

}  // namespace hhctrl
