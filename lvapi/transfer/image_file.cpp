/*
 * Opens a regular file for an upload and reads it either in exact chunks at a chosen offset or
 * through a sequential source that keeps the file position between calls. Both move the single
 * stream position, so a ReadAt between pieces of a source changes where that source goes on.
 */
#include "lvapi/transfer/image_file.h"

#include <sys/stat.h>

namespace lvapi {

UploadFile::UploadFile(const char* path) {
  if (path == nullptr) return;
  file_.reset(std::fopen(path, "rb"));
  if (!file_) return;
  struct stat info {};
  // A directory opens on Linux but is no file to send.
  if (fstat(fileno(file_.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    file_.reset();
    return;
  }
  // On every early return above, IsOpen() stays false and Size() stays 0.
  size_ = static_cast<std::uint64_t>(info.st_size);
}

bool UploadFile::ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t size) {
  if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(to, 1, size, file_.get()) == size;
}

UploadSource UploadFile::SourceFrom(std::uint64_t offset) {
  if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    // A failed seek gives a source that fails its first piece, so no data is sent.
    return [](std::uint8_t*, std::size_t) { return false; };
  }
  // The lambda holds this object's pointer, so the UploadFile must outlive the source.
  return [this](std::uint8_t* to, std::size_t size) {
    return std::fread(to, 1, size, file_.get()) == size;
  };
}

}  // namespace lvapi
