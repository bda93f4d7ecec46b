// The data path across a lost link, as a Win32 program sees it against
// devsim's modelled port: what the program writes while the device server
// is away arrives once, in order and only after the server answered the
// reconnect's flush; the writer waits while the port is full; a purge
// drops what the port held; the event log says when the link went and
// came back; and the output-queue answers of 47 belong to the command
// connection they were asked on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "lvdrv/main/event_codes.h"
#include "platform/time/time_constants.h"
#include "platform/win32/devio.h"
#include "tests/lvdrv/modelled_port_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelEvent;
using devsim::channels::ChannelEventKind;
using devsim::channels::FaultAction;
using devsim::channels::FaultRule;
using devsim::channels::kFirstCommandPort;
using devsim::channels::kFirstDataPort;
using std::chrono::milliseconds;
using namespace lvdrv::serial;

constexpr int kGroup = 55;

// Where a write request stands for the program.
struct WriteState {
  bool done = false;
  BOOL result = FALSE;
  DWORD written = 0;
};

class LinkOutageTest : public ModelledPortTest {
 protected:
  // Port 1 of a modelled device at 127.s.55.n as COM5, opened by a program
  // for overlapped requests; its line runs at 9600 baud.
  bool OpenForProgram(int n, SerialOptions serial, BYTE mode = 0, DWORD recovery = 1) {
    if (!Open(n, serial, mode, recovery, kGroup)) return false;
    CloseHandle(handle_);
    handle_ = CreateFileA("\\\\.\\COM5", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                          nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    DWORD baud = 9600, returned = 0;
    OVERLAPPED set;
    DeviceIoControl(handle_, IOCTL_SERIAL_SET_BAUD_RATE, &baud, 4, nullptr, 0, &returned, &set);
    return GetOverlappedResult(handle_, &set, &returned, TRUE) == TRUE;
  }

  // The device goes away as devsim's offline window takes it: both
  // sessions reset (or only those of `dropped`) and connects refused.
  // Returns once the driver logged the loss.
  void TakeDeviceAway(const std::vector<std::uint16_t>& dropped = {kFirstCommandPort, kFirstDataPort}) {
    ASSERT_TRUE(server_->Refuse(kFirstCommandPort, true));
    ASSERT_TRUE(server_->Refuse(kFirstDataPort, true));
    server_->Drop(dropped, true);
    ASSERT_TRUE(WaitForLog(lvdrv::kEventLinkLost, 1)) << "the lost link is not in the event log";
  }

  void BringDeviceBack() {
    ASSERT_TRUE(server_->Refuse(kFirstCommandPort, false));
    ASSERT_TRUE(server_->Refuse(kFirstDataPort, false));
  }

  bool WaitForLog(std::uint32_t code, std::size_t count) {
    auto deadline = Clock::now() + kHangGuard;
    while (LogCount(code, "COM5") < count) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
  }

  // Where an overlapped request stands, waiting up to `limit` for its end.
  WriteState Poll(OVERLAPPED& overlapped, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      WriteState state;
      state.result = GetOverlappedResult(handle_, &overlapped, &state.written, FALSE);
      state.done = state.result == TRUE || GetLastError() != static_cast<DWORD>(ERROR_IO_INCOMPLETE);
      if (state.done || Clock::now() >= deadline) return state;
      std::this_thread::sleep_for(milliseconds(2));
    }
  }

  bool WriteAndWait(const Bytes& data) {
    OVERLAPPED overlapped;
    WriteFile(handle_, data.data(), static_cast<DWORD>(data.size()), nullptr, &overlapped);
    WriteState state = Poll(overlapped, kHangGuard);
    return state.result == TRUE && state.written == data.size();
  }

  // What left on the line since the last call, once `count` bytes did.
  Bytes TakeLine(std::size_t count) {
    Device().WaitForPeerData(count, kHangGuard);
    return Device().TakePeerData();
  }

  // The position in the channel log of the last session `port` accepted.
  static std::size_t LastAccept(const std::vector<ChannelEvent>& events, std::uint16_t port) {
    std::size_t at = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].port == port && events[i].kind == ChannelEventKind::kAccepted) at = i;
    }
    return at;
  }

  // The latest session: where the device sent its answer to the flush
  // [20][2], and where the first data byte of the driver came in.
  struct SessionOrder {
    std::optional<std::size_t> flush_answered;
    std::optional<std::size_t> first_data;
  };
  SessionOrder LatestSessionOrder() {
    const auto events = server_->Events();
    SessionOrder order;
    const Bytes ack{20, 'O', 'K'};
    for (std::size_t i = LastAccept(events, kFirstCommandPort); i < events.size() && !order.flush_answered; ++i) {
      const ChannelEvent& e = events[i];
      if (e.port == kFirstCommandPort && e.kind == ChannelEventKind::kSent &&
          std::search(e.bytes.begin(), e.bytes.end(), ack.begin(), ack.end()) != e.bytes.end()) {
        order.flush_answered = i;
      }
    }
    for (std::size_t i = LastAccept(events, kFirstDataPort); i < events.size() && !order.first_data; ++i) {
      if (events[i].port == kFirstDataPort && events[i].kind == ChannelEventKind::kData) order.first_data = i;
    }
    return order;
  }
};

#define OPEN_MODELLED_FOR_PROGRAM(...) LVDRV_OPENED_OR_SKIP(OpenForProgram(__VA_ARGS__), skipped_)

struct OutageCase {
  const char* name;
  BYTE mode;
};

class ProgramWritesAcrossAnOutage : public LinkOutageTest, public ::testing::WithParamInterface<OutageCase> {};

// A program writes before, during and after an outage of several failed
// reconnect attempts: every byte leaves on the line once and in order, none
// of those written while the device was away reaches the data connection
// before the device answered the reconnect's flush, and a write that does
// not fit while the link is down waits instead of failing.
TEST_P(ProgramWritesAcrossAnOutage, EveryByteArrivesOnceInOrderAfterTheReconnectsFlush) {
  OPEN_MODELLED_FOR_PROGRAM(1 + GetParam().mode, Peer(true), GetParam().mode);
  const Bytes stream = Pattern(500 + 3 * 3000);
  auto piece = [&](std::size_t from, std::size_t size) {
    return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(from),
                 stream.begin() + static_cast<std::ptrdiff_t>(from + size));
  };
  ASSERT_TRUE(WriteAndWait(piece(0, 500)));
  Bytes line = TakeLine(500);

  TakeDeviceAway();
  const Bytes during[3] = {piece(500, 3000), piece(3500, 3000), piece(6500, 3000)};
  OVERLAPPED writes[3];
  for (int i = 0; i < 3; ++i) {
    WriteFile(handle_, during[i].data(), static_cast<DWORD>(during[i].size()), nullptr, &writes[i]);
  }
  if (GetParam().mode == 0) {
    // High performance: a write that fits in the port is done at once.
    WriteState first = Poll(writes[0], kHangGuard);
    EXPECT_EQ(TRUE, first.result);
    EXPECT_EQ(3000u, first.written) << "a write made while the device was away was not kept";
  }
  // Several reconnect attempts fail meanwhile; the last write waits.
  std::this_thread::sleep_for(lv::timing::Scaled(lv::timing::kDrvReconnectPause) * 5);
  EXPECT_FALSE(Poll(writes[2], milliseconds(0)).done) << "a write that does not fit did not wait for the link";
  EXPECT_EQ(0u, Device().TakePeerData().size());

  BringDeviceBack();
  for (int i = GetParam().mode == 0 ? 1 : 0; i < 3; ++i) {
    WriteState state = Poll(writes[i], kHangGuard);
    EXPECT_EQ(TRUE, state.result) << "write " << i;
    EXPECT_EQ(3000u, state.written) << "write " << i;
  }
  Bytes rest = TakeLine(9000);
  line.insert(line.end(), rest.begin(), rest.end());
  std::this_thread::sleep_for(milliseconds(100));  // anything more would show by now
  rest = Device().TakePeerData();
  line.insert(line.end(), rest.begin(), rest.end());
  EXPECT_EQ(stream.size(), line.size());
  EXPECT_TRUE(stream == line) << "the bytes on the line differ from those written";

  SessionOrder order = LatestSessionOrder();
  ASSERT_TRUE(order.flush_answered) << "the reconnect sent no flush, or the device never answered it";
  ASSERT_TRUE(order.first_data);
  EXPECT_LT(*order.flush_answered, *order.first_data) << "data went out before the flush was answered";
  EXPECT_TRUE(WaitForLog(lvdrv::kEventLinkBack, 1));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventLinkLost, "COM5"));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventLinkBack, "COM5"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramWritesAcrossAnOutage,
                         ::testing::Values(OutageCase{"HighPerformance", 0}, OutageCase{"Classical", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The connections are back but the device has not answered the
// reconnect's flush yet: a write made then waits for that answer too,
// behind what the port held from the outage.
TEST_F(LinkOutageTest, AWriteWhileTheFlushIsUnansweredWaitsForTheAnswer) {
  OPEN_MODELLED_FOR_PROGRAM(7, Peer(true));
  const Bytes stream = Pattern(1000);
  const Bytes first(stream.begin(), stream.begin() + 500), second(stream.begin() + 500, stream.end());
  TakeDeviceAway();
  ASSERT_TRUE(WriteAndWait(first));
  const auto delay = std::chrono::duration_cast<milliseconds>(lv::timing::Scaled(lv::timing::kDrvCommandReplyWait) / 2);
  Device().AddFault(FaultRule{std::uint8_t{20}, FaultAction::kDelay, delay, 1, 1});
  const std::size_t from = RecordCount();
  BringDeviceBack();
  ASSERT_TRUE(Device().WaitForRecord(
      [](const devsim::channels::CommandRecord& r) { return r.frame == Bytes{20, 1, 2}; }, kHangGuard));
  ASSERT_GT(RecordCount(), from);
  ASSERT_TRUE(WriteAndWait(second));
  EXPECT_EQ(stream, TakeLine(stream.size()));
  SessionOrder order = LatestSessionOrder();
  ASSERT_TRUE(order.flush_answered);
  ASSERT_TRUE(order.first_data);
  EXPECT_LT(*order.flush_answered, *order.first_data) << "data went out before the flush was answered";
}

// A purge of the transmit side while the device is away drops what the
// port held for it: after the reconnect only what came later goes out.
TEST_F(LinkOutageTest, APurgeWhileTheDeviceIsAwayDropsWhatThePortHeld) {
  OPEN_MODELLED_FOR_PROGRAM(3, Peer(false));
  TakeDeviceAway();
  ASSERT_TRUE(WriteAndWait(Bytes(3000, 'x')));
  DWORD mask = SERIAL_PURGE_TXABORT | SERIAL_PURGE_TXCLEAR, returned = 0;
  OVERLAPPED purge;
  DeviceIoControl(handle_, IOCTL_SERIAL_PURGE, &mask, 4, nullptr, 0, &returned, &purge);
  EXPECT_EQ(TRUE, Poll(purge, kHangGuard).result);
  BringDeviceBack();
  ASSERT_TRUE(WaitForLog(lvdrv::kEventLinkBack, 1));
  const Bytes after{'a', 'f', 't', 'e', 'r'};
  ASSERT_TRUE(WriteAndWait(after));
  EXPECT_EQ(after, TakeLine(after.size()));
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(0u, Device().TakePeerData().size());
}

// Without session recovery the port stays dead: the loss is logged and a
// write made after that ends at once with nothing written, also while the
// connection the device did not drop (or whose drop the driver has not
// seen yet) is still up.
struct LossCase {
  const char* name;
  int n;  // the device's address
  std::vector<std::uint16_t> dropped;
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class LossWithoutRecovery : public LinkOutageTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossWithoutRecovery, TheLossIsLoggedAndAWriteEndsAtOnce) {
  OPEN_MODELLED_FOR_PROGRAM(GetParam().n, Peer(false), 0, 0);
  TakeDeviceAway(GetParam().dropped);
  OVERLAPPED write;
  const Bytes data(10, 'w');
  WriteFile(handle_, data.data(), static_cast<DWORD>(data.size()), nullptr, &write);
  WriteState state = Poll(write, kHangGuard);
  EXPECT_TRUE(state.done);
  EXPECT_EQ(0u, state.written);
  BringDeviceBack();
  std::this_thread::sleep_for(lv::timing::Scaled(lv::timing::kDrvReconnectPause) * 5);
  EXPECT_EQ(0u, LogCount(lvdrv::kEventLinkBack, "COM5"));
  EXPECT_EQ(1u, LogCount(lvdrv::kEventLinkLost, "COM5"));
  EXPECT_EQ(0u, Device().TakePeerData().size()) << "a write after the logged loss went out";
}

INSTANTIATE_TEST_SUITE_P(Dropped, LossWithoutRecovery,
                         ::testing::Values(LossCase{"BothConnections", 4, {kFirstCommandPort, kFirstDataPort}},
                                           LossCase{"TheCommandConnection", 8, {kFirstCommandPort}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the output-queue answers of 47 across connections ---------------------------

DWORD WaitDrained(HANDLE port, DWORD limit) {
  DWORD drained = 7, returned = 0;
  OVERLAPPED wait;
  DeviceIoControl(port, IOCTL_LVDRV_WAIT_DRAINED, &limit, 4, &drained, 4, &returned, &wait);
  if (GetOverlappedResult(port, &wait, &returned, TRUE) != TRUE || returned != 4) return 7;
  return drained;
}

// The device withholds the answer to a drain wait's 47 and resets both
// connections; the driver is back within milliseconds. The wait asks again
// on the new connection, and no later wait pays for the lost answer.
TEST_F(LinkOutageTest, DrainWaitsReportDrainedAfterAFastReconnect) {
  OPEN_MODELLED_FOR_PROGRAM(5, Peer(false));
  Device().AddFault(FaultRule{std::uint8_t{47}, FaultAction::kReset, milliseconds(0), 1, 1});
  EXPECT_EQ(1u, WaitDrained(handle_, 3000));
  ASSERT_TRUE(WaitForLog(lvdrv::kEventLinkBack, 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1u, WaitDrained(handle_, 3000)) << "wait " << i << " after the reconnect";
}

// A device that never answers one 47 on a connection that stays up costs
// that one wait only: the next ones get their own answers.
TEST_F(LinkOutageTest, AnUnansweredDrainWaitLeavesNoDebtToTheNext) {
  OPEN_MODELLED_FOR_PROGRAM(6, Peer(false));
  Device().AddFault(FaultRule{std::uint8_t{47}, FaultAction::kOmit, milliseconds(0), 1, 1});
  EXPECT_EQ(0u, WaitDrained(handle_, 100));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1u, WaitDrained(handle_, 2000)) << "wait " << i << " after the silent one";
  EXPECT_EQ(0u, LogCount(lvdrv::kEventLinkLost, "COM5"));
}

}  // namespace
}  // namespace lvdrvtest
