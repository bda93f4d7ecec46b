// A file opened for an upload, read from start to end or section by
// section. Closed when it goes out of scope, before the export returns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "lvapi/transfer/stream_upload.h"

namespace lvapi {

class UploadFile {
 public:
  // Opens `path` for reading in binary mode; IsOpen() false when it cannot
  // (a null path included).
  explicit UploadFile(const char* path);

  bool IsOpen() const { return file_ != nullptr; }
  std::uint64_t Size() const { return size_; }
  // Reads exactly `size` bytes at `offset`; false on a short read.
  bool ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t size);
  // A source that reads on from `offset`.
  UploadSource SourceFrom(std::uint64_t offset);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::uint64_t size_ = 0;
};

}  // namespace lvapi
