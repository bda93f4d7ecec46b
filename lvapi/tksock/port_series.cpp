/*
 * Binds UDP sockets to the first free port of the series and counts, per port index and under one
 * mutex, the binds made through it. Release lowers the count and wakes waiters on the condition
 * variable, so each index that Bind hands out must be released exactly once, after its socket is
 * closed.
 */
#include "lvapi/tksock/port_series.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace lvapi {

PortSeries& PortSeries::Instance() {
  // Never destroyed: an export still running on a caller's thread while the
  // process ends may bind through it.
  static PortSeries* series = new PortSeries;
  return *series;
}

PortSeries::BindOutcome PortSeries::Bind(int fd, std::uint32_t local_addr, int* index) {
  std::lock_guard lock(lock_);
  for (int k = 0; k < kLocalPortCount; ++k) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = local_addr;
    address.sin_port = htons(LocalPort(k));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      ++held_[static_cast<std::size_t>(k)];
      *index = k;
      return BindOutcome::kBound;
    }
  }
  // No port bound: any nonzero count means kHeldByUs, even if some of the failing ports are held
  // by another program.
  for (int count : held_) {
    if (count > 0) return BindOutcome::kHeldByUs;
  }
  return BindOutcome::kHeldElsewhere;
}

int PortSeries::BindWaiting(int fd, std::uint32_t local_addr,
                            const std::function<bool()>& keep_waiting) {
  for (;;) {
    int index = -1;
    switch (Bind(fd, local_addr, &index)) {
      case BindOutcome::kBound: return index;
      case BindOutcome::kHeldElsewhere: return -1;
      case BindOutcome::kHeldByUs: break;
    }
    if (!keep_waiting()) return -1;
    std::unique_lock lock(lock_);
    // The wait ends after 10 ms or on a Release, then Bind tries again; the cap also covers a
    // Release that came before the wait began.
    released_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void PortSeries::Release(int index) {
  {
    std::lock_guard lock(lock_);
    --held_[static_cast<std::size_t>(index)];
  }
  released_.notify_all();
}

}  // namespace lvapi
