/*
 * Holds submitted jobs in submission order and hands them to the device workers from a single
 * thread. AddJob creates a job, or returns an equal queued one, under lock_ and wakes Execute.
 * Execute sleeps while nothing is queued, then runs at most one round per period. Each round moves
 * the first job not held back from queued_ to active_ and calls dispatch_ with lock_ still held.
 * Handed-over jobs stay in active_ until they are both done and released, so they keep holding
 * back other devices at the same reach address.
 */
#include "lvadmin/core/jobs/job_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace lv::core {
namespace {

// A job leaves either list only when both conditions hold.
bool DoneAndReleased(const JobPtr& job) { return job->Done() && job->Released(); }

bool SameJob(const _CMDOBJ& a, DevicePos pos, std::uint32_t code, std::int32_t arg1,
             std::int32_t arg2, const std::optional<std::string>& text) {
  // The texts are compared as optionals: no text matches only no text, so an empty string does not
  // match a missing one.
  return a.pos == pos && a.code == code && a.arg1 == arg1 && a.arg2 == arg2 && a.text == text;
}

}  // namespace

Tdscfgthread::Tdscfgthread(IdentityFn identity, DispatchFn dispatch)
    : identity_(std::move(identity)), dispatch_(std::move(dispatch)) {}

Tdscfgthread::~Tdscfgthread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

// The thread starts only here; if Start is never called, the destructor finds thread_ not joinable
// and skips the join.
void Tdscfgthread::Start() { thread_ = std::thread([this] { Execute(); }); }

void Tdscfgthread::Terminate() {
  std::lock_guard<std::mutex> guard(lock_);
  terminated_ = true;
  wake_.notify_all();
}

// Note that arg2 comes before arg1 in the parameter list.
JobPtr Tdscfgthread::AddJob(DevicePos pos, DeviceRecord* record, std::uint32_t code, bool release,
                            std::int32_t arg2, std::int32_t arg1, std::optional<std::string> text) {
  std::lock_guard<std::mutex> guard(lock_);
  if (release) {
    // A cancelled job ends with -4: merging into it would lose the request.
    for (const JobPtr& queued : queued_) {
      // Only queued jobs are searched. The caller receives the shared existing job, and no new
      // sequence number is used.
      if (queued->cancel.load() == 0 && SameJob(*queued, pos, code, arg1, arg2, text)) return queued;
    }
  }
  auto job = std::make_shared<_CMDOBJ>();
  job->sequence = next_sequence_++;
  job->code = code;
  job->arg1 = arg1;
  job->arg2 = arg2;
  job->text = std::move(text);
  job->pos = pos;
  job->device = record;
  job->release.store(release ? 1 : 0);
  queued_.push_back(job);
  wake_.notify_one();
  return job;
}

void Tdscfgthread::CancelDevice(const _DS_INFO& device) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const JobPtr& job : queued_) {
    _DS_INFO info = identity_(*job);
    // Both the reach address and all 6 MAC bytes must match; only queued jobs are marked, not
    // active ones.
    if (info.reach_ip == device.reach_ip && std::memcmp(info.mac, device.mac, 6) == 0) {
      job->cancel.store(1);
    }
  }
}

bool Tdscfgthread::Empty() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Done and released jobs are only waiting for the next round to drop
  // them, which an empty queue does not run.
  return queued_.empty() && std::all_of(active_.begin(), active_.end(), DoneAndReleased);
}

std::size_t Tdscfgthread::QueuedCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queued_.size();
}

std::size_t Tdscfgthread::ActiveCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return active_.size();
}

// Takes no lock itself; it is only called from RunRound, which runs with lock_ held.
void Tdscfgthread::DropReleasedActive() { active_.remove_if(DoneAndReleased); }

bool Tdscfgthread::HeldBack(const _CMDOBJ& job) {
  _DS_INFO mine = identity_(job);
  for (const JobPtr& active : active_) {
    // Finished jobs hold nothing back, even before they are dropped.
    if (active->Done()) continue;
    _DS_INFO other = identity_(*active);
    // The same reach address with the same MAC is that device's own traffic and does not hold the
    // job back.
    if (other.reach_ip == mine.reach_ip && std::memcmp(other.mac, mine.mac, 6) != 0) return true;
  }
  return false;
}

void Tdscfgthread::RunRound() {
  // Once set, hold stays set for the rest of the round: later jobs are not checked, but
  // done-and-released ones are still erased.
  bool hold = false;
  for (auto it = queued_.begin(); it != queued_.end() && !terminated_;) {
    if (DoneAndReleased(*it)) {
      it = queued_.erase(it);
      continue;
    }
    DropReleasedActive();
    if (!hold) hold = HeldBack(**it);
    if (!hold) {
      JobPtr job = *it;
      // erase invalidates it, so the loop has to end here; this is the one hand-over per round.
      queued_.erase(it);
      active_.push_back(job);
      dispatch_(job);
      break;
    }
    ++it;
  }
  DropReleasedActive();
}

void Tdscfgthread::Execute() {
  std::unique_lock<std::mutex> guard(lock_);
  auto next_round = std::chrono::steady_clock::now();
  for (;;) {
    // Asleep while no job waits; a queued job or the end wakes the thread.
    wake_.wait(guard, [this] { return terminated_.load() || !queued_.empty(); });
    // A round a period after the last one at the earliest.
    wake_.wait_until(guard, next_round, [this] { return terminated_.load(); });
    // Reached when next_round passes or when Terminate is called. Because next_round starts at
    // now, the first job goes out at once.
    if (terminated_) break;
    RunRound();
    // Counted even when every queued job was held back and nothing was handed over.
    ++rounds_;
    next_round = std::chrono::steady_clock::now() + kJobQueueRound;
  }
  stopped_ = true;
}

}  // namespace lv::core
