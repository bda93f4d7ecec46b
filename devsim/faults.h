// Faults injected on request, per device: drop the next N requests, delay
// replies, send a wrong status or key, or cut replies short.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace devsim {

struct FaultPlan {
  int drop_next = 0;         // requests to ignore before answering again
  int delay_ms = 0;          // every reply leaves this much later
  int wrong_status = 0;      // non-zero: this status byte in every reply
  bool wrong_key = false;    // reply with the request's key (bit 7 clear)
  int short_length = -1;     // >= 0: replies cut to this many bytes
};

// A test's own change of a device's reply bytes, made before the plan.
using Rewrite = std::function<void(std::vector<std::uint8_t>*)>;

class Faults {
 public:
  void Set(int device, const FaultPlan& plan);
  void SetRewrite(int device, Rewrite rewrite);
  void ClearAll();
  // The device answers nothing until the tick `until_ms` (a restart).
  void SetOfflineUntil(int device, std::uint64_t until_ms);

  // Applies the device's plan to one reply. Returns false when the request
  // is dropped; otherwise *delay_ms says when the (changed) reply leaves.
  bool Apply(int device, std::vector<std::uint8_t>* reply, int* delay_ms);

 private:
  std::mutex lock_;
  std::map<int, FaultPlan> plans_;
  std::map<int, Rewrite> rewrites_;
  std::map<int, std::uint64_t> offline_until_;
};

}  // namespace devsim
