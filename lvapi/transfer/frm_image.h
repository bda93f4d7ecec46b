// The "*FRM" firmware image: magic, two section descriptors, and the
// file-system header that starts section 1 of a web-kernel image. Pure
// parsing over bytes already read, with no I/O, so that it can be checked
// on its own (and fuzzed).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lvapi::frm {

inline constexpr std::size_t kHeadSize = 96;        // magic .. second descriptor
inline constexpr std::size_t kFsHeaderSize = 44;    // name 32, identification 12
inline constexpr std::size_t kFsNameSize = 32;
inline constexpr std::size_t kFsInfoSize = 48;      // the device's record
inline constexpr const char kBuiltInFsName[] = "Tesk File System for Kavix";

struct Section {
  std::uint8_t command = 0;  // the upload command of the section's type
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct Image {
  Section sections[2];
  std::uint64_t Total() const { return sections[0].length + sections[1].length; }
};

enum class ImageCheck { kOk, kNoMagic, kShort, kUnknownType, kOutsideFile, kEmpty };

// Reads the first `head_size` bytes of a file of `file_size` bytes. Every
// section must lie inside the file and be of a known type, and the two
// together must hold data.
ImageCheck ParseImage(const std::uint8_t* head, std::size_t head_size, std::uint64_t file_size,
                      Image* image);

// The share of the upgrade timeout `total_ms` that a section of `length`
// bytes gets out of `all` bytes; never divides by zero, never overflows.
std::int32_t ShareOfTimeout(std::int32_t total_ms, std::uint64_t length, std::uint64_t all);

enum class FsCheck { kSendBoth, kSendSecondOnly, kOtherFileSystem };

// The web-kernel decision from the device's 48-byte record (null when not
// known) and the 44-byte header at the start of section 1, whose last 4
// bytes stand for the section length (`section1_length`, little-endian).
FsCheck CheckFileSystem(const std::uint8_t* fs_info, const std::uint8_t* fs_header,
                        std::uint64_t section1_length);

// Whether the check needs section 1's header at all.
bool NeedsFsHeader(const std::uint8_t* fs_info);

}  // namespace lvapi::frm
