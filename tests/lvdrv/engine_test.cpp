// The serial request engine against devsim's modelled serial port: the
// bulk round trip, purge and close while data moves, the wait-mask events,
// abort on error, the 80-byte read counter and a failed port init on
// reconnect. The device's clock runs as fast as the test's scaled waits,
// so its line pacing and answer times match the driver's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvdrv/main/main.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/serial/serial_state.h"
#include "platform/time/time_constants.h"
#include "tests/lvdrv/modelled_port_fixture.h"
#include "tests/lvdrv/port_io.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelServer;
using devsim::channels::CommandRecord;
using devsim::channels::DataMode;
using devsim::channels::SerialOptions;
using lvdrv::kernel::Irp;
using lvdrv::kernel::IrpMajor;
using lvdrv::kernel::IrpPtr;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace lvdrv::serial;

// ---- the wire, both implementations --------------------------------------------

TEST_F(ModelledPortTest, OneMebibyteComesBackUnchangedFromAModelledLoopbackPort) {
  SerialOptions loopback;
  loopback.paced = false;
  OPEN_MODELLED(1, loopback);
  const Bytes data = Pattern(1 << 20);
  const Bytes received = EchoRoundTrip(handle_, data);
  ASSERT_EQ(data.size(), received.size());
  EXPECT_TRUE(data == received);
  // The modelled port understood every command of the session.
  for (const CommandRecord& record : Device().Records()) {
    EXPECT_EQ(std::string::npos, record.meaning.find("no answer")) << record.meaning;
  }
}

// ---- purge and close while data moves -------------------------------------------

TEST_F(ModelledPortTest, PurgeReturnsWhileTheDeviceKeepsSending) {
  struct Case {
    bool clean_support;
    Bytes first_command;  // how the server's receive buffer is flushed
  };
  const Case cases[] = {{false, {20, 1, 0}}, {true, {53, 5, 0, 0xE8, 0x03, 0, 0}}};
  int n = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clean_support ? "with 53/54" : "without 53/54");
    Reset();
    SerialOptions options = Peer(false);
    options.supports_clean_buffer = c.clean_support;
    OPEN_MODELLED(n++, options);
    // The report after 44 tells the driver whether 53 and 54 are there.
    auto deadline = Clock::now() + kHangGuard;
    while (c.clean_support && !SupportsClean() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
    ASSERT_EQ(c.clean_support, SupportsClean());
    std::atomic<bool> stop{false};
    std::thread sender([&] {
      while (!stop) {
        Device().PushPeerData(Bytes(512, 0x5A));
        std::this_thread::sleep_for(milliseconds(1));
      }
    });
    std::size_t from = RecordCount();
    auto purge = StartIoctl(IOCTL_SERIAL_PURGE, U32(SERIAL_PURGE_RXABORT | SERIAL_PURGE_RXCLEAR));
    bool returned = purge->WaitForCompletion(kHangGuard);
    stop = true;
    sender.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(STATUS_SUCCESS, purge->status());
    auto frames = FramesFrom(from);
    std::erase_if(frames, [](const Bytes& f) { return f[0] == 19; });  // keep-alives
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(c.first_command, frames.front());
    if (c.clean_support) {
      EXPECT_EQ((Bytes{54, 0}), frames.back());
    }
  }
}

TEST_F(ModelledPortTest, CloseDeliversEveryByteOfWritesReportedComplete) {
  OPEN_MODELLED(4, Peer(true));
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_BAUD_RATE, U32(115200)).status);
  const Bytes data = Pattern(12000);
  for (std::size_t at = 0; at < data.size(); at += 4000) {
    auto w = lv::devio::RawWrite(handle_, Bytes(data.begin() + at, data.begin() + at + 4000));
    ASSERT_EQ(STATUS_SUCCESS, w.status);
    ASSERT_EQ(4000u, w.information);
  }
  EXPECT_EQ(TRUE, CloseHandle(handle_));
  handle_ = INVALID_HANDLE_VALUE;
  // Everything reported written reaches the line: the close is graceful, so
  // bytes still in the connection when it ends arrive after it (the model
  // reads them on its own thread, so give it a moment).
  Device().WaitForPeerData(data.size(), std::chrono::milliseconds(5000));
  Bytes line = Device().TakePeerData();
  EXPECT_EQ(data.size(), line.size());
  EXPECT_TRUE(data == line);
  for (const Bytes& frame : FramesFrom(0)) EXPECT_NE((Bytes{20, 1, 2}), frame) << "the server's output was flushed";
}

// ---- writes ---------------------------------------------------------------------

TEST_F(ModelledPortTest, A5000ByteHighPerformanceWriteCompletesOnceAllOfItIsInTheRing) {
  OPEN_MODELLED(5, Peer(true));  // 1200 baud: the line needs far longer than the ring
  const Bytes data = Pattern(5000);
  auto write = StartWrite(data);
  ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_SUCCESS, write->status());
  EXPECT_EQ(5000u, write->information());
  Bytes line = Device().TakePeerData();
  EXPECT_LT(line.size(), data.size()) << "the write waited for the line";
  ASSERT_TRUE(Device().WaitForPeerData(data.size() - line.size(), kHangGuard));
  Bytes rest = Device().TakePeerData();
  line.insert(line.end(), rest.begin(), rest.end());
  EXPECT_TRUE(data == line);
}

// ---- wait-mask events -------------------------------------------------------------

struct EventCase {
  const char* name;
  DWORD mask;
  Bytes from_line;     // bytes the peer sends to the driver
  Bytes written;       // bytes the program writes
  BYTE event_char;
  DWORD expected;      // the events the wait returns (0: completed by SET_WAIT_MASK)
};

class WaitEventTest : public ModelledPortTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(WaitEventTest, TheWaitReturnsTheEventsOfItsMask) {
  const EventCase c = GetParam();
  static int next = 10;
  OPEN_MODELLED(next++, Peer(false));
  if (c.event_char != 0) {
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_CHARS, {0, 0, 0, c.event_char, 0x11, 0x13}).status);
  }
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(c.mask)).status);
  auto wait = StartIoctl(IOCTL_SERIAL_WAIT_ON_MASK, {}, 4);
  ASSERT_FALSE(wait->IsComplete());
  if (!c.from_line.empty()) {
    Device().PushPeerData(c.from_line);
    ASSERT_TRUE(WaitInQueue(static_cast<DWORD>(c.from_line.size())));
  }
  if (!c.written.empty()) {
    auto w = lv::devio::RawWrite(handle_, c.written);
    ASSERT_EQ(STATUS_SUCCESS, w.status);
    ASSERT_TRUE(Device().WaitForPeerData(c.written.size(), kHangGuard));
  }
  // Events are raised where the bytes are stored or the write ends; a wait
  // still pending now got none, and a new mask ends it with 0.
  if (!wait->IsComplete()) {
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(c.mask)).status);
  }
  ASSERT_TRUE(wait->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_SUCCESS, wait->status());
  EXPECT_EQ(U32(c.expected), wait->output);
}

INSTANTIATE_TEST_SUITE_P(
    Events, WaitEventTest,
    ::testing::Values(
        EventCase{"a byte arrives", EV_RXCHAR, {'a', 'b'}, {}, 0, EV_RXCHAR},
        EventCase{"the event character arrives", EV_RXFLAG, {'a', '\n', 'b'}, {}, '\n', EV_RXFLAG},
        EventCase{"no event character", EV_RXFLAG, {'a', 'b'}, {}, '\n', 0},
        EventCase{"both in one receive", EV_RXCHAR | EV_RXFLAG, {'\n'}, {}, '\n', EV_RXCHAR | EV_RXFLAG},
        EventCase{"3840 bytes queued", EV_RX80FULL, Bytes(3840, 0x33), {}, 0, EV_RX80FULL},
        EventCase{"3000 bytes queued", EV_RX80FULL, Bytes(3000, 0x33), {}, 0, 0},
        EventCase{"a write ends", EV_TXEMPTY, {}, Bytes(10, 0x44), 0, EV_TXEMPTY},
        EventCase{"a write ends, not asked for", EV_RXCHAR, {}, Bytes(10, 0x44), 0, 0},
        EventCase{"data, only transmit asked for", EV_TXEMPTY, {'x'}, {}, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ModelledPortTest, TheMaskKeepsOnlyTheEventsItAsksFor) {
  OPEN_MODELLED(30, Peer(false));
  // An event of the mask before any wait is kept and ends the next wait at once.
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(EV_RXCHAR | EV_CTS)).status);
  Device().PushPeerData({'a'});
  ASSERT_TRUE(WaitInQueue(1));
  auto first = Ioctl(IOCTL_SERIAL_WAIT_ON_MASK, {}, 4);
  EXPECT_EQ(STATUS_SUCCESS, first.status);
  EXPECT_EQ(U32(EV_RXCHAR), first.output);

  // A new mask drops pending events it does not ask for.
  Device().PushPeerData({'b'});
  ASSERT_TRUE(WaitInQueue(2));
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(EV_CTS)).status);
  auto wait = StartIoctl(IOCTL_SERIAL_WAIT_ON_MASK, {}, 4);
  EXPECT_FALSE(wait->IsComplete());
  // A second wait while one is pending is refused.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_WAIT_ON_MASK, {}, 4).status);
  // Events outside the mask are not remembered for a later mask.
  Device().PushPeerData({'c'});
  ASSERT_TRUE(WaitInQueue(3));
  EXPECT_FALSE(wait->IsComplete());
  devsim::channels::ModemLines lines;
  lines.cts = false;
  ASSERT_TRUE(Device().SetModemLines(lines));
  ASSERT_TRUE(wait->WaitForCompletion(kHangGuard));
  EXPECT_EQ(U32(EV_CTS), wait->output);

  // A new mask ends a pending wait with no events.
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(EV_RXCHAR | EV_CTS)).status);
  auto ended = StartIoctl(IOCTL_SERIAL_WAIT_ON_MASK, {}, 4);
  EXPECT_FALSE(ended->IsComplete());
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(EV_RXCHAR)).status);
  ASSERT_TRUE(ended->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_SUCCESS, ended->status());
  EXPECT_EQ(U32(0), ended->output);
  EXPECT_EQ(U32(EV_RXCHAR), Ioctl(IOCTL_SERIAL_GET_WAIT_MASK, {}, 4).output);
}

// ---- abort on error ----------------------------------------------------------------

Bytes Handflow(DWORD control, DWORD flow) {
  Bytes b = U32(control);
  auto f = U32(flow);
  b.insert(b.end(), f.begin(), f.end());
  b.resize(16, 0);
  return b;
}

TEST_F(ModelledPortTest, ALineErrorUnderTheAbortFlagEndsReadsAndWritesUntilTheStatusIsRead) {
  struct Case {
    DWORD control;
    NTSTATUS pending_end;  // how the pending read and write end
  };
  const Case cases[] = {{SERIAL_DTR_CONTROL | SERIAL_ERROR_ABORT, STATUS_CANCELLED},
                        {SERIAL_DTR_CONTROL, STATUS_PENDING}};
  int n = 31;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Reset();
    SerialOptions options = Peer(true);
    OPEN_MODELLED(n++, options, 1);  // classical: the write waits for the slow line
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_BAUD_RATE, U32(300)).status);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_HANDFLOW, Handflow(c.control, SERIAL_RTS_CONTROL)).status);
    auto read = StartRead(10);
    // 6000 bytes take the 300-baud line 200 s of model time (4 s at the
    // tests' scale): the write is still pending however slowly this runs.
    auto write = StartWrite(Bytes(6000, 0x61));
    ASSERT_TRUE(Device().WaitForPeerData(1, kHangGuard));
    ASSERT_TRUE(Device().InjectLineErrors(devsim::channels::kReportParity));
    if (c.pending_end == STATUS_CANCELLED) {
      ASSERT_TRUE(read->WaitForCompletion(kHangGuard));
      ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
      EXPECT_EQ(STATUS_CANCELLED, read->status());
      EXPECT_EQ(STATUS_CANCELLED, write->status());
      // Until the errors are read, requests end at once.
      EXPECT_EQ(STATUS_CANCELLED, lv::devio::RawRead(handle_, 1).status);
      EXPECT_EQ(STATUS_CANCELLED, lv::devio::RawWrite(handle_, {1}).status);
      EXPECT_EQ(STATUS_CANCELLED, Ioctl(IOCTL_SERIAL_GET_BAUD_RATE, {}, 4).status);
    } else {
      // Wait until the driver holds the error, then see the requests go on.
      auto deadline = Clock::now() + kHangGuard;
      while (Ioctl(IOCTL_SERIAL_GET_STATS, {}, 24).output.at(20) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(2));
      }
      EXPECT_FALSE(read->IsComplete());
      EXPECT_FALSE(write->IsComplete());
    }
    auto status = Ioctl(IOCTL_SERIAL_GET_COMMSTATUS, {}, 20);
    ASSERT_EQ(STATUS_SUCCESS, status.status);
    EXPECT_EQ(U32(SERIAL_ERROR_PARITY), Bytes(status.output.begin(), status.output.begin() + 4));
    // The errors are read: requests run again.
    EXPECT_EQ(U32(300), Ioctl(IOCTL_SERIAL_GET_BAUD_RATE, {}, 4).output);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_PURGE, U32(SERIAL_PURGE_TXABORT | SERIAL_PURGE_RXABORT)).status);
    ASSERT_TRUE(read->WaitForCompletion(kHangGuard));
    ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
  }
}

// ---- the 80-byte read counter ---------------------------------------------------------

TEST_F(ModelledPortTest, ReadsOfEightyBytesAddUpAndFrom1024OnGoToTheReadThread) {
  struct Step {
    DWORD length;
    bool fast;  // served on the fast path (STATUS_SUCCESS at once)
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  auto eighties = [](int count, bool fast) { return std::vector<Step>(static_cast<std::size_t>(count), {80, fast}); };
  auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"thirteen reads of 80 reach 1040", join(eighties(13, true), eighties(2, false))},
      {"a read of 10 starts the sum again", join(join(eighties(12, true), {{10, true}}), eighties(12, true))},
      {"a read of 81 starts it again too", join(join(eighties(12, true), {{81, true}}), join(eighties(13, true), {{5, false}}))},
  };
  int n = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    OPEN_MODELLED(n++, Peer(false));
    DWORD total = 0;
    for (const Step& s : c.steps) total += s.length;
    ASSERT_LE(total, 3840u);
    Device().PushPeerData(Pattern(total));
    ASSERT_TRUE(WaitInQueue(total));
    Bytes got;
    for (const Step& s : c.steps) {
      auto irp = Irp::Make(IrpMajor::kRead);
      irp->output_length = s.length;
      NTSTATUS at_once = lvdrv::MainRead(PortDevice(), irp);
      EXPECT_EQ(s.fast ? STATUS_SUCCESS : STATUS_PENDING, at_once) << "read " << got.size();
      ASSERT_TRUE(irp->WaitForCompletion(kHangGuard));
      EXPECT_EQ(STATUS_SUCCESS, irp->status());
      ASSERT_EQ(s.length, irp->information());
      got.insert(got.end(), irp->output.begin(), irp->output.begin() + irp->information());
    }
    EXPECT_TRUE(Pattern(total) == got);
  }
}

// ---- a failed port init on reconnect ----------------------------------------------------

TEST_F(ModelledPortTest, AFailedPortInitOnReconnectKeepsTheModemStatus) {
  SerialOptions options = Peer(false);
  options.report_after_init = false;
  OPEN_MODELLED(50, options);
  EXPECT_EQ(U32(0xB0), Ioctl(IOCTL_SERIAL_GET_MODEMSTATUS, {}, 4).output);  // DCD, DSR, CTS from 44
  devsim::channels::ModemLines lines;
  lines.dsr = false;
  ASSERT_TRUE(Device().SetModemLines(lines));
  auto deadline = Clock::now() + kHangGuard;
  while (Ioctl(IOCTL_SERIAL_GET_MODEMSTATUS, {}, 4).output != U32(0x90) && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  ASSERT_EQ(U32(0x90), Ioctl(IOCTL_SERIAL_GET_MODEMSTATUS, {}, 4).output);

  Device().AddFault({std::uint8_t{44}, devsim::channels::FaultAction::kOmit, milliseconds(0), 1, 1});
  std::size_t from = RecordCount();
  server_->Drop(devsim::channels::kFirstCommandPort, true);
  server_->Drop(devsim::channels::kFirstDataPort, true);
  // The reconnect goes on past the unanswered 44 and ends with command 20.
  ASSERT_TRUE(Device().WaitForRecord(
      [](const CommandRecord& r) { return r.frame == Bytes{20, 1, 2}; }, kHangGuard));
  auto frames = FramesFrom(from);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(44, frames.front()[0]);
  EXPECT_EQ(U32(0x90), Ioctl(IOCTL_SERIAL_GET_MODEMSTATUS, {}, 4).output);
}

}  // namespace
}  // namespace lvdrvtest
