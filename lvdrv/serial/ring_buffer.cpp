#include "lvdrv/serial/ring_buffer.h"

namespace lvdrv::serial {

std::uint32_t LibRingBuffer::FreeSpace() const {
  if (data_.empty()) return 0;
  if (head_ == tail_) return kSize - 1;
  if (head_ < tail_) return tail_ - head_ - 1;
  return tail_ - head_ + kSize - 1;
}

std::uint32_t LibRingBuffer::Queued() const { return head_ >= tail_ ? head_ - tail_ : head_ + kSize - tail_; }

std::size_t LibRingBuffer::Put(const std::uint8_t* bytes, std::size_t length) {
  std::size_t count = length < FreeSpace() ? length : FreeSpace();
  for (std::size_t i = 0; i < count; ++i) {
    data_[head_] = bytes[i];
    head_ = (head_ + 1) & kMask;
  }
  return count;
}

std::size_t LibRingBuffer::View(std::uint8_t* out, std::size_t length) const {
  std::size_t count = length < Queued() ? length : Queued();
  for (std::size_t i = 0; i < count; ++i) out[i] = data_[(tail_ + i) & kMask];
  return count;
}

std::size_t LibRingBuffer::Take(std::uint8_t* out, std::size_t length) {
  std::size_t count = View(out, length);
  tail_ = static_cast<std::uint32_t>((tail_ + count) & kMask);
  return count;
}

long LibRingBuffer::Find(std::uint8_t byte) const {
  for (std::uint32_t i = 0; i < Queued(); ++i) {
    if (data_[(tail_ + i) & kMask] == byte) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace lvdrv::serial
