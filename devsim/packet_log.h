// Every datagram devsim received, sent or refused, for tests and --log.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace devsim {

struct LoggedDatagram {
  enum class Direction { kReceived, kSent, kRefused };
  Direction direction = Direction::kReceived;
  std::uint32_t from_addr = 0;  // network order
  std::uint16_t from_port = 0;  // host order
  std::uint32_t to_addr = 0;
  std::uint16_t to_port = 0;
  std::vector<std::uint8_t> bytes;
  std::uint64_t tick_ms = 0;
};

class PacketLog {
 public:
  void Add(LoggedDatagram datagram);
  std::vector<LoggedDatagram> Snapshot() const;
  void Clear();
  // Received datagrams whose first byte is key.
  std::vector<LoggedDatagram> Received(std::uint8_t key) const;
  // Called for every datagram as it is logged (the program's --log).
  void SetListener(std::function<void(const LoggedDatagram&)> listener);
  // Keep the datagrams for Snapshot() and Received() (tests; on by
  // default). A long-running program turns this off: the listener still
  // sees every datagram, and nothing grows with the traffic.
  void SetRecording(bool on);

 private:
  mutable std::mutex lock_;
  std::vector<LoggedDatagram> entries_;
  std::function<void(const LoggedDatagram&)> listener_;
  bool recording_ = true;
};

}  // namespace devsim
