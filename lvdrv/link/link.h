// The TCP transport of a port: a command connection to 965 + p and a data
// connection to 949 + p on the device server, over non-blocking sockets.
//
// Connects and sends wait on the socket and on two wake-ups: the
// connection's own (a disconnect) and the port's abort (close, unload), so
// a stalled or silent peer never holds a close or an unload. Sending and
// receiving have locks of their own: a send waiting for room never holds
// up the receive side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/win32/ntstatus.h"
#include "platform/win32/types.h"

namespace lvdrv {

struct DriverGlobals;
struct PortExtension;

inline constexpr std::uint16_t kCommandPortBase = 965;
inline constexpr std::uint16_t kDataPortBase = 949;

bool LinkInit(DriverGlobals& globals);
void LinkRelease(DriverGlobals& globals);

bool LinkOpen(PortExtension& port);
void LinkClose(PortExtension& port);
bool LinkSetEvent(PortExtension& port);
// Command connection first, then data; false as soon as one fails (the
// caller disconnects both).
bool LinkConnect(PortExtension& port);
// LinkConnect with the reason of a failure: STATUS_HOST_UNREACHABLE (the
// device server did not take a connection), STATUS_CANCELLED (a close or
// an unload ended the wait), STATUS_INSUFFICIENT_RESOURCES (no socket).
NTSTATUS LinkConnectStatus(PortExtension& port);
// Abortive while the port reconnects, graceful otherwise; command first.
void LinkDisconnect(PortExtension& port);

// Sends on the command connection; timeout in 10 ms units, 0 for none.
// With `generation`, only on that connection (LinkCommandGeneration).
bool LinkWriteCmdTcpWithTimeout(PortExtension& port, const std::uint8_t* bytes, std::size_t length,
                                DWORD timeout_10ms, std::optional<std::uint64_t> generation = std::nullopt);
// Counts the command connection's connects and disconnects: an exchange
// belongs to the connection it was sent on.
std::uint64_t LinkCommandGeneration(const PortExtension& port);
// Sends on the data connection until all is sent, the connection drops or
// the port is aborted; `sent` tells how far it got. With `generation`, only
// on that connection (LinkDataGeneration): never on a later one.
bool LinkWriteDataTcp1(PortExtension& port, const std::uint8_t* bytes, std::size_t length, std::size_t& sent,
                       std::optional<std::uint64_t> generation = std::nullopt);
// Counts the data connection's connects and disconnects.
std::uint64_t LinkDataGeneration(const PortExtension& port);
// Sends what the data connection takes now, without waiting; the count (0
// also when another sender holds the connection).
std::size_t LinkTrySendData(PortExtension& port, const std::uint8_t* bytes, std::size_t length);

// The receive side of the data connection, held across a receive and the
// storing of its bytes, so that two receivers never reorder the stream.
std::unique_lock<std::mutex> LinkLockReceive(PortExtension& port);
// With the receive side held: receives up to `length` bytes without
// waiting: the count, 0 when the peer closed, kLinkNoData when nothing is
// there now (the reactor wakes the receive thread when more comes), -1 on
// failure.
inline constexpr long kLinkNoData = -2;
long LinkReadData(PortExtension& port, std::uint8_t* buffer, std::size_t length);
// With the receive side held: the data connection's socket, -1 without one.
int LinkDataSocket(PortExtension& port);
// The pty bridge reads on demand (on) or the receive thread reads (off).
void LinkSetOnDemandReads(PortExtension& port, bool on);
// Tells a bridge that reads on demand to ask again.
void LinkSignalAttention(PortExtension& port);

// Event handlers, run on the reactor thread.
void LinkCmdReceive(PortExtension& port, const std::uint8_t* bytes, std::size_t length);
void LinkCmdDisconnect(PortExtension& port);
void LinkDataDisconnect(PortExtension& port);

// Close and unload: every connect and send of the port gives up now.
void LinkInterrupt(PortExtension& port);
// A new open starts without the abort of an earlier close.
void LinkClearInterrupt(PortExtension& port);

}  // namespace lvdrv
