/*
 * Records datagrams under a mutex and forwards each one to an optional listener. Add stamps and
 * logs, and the other methods read or change the record under the same lock.
 */
#include "devsim/packet_log.h"

#include "platform/os/clock.h"

namespace devsim {

void PacketLog::Add(LoggedDatagram datagram) {
  // The listener runs while the lock is held, so it must not call back into this log.
  datagram.tick_ms = lv::os::TickCount64();
  std::lock_guard lock(lock_);
  if (listener_) listener_(datagram);
  if (recording_) entries_.push_back(std::move(datagram));
}

std::vector<LoggedDatagram> PacketLog::Snapshot() const {
  std::lock_guard lock(lock_);
  return entries_;
}

void PacketLog::Clear() {
  std::lock_guard lock(lock_);
  entries_.clear();
}

std::vector<LoggedDatagram> PacketLog::Received(std::uint8_t key) const {
  std::lock_guard lock(lock_);
  std::vector<LoggedDatagram> result;
  for (const auto& entry : entries_) {
    // Empty datagrams have no key byte and are skipped.
    if (entry.direction == LoggedDatagram::Direction::kReceived && !entry.bytes.empty() &&
        entry.bytes[0] == key) {
      result.push_back(entry);
    }
  }
  return result;
}

void PacketLog::SetRecording(bool on) {
  std::lock_guard lock(lock_);
  recording_ = on;
}

void PacketLog::SetListener(std::function<void(const LoggedDatagram&)> listener) {
  std::lock_guard lock(lock_);
  listener_ = std::move(listener);
}

}  // namespace devsim
