// The queue behind each log: entries numbered in the order they arrive,
// written by any thread, taken by the GUI thread by sequence number (so a
// tick never loses or repeats an entry, whatever was trimmed or skipped).
// Entry needs a std::uint32_t member `sequence`. The lock is a leaf.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace lv::core {

template <typename Entry>
class SequencedQueue {
 public:
  // Numbers the entry with the counter and appends it.
  void Push(Entry entry) {
    std::lock_guard<std::mutex> guard(lock_);
    entry.sequence = counter_++;
    queue_.push_back(std::move(entry));
  }

  // Copies of the entries not yet taken, the latest `limit` at most.
  std::vector<Entry> PeekNew(std::size_t limit = std::numeric_limits<std::size_t>::max()) const {
    std::lock_guard<std::mutex> guard(lock_);
    return NewLocked(limit);
  }
  // Every entry below `next` counts as taken.
  void MarkTakenBefore(std::uint32_t next) {
    std::lock_guard<std::mutex> guard(lock_);
    next_ = next;
  }
  // PeekNew and MarkTakenBefore the counter, in one step.
  std::vector<Entry> TakeNew(std::size_t limit) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Entry> fresh = NewLocked(limit);
    next_ = counter_;
    return fresh;
  }
  // Drops the oldest taken entries while more than `keep` are held.
  void TrimTaken(std::size_t keep) {
    std::lock_guard<std::mutex> guard(lock_);
    while (queue_.size() > keep && queue_.front().sequence < next_) queue_.pop_front();
  }
  // Forgets every entry; numbering starts again from 0.
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.clear();
    counter_ = 0;
    next_ = 0;
  }
  std::size_t Size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.size();
  }
  // The sequence number of the next entry: the entries added since Clear.
  std::uint32_t Counter() const {
    std::lock_guard<std::mutex> guard(lock_);
    return counter_;
  }

 private:
  std::vector<Entry> NewLocked(std::size_t limit) const {
    std::vector<Entry> fresh;
    std::size_t first = queue_.size() > limit ? queue_.size() - limit : 0;
    for (std::size_t i = first; i < queue_.size(); ++i) {
      if (queue_[i].sequence >= next_) fresh.push_back(queue_[i]);
    }
    return fresh;
  }

  mutable std::mutex lock_;
  std::deque<Entry> queue_;
  std::uint32_t counter_ = 0;
  std::uint32_t next_ = 0;  // the first sequence number not yet taken
};

}  // namespace lv::core
