/*
 * Runs DPC routines and expired timers on one thread, which the constructor starts. Entries sit in
 * a map keyed by an increasing sequence number. A plain DPC is due at once, and a timer entry
 * carries its due time and its Timer. Run takes the earliest due entry and runs its routine with
 * the mutex released. Flush waits on running_key_. The destructor stops and joins the thread, and
 * entries still queued are dropped without running.
 */
#include "lvdrv/kernel/timer.h"

namespace lvdrv::kernel {

TimerQueue::TimerQueue() { thread_ = std::thread([this] { Run(); }); }

TimerQueue::~TimerQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

// A linear scan that matches only plain DPC entries, so a Dpc pending through a timer can still be
// inserted as a plain DPC.
std::map<std::uint64_t, TimerQueue::Entry>::iterator TimerQueue::FindDpc(Dpc& dpc) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->second.dpc == &dpc && it->second.timer == nullptr) return it;
  }
  return entries_.end();
}

bool TimerQueue::InsertDpc(Dpc& dpc) {
  {
    std::lock_guard lock(mutex_);
    if (FindDpc(dpc) != entries_.end()) return false;
    entries_[next_key_++] = Entry{Clock::now(), &dpc, nullptr};
  }
  cv_.notify_all();
  return true;
}

bool TimerQueue::RemoveDpc(Dpc& dpc) {
  std::lock_guard lock(mutex_);
  auto it = FindDpc(dpc);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool TimerQueue::SetTimer(Timer& timer, std::chrono::milliseconds delay, Dpc& dpc) {
  bool was_set;
  {
    std::lock_guard lock(mutex_);
    was_set = timer.set_;
    // Restarting drops the old entry, so a timer has at most one entry.
    if (was_set) entries_.erase(timer.key_);
    timer.set_ = true;
    timer.key_ = next_key_++;
    entries_[timer.key_] = Entry{Clock::now() + delay, &dpc, &timer};
  }
  cv_.notify_all();
  return was_set;
}

bool TimerQueue::CancelTimer(Timer& timer) {
  std::lock_guard lock(mutex_);
  if (!timer.set_) return false;
  entries_.erase(timer.key_);
  timer.set_ = false;
  return true;
}

void TimerQueue::Flush() {
  std::unique_lock lock(mutex_);
  // A routine calling Flush would wait for itself, so it returns at once.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  // Keys at or above limit were given after this call. With next_key_ 7, a running key of 5 waits,
  // while 0 or 8 returns.
  std::uint64_t limit = next_key_;
  cv_.wait(lock, [&] { return running_key_ == 0 || running_key_ >= limit; });
}

void TimerQueue::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    auto earliest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // Strict less-than over ascending keys keeps the earlier key on a tie, so equal due times
      // run in insertion order.
      if (earliest == entries_.end() || it->second.due < earliest->second.due) earliest = it;
    }
    if (earliest == entries_.end()) {
      cv_.wait(lock);
      continue;
    }
    if (earliest->second.due > Clock::now()) {
      // A copy: the entry may be cancelled (and freed) while this waits.
      const Clock::time_point due = earliest->second.due;
      // Any notify ends the wait early and the scan is redone.
      cv_.wait_until(lock, due);
      continue;
    }
    Entry entry = earliest->second;
    running_key_ = earliest->first;
    entries_.erase(earliest);
    // Cleared before the routine runs, so the routine may set the timer again and CancelTimer now
    // returns false.
    if (entry.timer != nullptr) entry.timer->set_ = false;
    // Unlocked so the routine can queue DPCs or set timers without deadlocking on mutex_.
    lock.unlock();
    entry.dpc->routine_();
    lock.lock();
    running_key_ = 0;
    cv_.notify_all();
  }
}

}  // namespace lvdrv::kernel
