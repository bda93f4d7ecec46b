// Fuzz target: the "*FRM" image parser and the file-system decision over
// whatever bytes a file may hold.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lvapi/transfer/frm_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lvapi::frm;
  Image image;
  if (ParseImage(data, size, size, &image) != ImageCheck::kOk) return 0;
  for (const Section& section : image.sections) {
    if (section.offset + section.length > size) __builtin_trap();  // must have been refused
    ShareOfTimeout(60000, section.length, image.Total());
  }
  const Section& first = image.sections[0];
  if (first.length < kFsHeaderSize) return 0;
  // The device record from the bytes after the head, when there are enough.
  std::uint8_t record[kFsInfoSize] = {1};
  if (size >= kHeadSize + kFsInfoSize) std::memcpy(record, data + kHeadSize, kFsInfoSize);
  CheckFileSystem(record, data + first.offset, first.length);
  return 0;
}
