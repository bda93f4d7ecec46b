/*
 * Serves one socket connection as one device handle. A reader thread (ReadLoop) takes frames: an
 * open runs on its own opener thread, cancels and submitted requests are handled inline, and the
 * end of the connection runs CloseHandle. State moves from kNew to kOpening to kOpen or kClosed
 * under mutex_, which also guards device_, create_irp_ and live_, the requests still pending.
 * Completions may come from any driver thread; SendCompletion writes them under send_mutex_ and
 * drops them once send_closed_ is set.
 */
#include "lvdrv/daemon/session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "lvdrv/serial/serial_ioctl.h"

namespace lvdrv::daemon {

using lv::devio::Frame;
using lv::devio::FrameKind;
using lv::devio::GetU32;

// The reader thread holds a reference of its own, so the last one may go away on that thread; a
// thread cannot join itself, so it is detached there.
Session::~Session() {
  if (reader_.joinable()) {
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();  // the reader itself let go of the last reference
    } else {
      reader_.join();
    }
  }
  ::close(fd_);
}

void Session::Start() {
  auto self = shared_from_this();
  // The thread keeps the session alive through its captured reference until ReadLoop returns.
  reader_ = std::thread([self] { self->ReadLoop(); });
}

// A shutdown rather than a close: the blocked read wakes while fd_ stays valid until the
// destructor.
void Session::Interrupt() { ::shutdown(fd_, SHUT_RDWR); }

void Session::Join() {
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
}

void Session::ReadLoop() {
  Frame frame;
  bool closed_by_client = false;
  std::uint32_t close_id = 0;
  while (lv::devio::ReadFrame(fd_, frame)) {
    if (frame.kind == FrameKind::kOpen) {
      std::lock_guard lock(mutex_);
      // A second open frame ends the connection.
      if (state_ != State::kNew) break;  // one open per connection
      state_ = State::kOpening;
      create_id_ = frame.id;
      if (opener_.joinable()) break;
      // The device name is taken from the frame body's bytes, copied into the thread.
      opener_ = std::thread([this, id = frame.id, name = std::string(frame.body.begin(), frame.body.end())] {
        Open(id, name);
      });
    } else if (frame.kind == FrameKind::kCancel) {
      Cancel(frame.id);
    } else if (frame.kind == FrameKind::kClose) {
      closed_by_client = true;
      close_id = frame.id;
      break;
    } else {
      // Every other kind goes to Submit, which refuses it unless the handle is open.
      Submit(frame);
    }
  }
  // Cleanup and close finish before the client hears that its close completed.
  CloseHandle();
  if (closed_by_client) SendCompletion(close_id, STATUS_SUCCESS, 0, {});
  {
    std::lock_guard lock(send_mutex_);
    // Set under send_mutex_, so a completion that a driver thread sends after this point is
    // dropped, not written to the shut socket.
    send_closed_ = true;
    ::shutdown(fd_, SHUT_RDWR);
  }
  // ReapFinished uses this to join and drop the session.
  finished_.store(true);
}

void Session::Open(std::uint32_t id, std::string name) {
  kernel::DevicePtr device;
  // A name the driver's objects cannot open is completed with that status, and no create request
  // is made.
  NTSTATUS status = driver_.objects.OpenHandle(name, device);
  kernel::IrpPtr irp;
  if (NT_SUCCESS(status)) {
    irp = kernel::Irp::Make(kernel::IrpMajor::kCreate);
    std::lock_guard lock(mutex_);
    create_irp_ = irp;
    // The connection ended before the open got this far.
    if (closing_) irp->Cancel();
  }
  if (irp) {
    kernel::IoCallDriver(*device, irp);
    irp->WaitForCompletion();
    status = irp->status();
    // A failed create gives the handle back at once.
    if (!NT_SUCCESS(status)) driver_.objects.CloseHandle(device);
  }
  {
    std::lock_guard lock(mutex_);
    create_irp_.reset();
    if (NT_SUCCESS(status)) device_ = device;
    state_ = NT_SUCCESS(status) ? State::kOpen : State::kClosed;
  }
  SendCompletion(id, status, 0, {});
}

void Session::Submit(const Frame& frame) {
  // A rejected request is completed at once with the status and no data.
  auto reject = [&](NTSTATUS status) { SendCompletion(frame.id, status, 0, {}); };
  kernel::DevicePtr device;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::kOpen) return reject(STATUS_INVALID_DEVICE_STATE);
    device = device_;
  }
  const auto& body = frame.body;
  kernel::IrpPtr irp;
  switch (frame.kind) {
    case FrameKind::kRead:
      // A read body is exactly 4 bytes: the length wanted.
      if (body.size() != 4) return reject(STATUS_INVALID_PARAMETER);
      irp = kernel::Irp::Make(kernel::IrpMajor::kRead);
      irp->output_length = GetU32(body.data());
      break;
    case FrameKind::kWrite:
      irp = kernel::Irp::Make(kernel::IrpMajor::kWrite);
      irp->input = body;
      break;
    case FrameKind::kFlush:
      irp = kernel::Irp::Make(kernel::IrpMajor::kFlush);
      break;
    case FrameKind::kIoctl:
      // An ioctl body is the code (4 bytes), then the output length (4 bytes), then the input; 8
      // bytes is the least.
      if (body.size() < 8) return reject(STATUS_INVALID_PARAMETER);
      // The pty bridge's own requests carry lvdrvd's descriptors.
      if (serial::IsBridgeOnlyCode(GetU32(body.data()))) return reject(STATUS_INVALID_PARAMETER);
      irp = kernel::Irp::Make(kernel::IrpMajor::kDeviceControl, GetU32(body.data()));
      irp->output_length = GetU32(body.data() + 4);
      irp->input.assign(body.begin() + 8, body.end());
      break;
    case FrameKind::kQueryInfo:
      // Exactly 8 bytes: the information class and the output length.
      if (body.size() != 8) return reject(STATUS_INVALID_PARAMETER);
      irp = kernel::Irp::Make(kernel::IrpMajor::kQueryInformation, GetU32(body.data()));
      irp->output_length = GetU32(body.data() + 4);
      break;
    case FrameKind::kSetInfo:
      // The information class (4 bytes), then the input.
      if (body.size() < 4) return reject(STATUS_INVALID_PARAMETER);
      irp = kernel::Irp::Make(kernel::IrpMajor::kSetInformation, GetU32(body.data()));
      irp->input.assign(body.begin() + 4, body.end());
      break;
    default:
      return reject(STATUS_INVALID_DEVICE_REQUEST);
  }
  if (irp->output_length > lv::devio::kMaxOutput) return reject(STATUS_INVALID_PARAMETER);
  {
    std::lock_guard lock(mutex_);
    // Recorded before the request reaches the driver, so a cancel that arrives at once finds it;
    // the completion routine removes it.
    live_[frame.id] = irp;
  }
  // A weak reference, so a pending request does not keep the session alive; once the session is
  // gone, its completion is dropped.
  std::weak_ptr<Session> weak = shared_from_this();
  irp->SetCompletionRoutine([weak, id = frame.id](kernel::Irp& done) {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(self->mutex_);
      self->live_.erase(id);
    }
    self->SendCompletion(id, done.status(), done.information(), done.output);
  });
  kernel::IoCallDriver(*device, irp);
}

void Session::Cancel(std::uint32_t id) {
  kernel::IrpPtr irp;
  {
    std::lock_guard lock(mutex_);
    auto it = live_.find(id);
    if (it != live_.end()) irp = it->second;
    // A cancel carrying the open's id reaches the create request while the open is still running.
    if (id == create_id_ && create_irp_) irp = create_irp_;
  }
  if (irp) irp->Cancel();
}

// Sends one request without input and blocks until the driver completes it.
NTSTATUS Session::CallAndWait(kernel::DeviceObject& device, kernel::IrpMajor major) {
  auto irp = kernel::Irp::Make(major);
  kernel::IoCallDriver(device, irp);
  irp->WaitForCompletion();
  return irp->status();
}

void Session::CloseHandle() {
  kernel::IrpPtr opening;
  {
    std::lock_guard lock(mutex_);
    // Set before the create request is read, so an open that has not made its request yet cancels
    // it itself.
    closing_ = true;
    opening = create_irp_;
  }
  if (opening) opening->Cancel();
  // After the join the opener has settled state_, so the check below sees the final state.
  if (opener_.joinable()) opener_.join();
  kernel::DevicePtr device;
  {
    std::lock_guard lock(mutex_);
    // A handle that never opened has nothing to clean up or close.
    if (state_ != State::kOpen) return;
    state_ = State::kClosed;
    device = device_;
  }
  CallAndWait(*device, kernel::IrpMajor::kCleanup);
  CallAndWait(*device, kernel::IrpMajor::kClose);
  driver_.objects.CloseHandle(device);
  std::lock_guard lock(mutex_);
  device_.reset();
}

void Session::SendCompletion(std::uint32_t id, NTSTATUS status, std::size_t information,
                             const std::vector<std::uint8_t>& output) {
  Frame frame{FrameKind::kComplete, id, {}};
  lv::devio::PutU32(frame.body, static_cast<std::uint32_t>(status));
  lv::devio::PutU32(frame.body, static_cast<std::uint32_t>(information));
  // At most information bytes of the output are sent: for information 10 and an output of 6 bytes,
  // 6 bytes follow while the information field still says 10.
  std::size_t count = std::min(information, output.size());
  frame.body.insert(frame.body.end(), output.begin(), output.begin() + static_cast<std::ptrdiff_t>(count));
  auto bytes = lv::devio::EncodeFrame(frame);
  std::lock_guard lock(send_mutex_);
  // After ReadLoop has shut the socket, completions are dropped.
  if (send_closed_) return;
  lv::devio::WriteAll(fd_, bytes.data(), bytes.size());
}

}  // namespace lvdrv::daemon
