/*
 * Reads the fixed head of an *FRM image: after the magic, two 16-byte descriptors from byte 64
 * give each section's type, offset and length in little-endian order, the type picks the upload
 * command, and both sections must lie inside the file. The helpers split a timeout between the
 * sections by length and compare the device's file-system info with the image's header to choose
 * which sections to send.
 */
#include "lvapi/transfer/frm_image.h"

#include <cstring>

namespace lvapi::frm {

namespace {

constexpr std::size_t kFirstDescriptor = 64;
constexpr std::size_t kDescriptorSize = 16;

std::uint32_t Le32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Section types 1, 2 and 3 go with upload commands 5, 6 and 8.
std::uint8_t CommandOfType(std::uint16_t type) {
  switch (type) {
    case 1: return 5;
    case 2: return 6;
    case 3: return 8;
    default: return 0;
  }
}

}  // namespace

ImageCheck ParseImage(const std::uint8_t* head, std::size_t head_size, std::uint64_t file_size,
                      Image* image) {
  if (head_size < 4 || std::memcmp(head, "*FRM", 4) != 0) return ImageCheck::kNoMagic;
  if (head_size < kHeadSize) return ImageCheck::kShort;
  Image parsed;
  // Descriptor i starts at 64 + 16 i: type in bytes 0-1, offset at 4, length at 8. With offset
  // 0x100, length 0x200 and a file of 0x2FF bytes the end 0x300 lies past it, so kOutsideFile;
  // *image is written only on kOk.
  for (std::size_t i = 0; i < 2; ++i) {
    const std::uint8_t* descriptor = head + kFirstDescriptor + i * kDescriptorSize;
    Section& section = parsed.sections[i];
    section.command = CommandOfType(static_cast<std::uint16_t>(descriptor[0] | descriptor[1] << 8));
    if (section.command == 0) return ImageCheck::kUnknownType;
    section.offset = Le32(descriptor + 4);
    section.length = Le32(descriptor + 8);
    // Both are at most 2^32 - 1, so the sum cannot overflow 64 bits.
    if (section.offset + section.length > file_size) return ImageCheck::kOutsideFile;
  }
  if (parsed.Total() == 0) return ImageCheck::kEmpty;
  *image = parsed;
  return ImageCheck::kOk;
}

std::int32_t ShareOfTimeout(std::int32_t total_ms, std::uint64_t length, std::uint64_t all) {
  // Share in proportion to length, rounded down: 10000 ms for 1000 of 4000 bytes gives 2500; a
  // non-positive timeout or a zero total is returned unchanged.
  if (total_ms <= 0 || all == 0) return total_ms;
  // total_ms < 2^31 and length < 2^33: the product fits in 64 bits.
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(total_ms) * length / all);
}

bool NeedsFsHeader(const std::uint8_t* fs_info) {
  // No info, or info whose first byte is 0, gives false; otherwise the name at byte 4 is compared
  // with kBuiltInFsName without its terminating NUL.
  if (fs_info == nullptr || fs_info[0] == 0) return false;
  const std::size_t built_in = sizeof kBuiltInFsName - 1;
  return std::memcmp(fs_info + 4, kBuiltInFsName, built_in) != 0;
}

FsCheck CheckFileSystem(const std::uint8_t* fs_info, const std::uint8_t* fs_header,
                        std::uint64_t section1_length) {
  if (!NeedsFsHeader(fs_info)) return FsCheck::kSendBoth;
  std::uint8_t header[kFsHeaderSize];
  std::memcpy(header, fs_header, sizeof header);
  const auto length = static_cast<std::uint32_t>(section1_length);
  // Writes the first section's length, cut to 32 bits, into header bytes 40-43 in little-endian
  // order: 0x12345 gives 45 23 01 00.
  for (std::size_t i = 0; i < 4; ++i) header[40 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  if (std::memcmp(fs_info + 4, header, kFsNameSize) != 0) return FsCheck::kOtherFileSystem;
  if (std::memcmp(fs_info + 4 + kFsNameSize, header + kFsNameSize, 12) == 0) {
    return FsCheck::kSendSecondOnly;
  }
  return FsCheck::kSendBoth;
}

}  // namespace lvapi::frm
