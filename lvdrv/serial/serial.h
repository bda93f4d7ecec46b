// The serial request engine: the dispatch of reads, writes, flushes,
// serial I/O controls and cleanup on a port, the transmit and read-request
// threads, the receive side's store, wait masks and purge.
#pragma once

#include <cstdint>
#include <vector>

#include "lvdrv/kernel/irp.h"
#include "lvdrv/kernel/sync.h"

namespace lvdrv {
struct PortExtension;
}

namespace lvdrv::serial {

// Requests taken out of the queues under the cancel lock and completed
// after it is let go, so that no completion runs under the lock; threads
// to wake are woken then too, before the completions.
struct Completion {
  kernel::IrpPtr irp;
  NTSTATUS status;
  std::size_t information;
};
class Completions {
 public:
  void push_back(Completion completion) { list_.push_back(std::move(completion)); }
  void Wake(kernel::Semaphore& semaphore) { wakes_.push_back(&semaphore); }
  bool empty() const { return list_.empty() && wakes_.empty(); }

 private:
  friend void RunCompletions(Completions& completions);
  std::vector<Completion> list_;
  std::vector<kernel::Semaphore*> wakes_;
};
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

// The receive side: stores bytes of the data connection in the RX ring
// (null stripping may change them in place).
void LibRxBufferSaveData(PortExtension& port, std::uint8_t* bytes, std::size_t length);
// Under the cancel lock: the receive side's rules for bytes of the data
// connection (null stripping in place, the event character, the counters
// and the events), then into the RX ring or, reading on demand, straight
// into a request; the count kept.
std::size_t LibRxStoreLocked(PortExtension& port, std::uint8_t* bytes, std::size_t length, bool into_ring,
                             Completions& done);
std::uint32_t LibRxBufferFreeSpace(PortExtension& port);
// Empties the TX ring (close, purge).
void LibTxBufferFlush(PortExtension& port);
// True when the TX ring is empty and the transmit thread holds no chunk.
bool SerialTransmitIdle(PortExtension& port);
// With session recovery on, a port whose connection is lost keeps what it
// has to send: from the loss (either connection seen down, or
// SerialHoldTransmit at the reconnect) until SerialReleaseTransmit (the
// reconnect's flush answered) nothing goes to the data connection, and
// writes wait for room in the TX ring.
void SerialHoldTransmit(PortExtension& port);
void SerialReleaseTransmit(PortExtension& port);
// Under the cancel lock: the transmit side holds its bytes for the link.
bool TransmitHeldLocked(const PortExtension& port);
// Wakes the transmit thread to look again (the port was shut down).
void SerialWakeTransmit(PortExtension& port);
// The write total timeout of the current write expired (timer DPC).
void TeskWriteTimeout(PortExtension& port);
// Stops the write timer and waits for a timeout routine still running.
void SerialStopWriteTimer(PortExtension& port);

// Under the cancel lock: bytes of write requests not yet in the TX ring.
std::size_t PendingWriteBytesLocked(PortExtension& port);

// Threads of the engine.
void ThreadWrite(PortExtension& port);
void ThreadRead(PortExtension& port);
// Runs the port's queued purges; called on the open/close thread.
void IoctlRunPurges(PortExtension& port);
// Runs the port's queued drain waits (0x1B2078); on the open/close thread.
void IoctlRunDrainWaits(PortExtension& port);
// The pty bridge's read on demand (0x1B2F04).
NTSTATUS SerialReadNow(PortExtension& port, const kernel::IrpPtr& irp);

}  // namespace lvdrv::serial
