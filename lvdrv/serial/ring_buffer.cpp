/*
 * Implements the byte ring behind the receive and transmit queues. Put advances the write index
 * head_ and Take advances the read index tail_, both wrapping by kMask, while View and Find read
 * without consuming. Equal indexes mean empty, so one slot stays unused.
 */
#include "lvdrv/serial/ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace lvdrv::serial {

std::uint32_t LibRingBuffer::FreeSpace() const {
  if (data_.empty()) return 0;
  if (head_ == tail_) return kSize - 1;
  if (head_ < tail_) return tail_ - head_ - 1;
  // With head past tail, for example head 100 and tail 40, the free space is 40 - 100 + 4096 - 1 =
  // 4035.
  return tail_ - head_ + kSize - 1;
}

// Across the wrap, head 10 and tail 4090 give 10 + 4096 - 4090 = 16 queued.
std::uint32_t LibRingBuffer::Queued() const { return head_ >= tail_ ? head_ - tail_ : head_ + kSize - tail_; }

// Copies run in at most two pieces: up to the end of the data, then from
// its start.
std::size_t LibRingBuffer::Put(const std::uint8_t* bytes, std::size_t length) {
  std::size_t count = std::min<std::size_t>(length, FreeSpace());
  if (count == 0) return 0;
  std::size_t first = std::min<std::size_t>(count, kSize - head_);
  std::memcpy(data_.data() + head_, bytes, first);
  // This copies zero bytes unless the run crosses the end of the data.
  std::memcpy(data_.data(), bytes + first, count - first);
  head_ = static_cast<std::uint32_t>((head_ + count) & kMask);
  return count;
}

std::size_t LibRingBuffer::View(std::uint8_t* out, std::size_t length) const {
  std::size_t count = std::min<std::size_t>(length, Queued());
  if (count == 0) return 0;
  std::size_t first = std::min<std::size_t>(count, kSize - tail_);
  std::memcpy(out, data_.data() + tail_, first);
  std::memcpy(out + first, data_.data(), count - first);
  return count;
}

std::size_t LibRingBuffer::Take(std::uint8_t* out, std::size_t length) {
  std::size_t count = View(out, length);
  tail_ = static_cast<std::uint32_t>((tail_ + count) & kMask);
  return count;
}

void LibRingBuffer::Unput(std::size_t count) {
  count = std::min<std::size_t>(count, Queued());
  // Adding kSize before masking keeps the index from going below zero.
  head_ = static_cast<std::uint32_t>((head_ + kSize - count) & kMask);
}

long LibRingBuffer::Find(std::uint8_t byte) const {
  std::uint32_t queued = Queued();
  std::uint32_t first = std::min<std::uint32_t>(queued, kSize - tail_);
  if (queued == 0) return -1;
  if (const void* at = std::memchr(data_.data() + tail_, byte, first)) {
    return static_cast<long>(static_cast<const std::uint8_t*>(at) - (data_.data() + tail_));
  }
  // This searches the second piece, from the data's start; its offset counts after the first
  // piece's bytes.
  if (const void* at = std::memchr(data_.data(), byte, queued - first)) {
    return static_cast<long>(first + (static_cast<const std::uint8_t*>(at) - data_.data()));
  }
  return -1;
}

}  // namespace lvdrv::serial
