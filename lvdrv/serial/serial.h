// The serial request engine: the dispatch of reads, writes, flushes,
// serial I/O controls and cleanup on a port, the transmit and read-request
// threads, the receive side's store, wait masks and purge.
#pragma once

#include <cstdint>
#include <vector>

#include "lvdrv/kernel/irp.h"

namespace lvdrv {
struct PortExtension;
}

namespace lvdrv::serial {

// Requests taken out of the queues under the cancel lock and completed
// after it is let go, so that no completion runs under the lock.
struct Completion {
  kernel::IrpPtr irp;
  NTSTATUS status;
  std::size_t information;
};
using Completions = std::vector<Completion>;
void RunCompletions(Completions& completions);

// Takes a parked request back and queues its completion; false when a
// cancel has it (its cancel routine completes it then).
bool Finish(Completions& done, const kernel::IrpPtr& irp, NTSTATUS status, std::size_t information = 0);

// Under the cancel lock: the events of `events` in the wait mask become
// pending and complete a waiting WAIT_ON_MASK.
void RaiseEventsLocked(PortExtension& port, DWORD events, Completions& done);

// Dispatch on a port.
NTSTATUS SerialRead(PortExtension& port, const kernel::IrpPtr& irp);
NTSTATUS SerialWrite(PortExtension& port, const kernel::IrpPtr& irp);
NTSTATUS SerialFlush(PortExtension& port, const kernel::IrpPtr& irp);
NTSTATUS SerialIoctl(PortExtension& port, const kernel::IrpPtr& irp);
NTSTATUS SerialCleanup(PortExtension& port, const kernel::IrpPtr& irp);
// The abort-on-error rule: true (and the request completed with
// STATUS_CANCELLED) when errors are pending under the error-abort bit.
bool LibSerialCompleteIfError(PortExtension& port, const kernel::IrpPtr& irp);

// Cancels every queued and current read and write (a line error under the
// handshake's error-abort bit).
void TeskKillAllReadsOrWrites(PortExtension& port);

// Session open and close: rings and per-session state.
void SerialSessionReset(PortExtension& port);
void SerialSessionFree(PortExtension& port);

// The receive side: stores bytes of the data connection in the RX ring.
void LibRxBufferSaveData(PortExtension& port, const std::uint8_t* bytes, std::size_t length);
std::uint32_t LibRxBufferFreeSpace(PortExtension& port);
// Empties the TX ring (close, purge).
void LibTxBufferFlush(PortExtension& port);
// True when the TX ring is empty and the transmit thread holds no chunk.
bool SerialTransmitIdle(PortExtension& port);

// Under the cancel lock: bytes of write requests not yet in the TX ring.
std::size_t PendingWriteBytesLocked(PortExtension& port);

// Threads of the engine.
void ThreadWrite(PortExtension& port);
void ThreadRead(PortExtension& port);
// Runs the port's queued purges; called on the open/close thread.
void IoctlRunPurges(PortExtension& port);

}  // namespace lvdrv::serial
