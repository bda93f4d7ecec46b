// The fixed series of local ports the library's UDP sockets bind:
// 13316 + k x 4096 for k = 0..12. Ports held by this process's own socket
// sets are counted, so that an exchange that finds every port taken can
// tell "our own exchanges hold them" (wait for one to close) from "another
// program holds them" (give up).
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace lvapi {

inline constexpr std::uint16_t kFirstLocalPort = 13316;
inline constexpr std::uint16_t kLocalPortStep = 4096;
inline constexpr int kLocalPortCount = 13;

constexpr std::uint16_t LocalPort(int index) {
  return static_cast<std::uint16_t>(kFirstLocalPort + index * kLocalPortStep);
}

class PortSeries {
 public:
  static PortSeries& Instance();

  enum class BindOutcome { kBound, kHeldByUs, kHeldElsewhere };

  // Binds fd to local_addr on the first free port of the series. On
  // kBound, *index is the port's index, to be handed to Release().
  BindOutcome Bind(int fd, std::uint32_t local_addr, int* index);

  // Binds, waiting while every port is held by this process's own sets.
  // keep_waiting is asked about every 10 ms; it returns false to stop (its
  // own reason: deadline or cancel). Returns the index, or -1.
  int BindWaiting(int fd, std::uint32_t local_addr, const std::function<bool()>& keep_waiting);

  void Release(int index);

 private:
  std::mutex lock_;
  std::condition_variable released_;
  std::array<int, kLocalPortCount> held_{};
};

}  // namespace lvapi
