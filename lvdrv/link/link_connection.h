// One TCP connection of a port, as the transport keeps it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/win32/types.h"

namespace lvdrv::link {

// Flag bits of a connection.
inline constexpr DWORD kLinkOpened = 0x00000001;      // socket made
inline constexpr DWORD kLinkDisconnectHandler = 0x20;  // disconnect handler set
inline constexpr DWORD kLinkReceiveHandler = 0x40;     // receive handler set
inline constexpr DWORD kLinkConnected = 0x10000000;

struct LinkConnection {
  LinkConnection();
  ~LinkConnection();
  LinkConnection(const LinkConnection&) = delete;
  LinkConnection& operator=(const LinkConnection&) = delete;

  bool Connected() const { return (flags.load() & kLinkConnected) != 0; }

  // Remote address block: address (first octet most significant) and port.
  DWORD remote_address = 0;
  std::uint16_t remote_port = 0;
  std::atomic<DWORD> flags{0};

  // The socket changes only with both locks held, so either one keeps it
  // alive. Senders and receivers never wait for each other: a sender may
  // wait for room under send_mutex, a receiver never waits.
  std::mutex send_mutex;
  std::mutex receive_mutex;
  int fd = -1;
  // Counts connects and disconnects (changed with both locks held): a
  // connect whose wait a disconnect overtook does not install its socket,
  // and a chunk never goes on over a later connection.
  std::atomic<std::uint64_t> generation{0};
  // Signalled by a disconnect so that a waiting send or connect gives up;
  // cleared by the next connect.
  int wake_fd = -1;
  std::atomic<std::uint64_t> reactor_id{0};

  // Event handlers (set by LinkSetEvent).
  std::function<void(const std::uint8_t*, std::size_t)> on_receive;
  std::function<void()> on_disconnect;
};

}  // namespace lvdrv::link
