#include "lvdrv/ptybridge/pty_session.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/serial/serial_state.h"
#include "platform/time/time_constants.h"

namespace lvdrv::ptybridge {
namespace {

using namespace lvdrv::serial;
using kernel::IrpMajor;

// Bytes moved per read of the master or of the data connection.
constexpr std::size_t kChunk = 16 * 1024;
// At most this much is taken from the master at an epoch's end: more
// than a pty holds.
constexpr std::size_t kTailLimit = 16 * kChunk;
// Packet-mode status bits of the master (TIOCPKT_*).
constexpr std::uint8_t kPktFlushRead = 0x01;
constexpr std::uint8_t kPktFlushWrite = 0x02;
constexpr std::uint8_t kPktIoctl = 0x40;

void PutU32(Bytes& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

DWORD GetU32(const Bytes& in, std::size_t at) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

void DrainEventFd(int fd) {
  std::uint64_t count = 0;
  while (::read(fd, &count, sizeof count) > 0) {
  }
}

// Reads return what is there at once; writes have no time limit.
Bytes Timeouts() {
  Bytes out;
  for (DWORD v : {MAXDWORD, DWORD{0}, DWORD{0}, DWORD{0}, DWORD{0}}) PutU32(out, v);
  return out;
}

}  // namespace

SessionWake::~SessionWake() {
  if (fd >= 0) ::close(fd);
}

PtySession::PtySession(PortHandle& port, int com, int master_fd, bool recovery, const std::atomic<bool>& stop,
                       RepeatLimiter& log, SlaveWatch& slave, std::uint64_t epoch, std::uint8_t carried)
    : port_(port), com_(com), master_fd_(master_fd), recovery_(recovery), stop_(stop), log_(log), slave_(slave),
      epoch_(epoch), write_end_(std::make_shared<WriteEnd>()), carried_(carried) {}

PtySession::~PtySession() = default;

void PtySession::Gather() {
  while (!port_open_ && to_port_.size() < kTailLimit && !hung_up_) {
    const SlaveTimeline::View view = Look();
    if (view.end || !view.watched) {
      // The program closed already: what it left in the pty is taken as
      // at its close.
      TakeEpochTail();
      return;
    }
    // The master found empty (its poll waits for the pty's pending input
    // first): every write seen before is read.
    pollfd master{master_fd_, POLLIN, 0};
    if (::poll(&master, 1, 0) != 1 || (master.revents & POLLIN) == 0) {
      read_up_to_ = std::max(read_up_to_, view.now);
      return;
    }
    hung_up_ = !ReadMaster();
    if (read_unchecked_) CheckLastRead();
  }
}

bool PtySession::Begin(std::shared_ptr<SessionWake> wake) {
  write_end_->wake = std::move(wake);
  port_open_ = true;
  ini_ = ReadIniLine(com_);
  if (!NT_SUCCESS(port_.Ioctl(IOCTL_SERIAL_SET_TIMEOUTS, Timeouts()).status)) return false;
  // From now on this thread reads the data connection itself.
  auto attach = port_.Ioctl(IOCTL_LVDRV_BRIDGE_ATTACH, {}, 4);
  if (!NT_SUCCESS(attach.status) || attach.output.size() < 4) return false;
  attention_fd_ = static_cast<int>(GetU32(attach.output, 0));
  PtyModes wanted;
  if (!ReadPtyModes(master_fd_, wanted)) wanted.speed = ini_.baud;
  Apply(wanted, true);
  // What the device kept from before the port opened (it came for an
  // earlier session, or for nobody) goes, as a real port's open finds
  // nothing of it; so does what this program flushed while an earlier
  // session read its flushes.
  const std::uint8_t carried = std::exchange(carried_, 0);
  FlushReceive();
  if (carried & kPktFlushWrite) {
    // The bytes gathered may have come after that flush, as the bytes
    // still in the pty may: they stay.
    Bytes gathered = std::exchange(to_port_, {});
    FlushTransmit();
    to_port_ = std::move(gathered);
  }
  read_wanted_ = true;  // bytes may have come before the attach
  return true;
}

PtySession::End PtySession::Run() {
  for (;;) {
    if (stop_.load()) return End::kStopped;
    if (lost_) return End::kPortLost;
    if (look_ || hung_up_ || slave_.Unsure()) {
      look_ = false;
      const SlaveTimeline::View view = Look(std::exchange(hung_up_, false));
      if (view.end || !view.watched) return FinishEpoch();
    }
    if (to_master_at_ == to_master_.size() && read_wanted_) ReadFromPort();
    if (to_master_at_ < to_master_.size()) WriteMaster();
    if (!to_port_.empty() && !write_busy_ && WriteMayStart()) StartWrite();
    // After the write started, so that the look costs the bytes no time.
    if (read_unchecked_) {
      CheckLastRead();
      if (look_) continue;
    }
    // Also once the device's bytes are on their way to the program.
    if (std::exchange(confirm_due_, false)) {
      ConfirmRead();
      if (look_) continue;
    }
    if (!TakeWriteResult()) return End::kPortLost;

    const bool master_full = to_master_at_ < to_master_.size();
    const bool port_busy = write_busy_ || !to_port_.empty();
    // The master's status packets are wanted always; its data only while
    // the port takes more.
    pollfd fds[4] = {{master_fd_, POLLPRI, 0},
                     {write_end_->wake->fd, POLLIN, 0},
                     {attention_fd_, POLLIN, 0},
                     {master_full ? -1 : data_fd_, POLLIN, 0}};
    if (!port_busy) fds[0].events |= POLLIN;
    if (master_full) fds[0].events |= POLLOUT;
    int limit = -1;
    if (retry_at_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*retry_at_ - Clock::now()).count();
      limit = static_cast<int>(std::max<long long>(left, 0));
    }
    // A close not yet known to be the slave's last, and a read not yet
    // confirmed, are looked at again soon.
    if (slave_.Unsure() || unconfirmed_) limit = limit < 0 ? 1 : std::min(limit, 1);
    if (to_master_at_ == to_master_.size() && read_wanted_) limit = 0;
    const std::uint64_t seen_before_poll = seen_;
    int ready = ::poll(fds, 4, limit);
    if (ready < 0 && errno != EINTR) return End::kStopped;
    if (ready < 0) continue;
    // The master had nothing to read (its poll waits for the pty's pending
    // input first): every write seen before the poll is read.
    if ((fds[0].events & POLLIN) && !(fds[0].revents & (POLLIN | POLLHUP))) {
      read_up_to_ = std::max(read_up_to_, seen_before_poll);
    }
    confirm_due_ = unconfirmed_ && !(fds[0].revents & POLLIN);
    if (fds[1].revents & POLLIN) {
      DrainEventFd(write_end_->wake->fd);
      look_ = true;  // perhaps the watcher's news
    }
    if (fds[2].revents & POLLIN) {
      DrainEventFd(attention_fd_);
      read_wanted_ = true;
    }
    if (fds[3].revents != 0) read_wanted_ = true;
    if (retry_at_ && Clock::now() >= *retry_at_) retry_at_.reset();
    // A hang-up is the slave's last close as the watcher may not have
    // seen it yet: the next turn asks it with the master's word.
    if (fds[0].revents & POLLIN) {
      hung_up_ = !ReadMaster();
    } else if (fds[0].revents & POLLPRI) {
      hung_up_ = !ReadMasterStatus();
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      hung_up_ = true;
    }
  }
}

void PtySession::ReadFromPort() {
  read_wanted_ = false;
  auto r = port_.Ioctl(IOCTL_LVDRV_BRIDGE_READ, {}, static_cast<DWORD>(kBridgeReadHeader + kChunk));
  if (!NT_SUCCESS(r.status) || r.output.size() < kBridgeReadHeader) {
    data_fd_ = -1;
    return;
  }
  data_fd_ = static_cast<int>(GetU32(r.output, 0));
  data_connected_ = (GetU32(r.output, 4) & kBridgeDataConnected) != 0;
  if (data_connected_ && retry_at_) retry_at_.reset();  // the connection is back: the write goes again
  if (r.output.size() > kBridgeReadHeader) {
    to_master_ = std::move(r.output);
    to_master_at_ = kBridgeReadHeader;
  }
}

bool PtySession::WriteMayStart() const { return !retry_at_; }

void PtySession::StartWrite() {
  write_busy_ = true;
  std::shared_ptr<WriteEnd> end = write_end_;
  {
    std::lock_guard lock(end->mutex);
    end->starting = true;
  }
  write_irp_ = port_.Start(IrpMajor::kWrite, 0, std::move(to_port_), 0, [end](kernel::Irp& irp) {
    std::lock_guard lock(end->mutex);
    end->done = true;
    end->status = irp.status();
    end->information = irp.information();
    // Completed while the bridge still starts it: it looks by itself.
    if (!end->starting) {
      std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(end->wake->fd, &one, sizeof one);
    }
  });
  to_port_.clear();
  std::lock_guard lock(end->mutex);
  end->starting = false;
}

bool PtySession::TakeWriteResult() {
  NTSTATUS status = STATUS_SUCCESS;
  std::size_t written = 0;
  {
    std::lock_guard lock(write_end_->mutex);
    if (!write_end_->done) return true;
    write_end_->done = false;
    status = write_end_->status;
    written = write_end_->information;
  }
  write_busy_ = false;
  kernel::IrpPtr irp = std::move(write_irp_);
  const bool flushed = std::exchange(write_flushed_, false);
  if (!irp || written >= irp->input.size() || flushed) return true;
  to_port_.assign(irp->input.begin() + static_cast<std::ptrdiff_t>(written), irp->input.end());
  if (status == STATUS_TIMEOUT) {
    // The connection is down: the driver reconnects, or never will.
    if (!recovery_) {
      log_.SayOfPort(com_, "lost", "the connection to the device is lost; hanging up");
      lost_ = true;
      return false;
    }
    data_connected_ = false;
    retry_at_ = Clock::now() + lv::timing::Scaled(lv::timing::kDrvReconnectPause);
    return true;
  }
  char text[128];
  std::snprintf(text, sizeof text, "a write ended with status 0x%08X; %zu bytes dropped",
                static_cast<unsigned>(status), to_port_.size());
  log_.SayOfPort(com_, "write failed", text);
  to_port_.clear();
  return true;
}

SlaveTimeline::View PtySession::Look(bool hung_up) { return slave_.Look(epoch_, hung_up); }

bool PtySession::ReadMaster() {
  // The read is placed among the slave's events by a look before and
  // after it: once the epoch has ended a read may find a newer program's
  // bytes.
  const SlaveTimeline::View before = Look();
  seen_ = before.now;
  if (before.end) {
    look_ = true;  // Run ends the epoch
    return true;
  }
  std::uint8_t buffer[kChunk + 1];
  ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
  if (n < 0 && errno == EAGAIN) read_up_to_ = before.now;
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  if (buffer[0] != 0) {
    TakeStatus(buffer[0]);
    return true;
  }
  to_port_.insert(to_port_.end(), buffer + 1, buffer + n);
  read_unchecked_ = true;
  unconfirmed_ = true;
  return true;
}

void PtySession::ConfirmRead() {
  const SlaveTimeline::View view = Look();
  look_ |= view.end.has_value();
  pollfd master{master_fd_, POLLIN, 0};
  if (::poll(&master, 1, 0) < 0) return;
  if (master.revents & POLLIN) {
    // More to read: confirmed after that read.
    unconfirmed_ = false;
    return;
  }
  read_up_to_ = std::max(read_up_to_, view.now);
  unconfirmed_ = view.now != confirmed_at_;
  confirmed_at_ = view.now;
}

void PtySession::CheckLastRead() {
  read_unchecked_ = false;
  const SlaveTimeline::View after = Look();
  seen_ = after.now;
  // The epoch ended around the read and a newer program wrote: the bytes
  // may be of both.
  if (after.end && after.last_write > after.end->at) mixed_ = true;
  look_ |= after.end.has_value();
}

void PtySession::TakeStatus(std::uint8_t status) {
  const SlaveTimeline::View view = Look();
  look_ |= view.end.has_value();
  if (!view.end) {
    OnStatus(status);
  } else if (view.last_open > view.end->at) {
    carried_ |= status;  // perhaps the newer program's
  } else if (status & kPktFlushWrite) {
    FlushTransmit();  // the program dropped its output before it closed
  }
}

bool PtySession::ReadMasterStatus() {
  // In packet mode a read of one byte takes a pending status alone, or
  // gives the data header without taking any data.
  std::uint8_t status = 0;
  ssize_t n = ::read(master_fd_, &status, 1);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  if (status != 0) TakeStatus(status);
  return true;
}

void PtySession::WriteMaster() {
  ssize_t n = ::write(master_fd_, to_master_.data() + to_master_at_, to_master_.size() - to_master_at_);
  if (n > 0) to_master_at_ += static_cast<std::size_t>(n);
  if (to_master_at_ == to_master_.size()) {
    to_master_.clear();
    to_master_at_ = 0;
  }
}

void PtySession::OnStatus(std::uint8_t status) {
  if (!port_open_) {
    // Gathering: Begin sets the port from the slave's modes and drops
    // what the device kept; a flush of the program's output drops what
    // was gathered.
    if (status & kPktFlushWrite) to_port_.clear();
    return;
  }
  if (status & kPktIoctl) OnModesChanged();
  if (status & kPktFlushRead) FlushReceive();
  if (status & kPktFlushWrite) FlushTransmit();
}

void PtySession::FlushReceive() {
  to_master_.clear();
  to_master_at_ = 0;
  // The port's purge without its settle: the device drops what it holds
  // and answers; what reached the port before that answer is dropped here.
  Purge(IOCTL_LVDRV_BRIDGE_PURGE, SERIAL_PURGE_RXCLEAR);
  for (int i = 0; i < 64; ++i) {
    auto r = port_.Ioctl(IOCTL_LVDRV_BRIDGE_READ, {}, static_cast<DWORD>(kBridgeReadHeader + kChunk));
    if (!NT_SUCCESS(r.status) || r.output.size() <= kBridgeReadHeader) break;
  }
  read_wanted_ = true;
}

void PtySession::FlushTransmit() {
  to_port_.clear();
  if (!port_open_) return;
  DWORD mask = SERIAL_PURGE_TXCLEAR;
  if (write_busy_) {
    // The write in flight holds what the port has not taken yet.
    write_flushed_ = true;
    mask |= SERIAL_PURGE_TXABORT;
  }
  Purge(IOCTL_SERIAL_PURGE, mask);
}

void PtySession::OnModesChanged() {
  PtyModes now;
  if (!ReadPtyModes(master_fd_, now)) return;
  // Our own changes (setting EXTPROC, writing settings back) come here too:
  // they match what is in force and send nothing.
  if (!now.SameSettings(applied_)) Apply(now, false);
  if (!now.extproc) {
    PtyModes armed = applied_;
    armed.extproc = true;
    WritePtyModes(master_fd_, armed);
  }
}

bool PtySession::Set(DWORD code, const Bytes& input, const char* what) {
  NTSTATUS status = port_.Ioctl(code, input).status;
  if (NT_SUCCESS(status)) return true;
  char text[160];
  std::snprintf(text, sizeof text, "the port refused %s (status 0x%08X); the settings in force stay", what,
                static_cast<unsigned>(status));
  log_.SayOfPort(com_, std::string("refused ") + what, text);
  return false;
}

void PtySession::Apply(const PtyModes& wanted, bool force) {
  bool refused = false;
  if ((force || wanted.speed != applied_.speed) && wanted.speed != 0) {
    refused |= !Set(IOCTL_SERIAL_SET_BAUD_RATE, BaudInput(wanted.speed), "the baud rate");
  }
  if (force || wanted.two_stop_bits != applied_.two_stop_bits) {
    refused |= !Set(IOCTL_SERIAL_SET_LINE_CONTROL, LineControlInput(wanted, ini_), "the line control");
  }
  bool chars_changed = wanted.xon != applied_.xon || wanted.xoff != applied_.xoff;
  if (force || chars_changed) {
    auto chars = port_.Ioctl(IOCTL_SERIAL_GET_CHARS, {}, 6);
    refused |= !Set(IOCTL_SERIAL_SET_CHARS, CharsInput(wanted, chars.output), "the XON/XOFF characters");
  }
  // SET_HANDFLOW also carries the characters to the device (command 24).
  if (force || chars_changed || wanted.rts_cts != applied_.rts_cts || wanted.xon_out != applied_.xon_out ||
      wanted.xon_in != applied_.xon_in) {
    auto handflow = port_.Ioctl(IOCTL_SERIAL_GET_HANDFLOW, {}, 16);
    refused |= !Set(IOCTL_SERIAL_SET_HANDFLOW, HandflowInput(wanted, handflow.output), "the flow control");
  }
  PtyModes in_force;
  bool known = ModesInForce(port_.Ioctl(IOCTL_SERIAL_GET_BAUD_RATE, {}, 4).output,
                            port_.Ioctl(IOCTL_SERIAL_GET_LINE_CONTROL, {}, 3).output,
                            port_.Ioctl(IOCTL_SERIAL_GET_HANDFLOW, {}, 16).output,
                            port_.Ioctl(IOCTL_SERIAL_GET_CHARS, {}, 6).output, in_force);
  if (!known) in_force = wanted;
  // A zero speed (the "hang up" rate) leaves the rate in force.
  if (!refused && wanted.speed != 0 && in_force.SameSettings(wanted) && wanted.extproc) {
    applied_ = in_force;
    return;
  }
  applied_ = in_force;
  PtyModes shown = in_force;
  shown.extproc = true;
  WritePtyModes(master_fd_, shown);
}

bool PtySession::Purge(DWORD code, DWORD mask) {
  Bytes input;
  PutU32(input, mask);
  return Set(code, input, "a purge");
}

void PtySession::AwaitReconnect() {
  while (retry_at_ && !stop_.load()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*retry_at_ - Clock::now()).count();
    if (left <= 0) break;
    pollfd fds[2] = {{attention_fd_, POLLIN, 0}, {write_end_->wake->fd, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    if (fds[1].revents & POLLIN) DrainEventFd(write_end_->wake->fd);
    if (fds[0].revents & POLLIN) {
      DrainEventFd(attention_fd_);  // the connection came (or went): try now
      break;
    }
  }
  retry_at_.reset();
}

bool PtySession::AwaitWrite(Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    {
      std::lock_guard lock(write_end_->mutex);
      if (write_end_->done) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || stop_.load()) return false;
    pollfd wake{write_end_->wake->fd, POLLIN, 0};
    if (::poll(&wake, 1, static_cast<int>(left)) > 0) DrainEventFd(write_end_->wake->fd);
  }
}

// Waits for the write in flight while the device keeps taking its bytes;
// false (the write cancelled and its end taken) once the device took
// nothing for the stall time. The count it dropped is added to `dropped`.
bool PtySession::FinishWriteInFlight(Clock::duration stall, std::size_t& dropped) {
  auto pending = [this] {
    auto r = port_.Ioctl(IOCTL_LVDRV_OUT_QUEUE, {}, 4);
    return r.output.size() == 4 ? GetU32(r.output, 0) : DWORD{0};
  };
  DWORD before = pending();
  while (!AwaitWrite(stall)) {
    DWORD now = pending();
    if (now < before && !stop_.load()) {
      before = now;
      continue;
    }
    if (write_irp_) write_irp_->Cancel();
    AwaitWrite(stall);
    std::size_t written = 0;
    {
      std::lock_guard lock(write_end_->mutex);
      written = write_end_->information;
      write_end_->done = false;
    }
    write_busy_ = false;
    kernel::IrpPtr irp = std::move(write_irp_);
    if (irp && written < irp->input.size()) dropped += irp->input.size() - written;
    return false;
  }
  return true;
}

DWORD PtySession::PortState() {
  auto r = port_.Ioctl(IOCTL_LVDRV_BRIDGE_READ, {}, static_cast<DWORD>(kBridgeReadHeader));
  return NT_SUCCESS(r.status) && r.output.size() >= kBridgeReadHeader ? GetU32(r.output, 4) : 0;
}

bool PtySession::AwaitHeldOutput(Clock::duration stall, std::size_t& held) {
  held = 0;
  // Bytes the port sends now: the close itself waits for the device.
  if (!recovery_ || (PortState() & kBridgeOutputHeld) == 0) return true;
  Bytes limit;
  PutU32(limit, static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(stall).count()));
  auto r = port_.Ioctl(IOCTL_LVDRV_WAIT_DRAINED, limit, 8);
  if (NT_SUCCESS(r.status) && r.output.size() == 8) held = GetU32(r.output, 4);
  return NT_SUCCESS(r.status) && r.output.size() >= 4 && GetU32(r.output, 0) != 0;
}

PtySession::End PtySession::FinishEpoch() {
  if (read_unchecked_) CheckLastRead();
  // Nothing more goes to the slave: the program it was for is gone.
  to_master_.clear();
  to_master_at_ = 0;
  ClearSlaveInput();
  TakeEpochTail();
  DrainToPort();
  return mixed_ ? End::kMixed : End::kSlaveClosed;
}

void PtySession::ClearSlaveInput() {
  // Not once a newer program holds the slave: setting the modes again
  // could undo a change it makes meanwhile (and its own flush is its).
  const SlaveTimeline::View view = Look();
  if (view.end && view.last_open > view.end->at) return;
  // Setting the modes with a flush is how the master reaches the slave's
  // input.
  termios modes{};
  if (::tcgetattr(master_fd_, &modes) == 0) ::tcsetattr(master_fd_, TCSAFLUSH, &modes);
}

void PtySession::TakeEpochStatus() {
  // A read of one byte takes a status alone and leaves bytes where they
  // are: those of a program that opened the slave since the look.
  for (;;) {
    std::uint8_t status = 0;
    ssize_t n = ::read(master_fd_, &status, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || status == 0) return;
    TakeStatus(status);
  }
}

void PtySession::TakeEpochTail() {
  std::uint8_t buffer[kChunk + 1];
  for (std::size_t taken = 0; taken < kTailLimit;) {
    const SlaveTimeline::View view = Look();
    // A slave the watcher lost sight of: what the master holds is taken.
    const SlaveTimeline::End end = view.end.value_or(SlaveTimeline::End{view.now, view.now + 1, true});
    // Every byte the epoch wrote is read: what the master holds of it is
    // what the program set or flushed before it closed.
    const bool all_read = end.last_write <= read_up_to_;
    // Nobody opened the slave since: all the master holds is the epoch's.
    if (view.last_open > end.at) {
      if (all_read) return;
      // The newer program wrote: the epoch's last bytes and its lie one
      // after the other in the master, and cannot be told apart.
      if (view.last_write > end.at) mixed_ = true;
    }
    if (all_read) {
      TakeEpochStatus();
      return;
    }
    ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The master is empty (EAGAIN; or EIO: nobody holds the slave and
      // nothing is left): every write seen at the look is read.
      if (n == 0 || errno == EAGAIN || errno == EIO) read_up_to_ = view.now;
      return;
    }
    if (buffer[0] != 0) {
      TakeStatus(buffer[0]);
      continue;
    }
    to_port_.insert(to_port_.end(), buffer + 1, buffer + n);
    taken += static_cast<std::size_t>(n - 1);
    if (Look().last_write > end.at) mixed_ = true;  // written just before this read
  }
}

void PtySession::DrainToPort() {
  const auto stall = lv::timing::Scaled(lv::timing::kDrvPtyDrainStall);
  std::size_t dropped = 0;
  bool gave_up = false;
  auto progress = Clock::now();
  for (int round = 0; round < 4096 && !stop_.load(); ++round) {
    if (write_busy_) {
      if (!FinishWriteInFlight(stall, dropped)) {
        gave_up = true;
        break;
      }
      if (!TakeWriteResult()) break;  // the session is lost for good: what is left is lost
      if (retry_at_) {
        // The connection is down and the driver reconnects: the write goes
        // again once it is back, unless that takes longer than the stall.
        if (Clock::now() - progress >= stall) {
          gave_up = true;
          break;
        }
        AwaitReconnect();
        continue;
      }
      progress = Clock::now();
      continue;
    }
    if (to_port_.empty()) break;
    StartWrite();
  }
  dropped += to_port_.size();
  std::size_t held = 0;
  const bool held_left = !gave_up && !stop_.load() && !AwaitHeldOutput(stall, held);
  const auto stall_ms = static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(stall).count());
  char text[200];
  if (held_left && held > 0) {
    std::snprintf(text, sizeof text,
                  "the device stayed away for %lld ms; %zu bytes the port still held of the program's last writes "
                  "are dropped",
                  stall_ms, held);
    log_.SayOfPort(com_, "drain gave up", text);
  } else if (held_left) {
    // The port passed every byte on; only the device's word is missing.
    std::snprintf(text, sizeof text,
                  "the device stayed away for %lld ms; the port had passed on all of the program's last writes, "
                  "but the device did not say it sent them",
                  stall_ms);
    log_.SayOfPort(com_, "drain gave up", text);
  } else if (gave_up) {
    std::snprintf(text, sizeof text,
                  "the device took nothing for %lld ms; %zu bytes the program wrote before its close, and any it "
                  "still had queued, are dropped",
                  stall_ms, dropped);
    log_.SayOfPort(com_, "drain gave up", text);
  } else if (dropped > 0) {
    std::snprintf(text, sizeof text, "%zu bytes the program wrote before its close are dropped", dropped);
    log_.SayOfPort(com_, "drain dropped", text);
  }
}

}  // namespace lvdrv::ptybridge
