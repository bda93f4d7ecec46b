// The data path against a scripted device: a device that stops reading,
// a write that loses bytes to a reset, the read interval in time, command
// 47 one exchange at a time, the drain wait off the client's thread, and
// the bridge's private requests kept off the daemon's socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "lvdrv/main/main.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "platform/win32/devio.h"
#include "tests/lvdrv/scripted_port_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelEvent;
using devsim::channels::ChannelEventKind;
using lvdrv::kernel::Irp;
using lvdrv::kernel::IrpMajor;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace lvdrv::serial;

// Waits until the port's sent-byte count stays put: the device's socket
// buffers are full and the sender waits for room.
std::size_t WaitForStall(const std::function<std::size_t()>& transmitted) {
  std::size_t sent = 0;
  for (int quiet = 0; quiet < 10;) {
    std::this_thread::sleep_for(milliseconds(10));
    std::size_t now = transmitted();
    quiet = now == sent && now > 0 ? quiet + 1 : 0;
    sent = now;
  }
  return sent;
}

// A device that answers its commands but never reads its data connection
// holds up neither the receive side nor the write's total timeout.
TEST_F(PortSessionTest, ADeviceThatStopsReadingHoldsUpNeitherReceiveNorWriteTimeout) {
  OPEN_PORT(70, 0, 1, 0, true);  // high performance, recovery on, no data read
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_TIMEOUTS, TimeoutBytes(MAXDWORD, 0, 0, 0, 300)).status);
  const std::size_t total = 16u << 20;
  auto write = Irp::Make(IrpMajor::kWrite);
  write->input = Bytes(total, 0x5A);
  const auto start = Clock::now();
  lvdrv::MainWrite(Device(), write);
  ASSERT_TRUE(write->WaitForCompletion(kHangGuard)) << "the write timeout never fired";
  EXPECT_GE(Clock::now() - start, milliseconds(300));
  EXPECT_EQ(STATUS_TIMEOUT, write->status());
  EXPECT_GT(write->information(), 0u);
  EXPECT_LT(write->information(), total);
  // The sender still waits for room; what the device sends comes in.
  const Bytes hello(100, 0x21);
  ASSERT_TRUE(SendData(hello));
  auto deadline = Clock::now() + kHangGuard;
  Bytes got;
  while (got.size() < hello.size() && Clock::now() < deadline) {
    auto r = lv::devio::RawRead(handle_, 100);
    got.insert(got.end(), r.output.begin(), r.output.begin() + r.information);
    if (r.information == 0) std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_EQ(hello, got);
}

// A high-performance write that loses bytes to a reset ends with a
// time-out and the count of its bytes the connection took; nothing of it
// goes on over the connection made after the reset.
TEST_F(PortSessionTest, AWriteThatLosesBytesToAResetEndsWithTimeoutAndItsOwnCount) {
  OPEN_PORT(71, 0, 1, 0, true);  // high performance, recovery on, no data read for now
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  const std::size_t total = 16u << 20;
  auto write = Irp::Make(IrpMajor::kWrite);
  write->input = Bytes(total, 0x77);
  lvdrv::MainWrite(Device(), write);
  const std::size_t sent = WaitForStall([&] { return Transmitted(); });
  ASSERT_LT(sent, total);
  EXPECT_FALSE(write->IsComplete());
  const std::size_t flushes = [&] {
    std::size_t n = 0;
    for (const auto& f : device_->Commands()) n += f == Bytes{20, 1, 2};
    return n;
  }();
  server_->Drop({device_->CommandPort(), device_->DataPort()}, true);
  ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_TIMEOUT, write->status());
  EXPECT_EQ(Transmitted(), write->information());
  EXPECT_LT(write->information(), total);
  // The port reconnects and tells the server to flush; then a new write is
  // the first thing on the new data connection.
  server_->StallData(false);
  ASSERT_TRUE(device_->WaitForCommand(20, flushes + 1, kHangGuard));
  const Bytes after(10, 0xAB);
  auto w = lv::devio::RawWrite(handle_, after);
  ASSERT_EQ(STATUS_SUCCESS, w.status);
  auto data_bytes = [&] {
    Bytes bytes;
    auto events = server_->Events();
    bool new_session = false;
    for (const ChannelEvent& e : events) {
      if (e.port != device_->DataPort()) continue;
      if (e.kind == ChannelEventKind::kAccepted) new_session = true, bytes.clear();
      if (e.kind == ChannelEventKind::kData && new_session) bytes.insert(bytes.end(), e.bytes.begin(), e.bytes.end());
    }
    return bytes;
  };
  auto deadline = Clock::now() + kHangGuard;
  while (data_bytes().size() < after.size() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
  std::this_thread::sleep_for(milliseconds(100));  // anything more would show by now
  EXPECT_EQ(after, data_bytes());
}

// The read interval is the time since the last byte, whatever else wakes
// the read thread (here the replies of SET_DTR from another thread).
TEST_F(PortSessionTest, TheReadIntervalIsMeasuredInTime) {
  OPEN_PORT(72);
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_TIMEOUTS, TimeoutBytes(200, 0, 0)).status);
  auto read = Irp::Make(IrpMajor::kRead);
  read->output_length = 10;
  lvdrv::MainRead(Device(), read);
  std::atomic<bool> stop{false};
  std::thread commands([&] {
    while (!stop) {
      auto set = Irp::Make(IrpMajor::kDeviceControl, IOCTL_SERIAL_SET_DTR);
      lvdrv::MainIoctl(Device(), set);
      set->WaitForCompletion(kHangGuard);
    }
  });
  const auto sent = Clock::now();
  ASSERT_TRUE(SendData({0x41}));
  bool done = read->WaitForCompletion(kHangGuard);
  const auto elapsed = Clock::now() - sent;
  stop = true;
  commands.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(STATUS_TIMEOUT, read->status());
  EXPECT_EQ(1u, read->information());
  EXPECT_GE(elapsed, milliseconds(200)) << "the interval ended after "
                                        << std::chrono::duration_cast<milliseconds>(elapsed).count() << " ms";
}

// Each exchange of command 47 waits for its own answer: the late answer of
// an exchange that gave up is not taken by the next one.
TEST_F(PortSessionTest, EachExchangeOf47WaitsForItsOwnAnswer) {
  OPEN_PORT(73);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  // Answers come 55 ms after their command: the first says "empty", every
  // later one "7 bytes left". A drain wait without a limit asks once and
  // gives up after its (scaled) wait; the next drain wait asks at once and
  // waits about 60 ms for its answer, long enough to see the first
  // exchange's late "empty", which is not its own.
  device_->ScriptAnswers47(milliseconds(55), {0, 7});
  EXPECT_EQ(U32(0), Ioctl(IOCTL_LVDRV_WAIT_DRAINED, U32(0), 4).output);
  EXPECT_EQ(U32(0), Ioctl(IOCTL_LVDRV_WAIT_DRAINED, U32(2000), 4).output)
      << "a drain wait took the answer of an earlier exchange";
}

// The drain wait runs off the client's connection: the client's other
// requests go on meanwhile, and its cancel ends the wait.
TEST_F(PortSessionTest, ADrainWaitLeavesTheClientsOtherRequestsAndItsCancelFree) {
  OPEN_PORT(74);
  device_->out_queue = 3;  // never drains
  CloseHandle(handle_);
  handle_ = CreateFileA("\\\\.\\COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                        nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle_) << GetLastError();
  DWORD limit = 15000, drained = 7, returned = 0;
  OVERLAPPED wait;
  EXPECT_EQ(FALSE, DeviceIoControl(handle_, IOCTL_LVDRV_WAIT_DRAINED, &limit, 4, &drained, 4, &returned, &wait));
  ASSERT_EQ(static_cast<DWORD>(ERROR_IO_PENDING), GetLastError());
  ASSERT_TRUE(device_->WaitForCommand(47, 1, kHangGuard));
  DWORD baud = 0;
  OVERLAPPED query;
  EXPECT_EQ(FALSE, DeviceIoControl(handle_, IOCTL_SERIAL_GET_BAUD_RATE, nullptr, 0, &baud, 4, &returned, &query));
  EXPECT_EQ(TRUE, GetOverlappedResult(handle_, &query, &returned, TRUE));
  EXPECT_EQ(1200u, baud);
  // The drain wait still runs...
  EXPECT_EQ(FALSE, GetOverlappedResult(handle_, &wait, &returned, FALSE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_IO_INCOMPLETE), GetLastError());
  // ...until it is cancelled.
  const auto cancelled = Clock::now();
  EXPECT_EQ(TRUE, CancelIo(handle_));
  EXPECT_EQ(FALSE, GetOverlappedResult(handle_, &wait, &returned, TRUE));
  EXPECT_EQ(static_cast<DWORD>(ERROR_OPERATION_ABORTED), GetLastError());
  EXPECT_LT(Clock::now() - cancelled, milliseconds(limit / 2));
}

// The bridge's private requests carry lvdrvd's own descriptors: programs
// on the daemon's socket do not get them.
TEST_F(PortSessionTest, TheBridgesPrivateRequestsAreRefusedOnTheSocket) {
  OPEN_PORT(75);
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_LVDRV_BRIDGE_ATTACH, {}, 4).status);
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_LVDRV_BRIDGE_READ, {}, 64).status);
}

}  // namespace
}  // namespace lvdrvtest
