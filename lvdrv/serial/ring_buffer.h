// The port's receive and transmit rings: 4096 bytes, indexes wrapping with
// mask 0xFFF, one byte always free, so a ring holds at most 4095 bytes.
// The owner's lock guards a ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lvdrv::serial {

class LibRingBuffer {
 public:
  static constexpr std::uint32_t kSize = 4096;
  static constexpr std::uint32_t kMask = kSize - 1;

  // Allocates the data (session open) or frees it (session close).
  void Allocate() { data_.assign(kSize, 0), head_ = tail_ = 0; }
  void Free() { data_.clear(), data_.shrink_to_fit(), head_ = tail_ = 0; }
  bool Allocated() const { return !data_.empty(); }

  std::uint32_t FreeSpace() const;
  std::uint32_t Queued() const;
  void Flush() { tail_ = head_; }

  // Copies in at most the free space; the count stored.
  std::size_t Put(const std::uint8_t* bytes, std::size_t length);
  // Copies out at most `length` queued bytes; Take removes them.
  std::size_t View(std::uint8_t* out, std::size_t length) const;
  std::size_t Take(std::uint8_t* out, std::size_t length);
  // Takes back the last `count` bytes stored (at most all queued).
  void Unput(std::size_t count);
  // The position of `byte` among the queued bytes, or -1.
  long Find(std::uint8_t byte) const;

 private:
  std::uint32_t head_ = 0;  // write index
  std::uint32_t tail_ = 0;  // read index
  std::vector<std::uint8_t> data_;
};

}  // namespace lvdrv::serial
