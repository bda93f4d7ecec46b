#include "lvdrv/ptybridge/pty_session.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/serial/serial_state.h"
#include "platform/time/time_constants.h"

namespace lvdrv::ptybridge {
namespace {

using namespace lvdrv::serial;
using kernel::IrpMajor;

constexpr std::size_t kChunk = 4096;
// Packet-mode status bits of the master (TIOCPKT_*).
constexpr std::uint8_t kPktFlushRead = 0x01;
constexpr std::uint8_t kPktFlushWrite = 0x02;
constexpr std::uint8_t kPktIoctl = 0x40;

void PutU32(Bytes& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

PtySession::Completions::~Completions() {
  if (wake_fd >= 0) ::close(wake_fd);
}

void PtySession::Completions::Wake() const {
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
}

PtySession::PtySession(PortHandle& port, int com, int master_fd, int wake_fd, bool recovery,
                       const std::atomic<bool>& stop)
    : port_(port), com_(com), master_fd_(master_fd), recovery_(recovery), stop_(stop), ini_(ReadIniLine(com)),
      completions_(std::make_shared<Completions>()) {
  completions_->wake_fd = ::dup(wake_fd);
}

PtySession::~PtySession() = default;

bool PtySession::Begin() {
  // Reads return what is there at once; the wait for EV_RXCHAR says when
  // to read again. Writes have no time limit.
  Bytes timeouts;
  for (DWORD v : {MAXDWORD, DWORD{0}, DWORD{0}, DWORD{0}, DWORD{0}}) PutU32(timeouts, v);
  if (!NT_SUCCESS(port_.Ioctl(IOCTL_SERIAL_SET_TIMEOUTS, timeouts).status)) return false;
  Bytes mask;
  PutU32(mask, EV_RXCHAR);
  if (!NT_SUCCESS(port_.Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, mask).status)) return false;
  PtyModes wanted;
  if (!ReadPtyModes(master_fd_, wanted)) wanted.speed = ini_.baud;
  Apply(wanted, true);
  return true;
}

PtySession::End PtySession::Run() {
  for (;;) {
    if (stop_.load()) return End::kStopped;
    if (lost_) return End::kPortLost;
    if (to_master_at_ == to_master_.size() && !wait_busy_) ReadFromPort();
    if (!to_port_.empty() && !write_busy_ && !write_retry_) StartWrite();
    pollfd fds[2] = {{master_fd_, 0, 0}, {completions_->wake_fd, POLLIN, 0}};
    if (to_port_.empty()) fds[0].events |= POLLIN;
    if (to_master_at_ < to_master_.size()) fds[0].events |= POLLOUT;
    int limit = write_retry_ ? static_cast<int>(lv::timing::Scaled(lv::timing::kDrvReconnectPause).count()) : -1;
    int ready = ::poll(fds, 2, limit);
    if (ready < 0 && errno != EINTR) return End::kStopped;
    if (ready == 0) write_retry_ = false;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] auto n = ::read(completions_->wake_fd, &count, sizeof count);
    }
    if (!TakeWriteResult()) return End::kPortLost;
    if (fds[0].revents & POLLOUT) WriteMaster();
    if (fds[0].revents & POLLIN) {
      if (!ReadMaster()) {
        DrainMaster();
        return End::kSlaveClosed;
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      DrainMaster();
      return End::kSlaveClosed;
    }
  }
}

void PtySession::ReadFromPort() {
  auto r = port_.Call(IrpMajor::kRead, 0, {}, kChunk);
  if (NT_SUCCESS(r.status) && r.information > 0) {
    to_master_ = std::move(r.output);
    to_master_at_ = 0;
    return;
  }
  StartWait();
}

void PtySession::StartWait() {
  wait_busy_ = true;
  std::weak_ptr<Completions> weak = completions_;
  port_.Start(IrpMajor::kDeviceControl, IOCTL_SERIAL_WAIT_ON_MASK, {}, 4, [weak](kernel::Irp&) {
    auto c = weak.lock();
    if (!c) return;
    std::lock_guard lock(c->mutex);
    c->wait_done = true;
    c->Wake();
  });
}

void PtySession::StartWrite() {
  write_busy_ = true;
  std::shared_ptr<Completions> c = completions_;
  port_.Start(IrpMajor::kWrite, 0, to_port_, 0, [c](kernel::Irp& irp) {
    std::lock_guard lock(c->mutex);
    c->write_done = true;
    c->write_status = irp.status();
    c->write_information = irp.information();
    c->Wake();
  });
}

bool PtySession::TakeWriteResult() {
  NTSTATUS status = STATUS_SUCCESS;
  std::size_t written = 0;
  {
    std::lock_guard lock(completions_->mutex);
    if (completions_->wait_done) {
      completions_->wait_done = false;
      wait_busy_ = false;
    }
    if (!completions_->write_done) return true;
    completions_->write_done = false;
    status = completions_->write_status;
    written = completions_->write_information;
  }
  write_busy_ = false;
  if (written >= to_port_.size()) {
    to_port_.clear();
    return true;
  }
  to_port_.erase(to_port_.begin(), to_port_.begin() + static_cast<std::ptrdiff_t>(written));
  if (status == STATUS_TIMEOUT) {
    // The connection is down: the driver reconnects, or never will.
    if (!recovery_) {
      std::fprintf(stderr, "lvdrvd: COM%d: the connection to the device is lost; hanging up\n", com_);
      lost_ = true;
      return false;
    }
    write_retry_ = true;
    return true;
  }
  std::fprintf(stderr, "lvdrvd: COM%d: a write ended with status 0x%08X; %zu bytes dropped\n", com_,
               static_cast<unsigned>(status), to_port_.size());
  to_port_.clear();
  return true;
}

bool PtySession::ReadMaster() {
  std::uint8_t buffer[kChunk + 1];
  ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  if (buffer[0] != 0) {
    OnStatus(buffer[0]);
    return true;
  }
  to_port_.insert(to_port_.end(), buffer + 1, buffer + n);
  return true;
}

void PtySession::WriteMaster() {
  ssize_t n = ::write(master_fd_, to_master_.data() + to_master_at_, to_master_.size() - to_master_at_);
  if (n > 0) to_master_at_ += static_cast<std::size_t>(n);
}

void PtySession::OnStatus(std::uint8_t status) {
  if (status & kPktIoctl) OnModesChanged();
  if (status & kPktFlushRead) {
    to_master_.clear();
    to_master_at_ = 0;
    Purge(SERIAL_PURGE_RXCLEAR);
  }
  if (status & kPktFlushWrite) Purge(SERIAL_PURGE_TXCLEAR);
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
  std::fprintf(stderr, "lvdrvd: COM%d: the port refused %s (status 0x%08X); the settings in force stay\n", com_,
               what, static_cast<unsigned>(status));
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

void PtySession::Purge(DWORD mask) {
  Bytes input;
  PutU32(input, mask);
  Set(IOCTL_SERIAL_PURGE, input, "a purge");
}

void PtySession::DrainMaster() {
  for (int round = 0; round < 1024 && !stop_.load(); ++round) {
    while (write_busy_) {
      pollfd wake{completions_->wake_fd, POLLIN, 0};
      ::poll(&wake, 1, 100);
      std::uint64_t count = 0;
      if (wake.revents & POLLIN) [[maybe_unused]] auto n = ::read(completions_->wake_fd, &count, sizeof count);
      if (!TakeWriteResult() || stop_.load()) return;
    }
    if (write_retry_) return;  // the device is away; what is left is lost with the program gone
    if (!to_port_.empty()) {
      StartWrite();
      continue;
    }
    std::uint8_t buffer[kChunk + 1];
    ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    if (buffer[0] == 0) to_port_.assign(buffer + 1, buffer + n);
  }
}

}  // namespace lvdrv::ptybridge
