// The data path against a scripted device: a device that stops reading,
// a write cut by a reset, the read interval in time, command
// 47 one exchange at a time, the drain wait off the client's thread, and
// the bridge's private requests kept off the daemon's socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "lvdrv/main/event_codes.h"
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

// A high-performance write cut by a reset loses only what the lost
// connection had taken: the writer waits while the device is away, and the
// rest of the write goes on over the new connection, in order and only
// after the reconnect's flush, and the write completes.
TEST_F(PortSessionTest, AWriteCutByAResetGoesOnOverTheNewConnectionAfterTheFlush) {
  OPEN_PORT(71, 0, 1, 0, true);  // high performance, recovery on, no data read for now
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  const std::size_t total = 16u << 20;
  Bytes data(total);
  for (std::size_t i = 0; i < total; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  auto write = Irp::Make(IrpMajor::kWrite);
  write->input = data;
  lvdrv::MainWrite(Device(), write);
  ASSERT_LT(WaitForStall([&] { return Transmitted(); }), total);
  EXPECT_FALSE(write->IsComplete());
  // The device goes away for a while: what the lost connection took is
  // final once the loss is logged and the count stands still.
  ASSERT_TRUE(server_->Refuse(device_->CommandPort(), true));
  ASSERT_TRUE(server_->Refuse(device_->DataPort(), true));
  server_->Drop({device_->CommandPort(), device_->DataPort()}, true);
  auto deadline = Clock::now() + kHangGuard;
  while (LogCount(lvdrv::kEventLinkLost, "COM7") == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  ASSERT_EQ(1u, LogCount(lvdrv::kEventLinkLost, "COM7"));
  const std::size_t taken = WaitForStall([&] { return Transmitted(); });
  EXPECT_FALSE(write->IsComplete()) << "the write did not wait for the link";
  ASSERT_TRUE(server_->Refuse(device_->CommandPort(), false));
  ASSERT_TRUE(server_->Refuse(device_->DataPort(), false));
  server_->StallData(false);
  ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_SUCCESS, write->status());
  EXPECT_EQ(total, write->information());
  // The new data session: from its accept on, the flush frame and the data.
  struct NewSession {
    Bytes bytes;
    std::size_t flush_at = SIZE_MAX, first_data_at = SIZE_MAX;
  };
  auto new_session = [&] {
    NewSession session;
    auto events = server_->Events();
    std::size_t data_from = events.size(), command_from = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind != ChannelEventKind::kAccepted) continue;
      if (events[i].port == device_->DataPort()) data_from = i;
      if (events[i].port == device_->CommandPort()) command_from = i;
    }
    for (std::size_t i = command_from; i < events.size() && session.flush_at == SIZE_MAX; ++i) {
      const ChannelEvent& e = events[i];
      if (e.port == device_->CommandPort() && e.kind == ChannelEventKind::kCommandFrame && e.bytes == Bytes{20, 1, 2}) {
        session.flush_at = i;
      }
    }
    for (std::size_t i = data_from; i < events.size(); ++i) {
      const ChannelEvent& e = events[i];
      if (e.port != device_->DataPort() || e.kind != ChannelEventKind::kData) continue;
      if (session.first_data_at == SIZE_MAX) session.first_data_at = i;
      session.bytes.insert(session.bytes.end(), e.bytes.begin(), e.bytes.end());
    }
    return session;
  };
  deadline = Clock::now() + kHangGuard;
  while (new_session().bytes.size() < total - taken && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  std::this_thread::sleep_for(milliseconds(100));  // anything more would show by now
  NewSession session = new_session();
  EXPECT_EQ(total - taken, session.bytes.size());
  EXPECT_TRUE(Bytes(data.begin() + static_cast<std::ptrdiff_t>(taken), data.end()) == session.bytes)
      << "the new connection did not carry exactly the rest of the write";
  EXPECT_LT(session.flush_at, session.first_data_at) << "data went out before the reconnect's flush";
  EXPECT_EQ(total, Transmitted());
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
  device_->ScriptAnswers47({{0, milliseconds(55)}, {7, milliseconds(55)}});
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
