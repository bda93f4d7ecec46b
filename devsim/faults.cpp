/*
 * Keeps each device's injected faults behind one mutex and applies them to each reply before it
 * leaves. Apply works in a fixed order: an offline device drops everything until its tick passes,
 * then a test's rewrite changes the bytes, then the plan may drop the reply or set its delay,
 * status byte, key bit and length.
 */
#include "devsim/faults.h"

#include "platform/os/clock.h"

namespace devsim {

void Faults::Set(int device, const FaultPlan& plan) {
  std::lock_guard lock(lock_);
  plans_[device] = plan;
}

void Faults::SetRewrite(int device, Rewrite rewrite) {
  std::lock_guard lock(lock_);
  rewrites_[device] = std::move(rewrite);
}

void Faults::ClearAll() {
  std::lock_guard lock(lock_);
  plans_.clear();
  rewrites_.clear();
  offline_until_.clear();
}

void Faults::SetOfflineUntil(int device, std::uint64_t until_ms) {
  std::lock_guard lock(lock_);
  offline_until_[device] = until_ms;
}

bool Faults::Apply(int device, std::vector<std::uint8_t>* reply, int* delay_ms) {
  std::lock_guard lock(lock_);
  *delay_ms = 0;
  if (auto offline = offline_until_.find(device);
      offline != offline_until_.end() && lv::os::TickCount64() < offline->second) {
    return false;
  }
  if (auto rewrite = rewrites_.find(device); rewrite != rewrites_.end() && rewrite->second) {
    rewrite->second(reply);
  }
  auto found = plans_.find(device);
  if (found == plans_.end()) return true;
  FaultPlan& plan = found->second;
  if (plan.drop_next > 0) {
    // Each dropped reply uses up one count; replies dropped while offline do not.
    --plan.drop_next;
    return false;
  }
  *delay_ms = plan.delay_ms;
  if (plan.wrong_status != 0 && reply->size() > 1) {
    (*reply)[1] = static_cast<std::uint8_t>(plan.wrong_status);
  }
  // Clears bit 7 of the first byte: 0x9a becomes 0x1a.
  if (plan.wrong_key && !reply->empty()) (*reply)[0] &= 0x7f;
  if (plan.short_length >= 0 && static_cast<std::size_t>(plan.short_length) < reply->size()) {
    reply->resize(static_cast<std::size_t>(plan.short_length));
  }
  return true;
}

}  // namespace devsim
