// The command protocol, the port session and the serial request engine
// against a scripted device server: exact bytes both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "lvdrv/main/event_codes.h"
#include "lvdrv/main/main.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/sio/protocol.h"
#include "platform/time/time_constants.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/port_io.h"
#include "tests/lvdrv/scripted_device.h"
#include "tests/lvdrv/scripted_port_fixture.h"
#include "tests/lvdrv/serial_bytes.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelEventKind;
using devsim::channels::ChannelServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace lvdrv::serial;

// ---- the stream reassembler ----------------------------------------------

std::vector<Bytes> Cut(lvdrv::sio::FrameReassembler& r, const Bytes& chunk) {
  // Keeps only each frame's bytes and drops its known flag, so tests compare plain byte vectors.
  std::vector<Bytes> frames;
  for (auto& f : r.Feed(chunk.data(), chunk.size())) frames.push_back(f.bytes);
  return frames;
}

// Six frames fed in one receive must come out split by their own commands' lengths: {47, 2, 5, 0}
// is a length byte of 2 followed by two bytes, and {53, 4, 1, 0, 2, 0} is a length byte of 4
// followed by four bytes.
TEST(FrameReassemblerTest, FramesRunTogetherComeOutOneByOne) {
  lvdrv::sio::FrameReassembler r;
  // An ack has 'O' (79) where a length would be; report 38 its event byte.
  auto frames = Cut(r, {48, 'O', 'K', 38, 0x21, 0x30, 0x80, 39, 1, 7, 20, 'O', 'K', 47, 2, 5, 0, 53, 4, 1, 0, 2, 0});
  EXPECT_EQ((std::vector<Bytes>{{48, 'O', 'K'}, {38, 0x21, 0x30, 0x80}, {39, 1, 7}, {20, 'O', 'K'},
                                {47, 2, 5, 0}, {53, 4, 1, 0, 2, 0}}),
            frames);
}

// Feeding the stream one byte at a time makes every frame span several Feed calls. The reassembler
// has to hold the partial bytes between calls.
TEST(FrameReassemblerTest, AFrameSplitAcrossReceivesIsKeptUntilWhole) {
  lvdrv::sio::FrameReassembler r;
  const Bytes stream{44, 3, 1, 0, 1, 24, 'O', 'K', 38, 0x20, 0x10, 0x00};
  std::vector<Bytes> frames;
  for (std::uint8_t byte : stream) {
    for (auto& f : Cut(r, {byte})) frames.push_back(f);
  }
  EXPECT_EQ((std::vector<Bytes>{{44, 3, 1, 0, 1}, {24, 'O', 'K'}, {38, 0x20, 0x10, 0x00}}), frames);
  // After the last byte completes the third frame, nothing may stay buffered.
  EXPECT_EQ(0u, r.Pending());
}

// Command 99 has no known length, so the reassembler cannot tell where its frame ends. It marks
// the frame unknown and gives it every remaining byte of that receive.
TEST(FrameReassemblerTest, AnUnknownCommandTakesTheRestOfItsReceive) {
  lvdrv::sio::FrameReassembler r;
  auto frames = r.Feed(Bytes{16, 'O', 'K', 99, 1, 2, 3}.data(), 7);
  ASSERT_EQ(2u, frames.size());
  EXPECT_TRUE(frames[0].known);
  EXPECT_FALSE(frames[1].known);
  EXPECT_EQ((Bytes{99, 1, 2, 3}), frames[1].bytes);
  // The next receive starts clean.
  EXPECT_EQ((std::vector<Bytes>{{18, 'O', 'K'}}), Cut(r, {18, 'O', 'K'}));
}

// The line triple is {stop bits, parity, data bits}, as the I/O control cases below name it. 14400
// is not in the baud table, so BaudIndex returns 0xFF. Parity 5 and 9 data bits give an empty
// LineByte.
TEST(ProtocolEncodingTest, BaudIndexAndLineByte) {
  EXPECT_EQ(11, lvdrv::sio::BaudIndex(230400));
  EXPECT_EQ(2, lvdrv::sio::BaudIndex(1200));
  EXPECT_EQ(18, lvdrv::sio::BaudIndex(50));
  EXPECT_EQ(0xFF, lvdrv::sio::BaudIndex(14400));
  EXPECT_EQ(0x03, *lvdrv::sio::LineByte({0, 0, 8}));
  EXPECT_EQ(0x0A, *lvdrv::sio::LineByte({0, 2, 7}));
  EXPECT_EQ(0x17, *lvdrv::sio::LineByte({2, 1, 8}));
  EXPECT_EQ(0x24, *lvdrv::sio::LineByte({1, 4, 5}));
  EXPECT_FALSE(lvdrv::sio::LineByte({0, 5, 8}));
  EXPECT_FALSE(lvdrv::sio::LineByte({0, 0, 9}));
}

// ---- a port on a scripted device -------------------------------------------

TEST_F(PortSessionTest, TheFirstOpenSendsTheSettingsWithTheHostName) {
  OPEN_PORT(1);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  const std::string& host = globals().host_name;
  // Command 44's length byte counts eight fixed bytes plus the host name; for example, a
  // six-character host name gives 14.
  Bytes init{44, static_cast<std::uint8_t>(8 + host.size()), 2, 3, 1, 1, 0, 0, 0, 0};
  init.insert(init.end(), host.begin(), host.end());
  // The open sends exactly three commands, in this order: the settings (44), then 48, then 24.
  EXPECT_EQ((std::vector<Bytes>{init, {48, 1, 16}, {24, 2, 0x11, 0x13}}), device_->Commands());
  // The line status of 44's reply: DSR and CTS on.
  EXPECT_EQ(U32(0x30), Ioctl(IOCTL_SERIAL_GET_MODEMSTATUS, {}, 4).output);
}

TEST_F(PortSessionTest, ResentTimeOutAddsCommand46) {
  // The fourth argument goes out as command 46's two-byte value, low byte first: 0x1234 becomes
  // 0x34, 0x12.
  OPEN_PORT(2, 1, 1, 0x1234);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  auto frames = device_->Commands();
  ASSERT_EQ(4u, frames.size());
  EXPECT_EQ((Bytes{46, 2, 0x34, 0x12}), frames[1]);
  EXPECT_EQ((Bytes{48, 1, 16}), frames[2]);
}

// 14400 has no baud index, so it is sent as command 23 with the rate as four bytes, low byte
// first: 14400 is 0x3840, giving {0x40, 0x38, 0, 0}.
TEST_F(PortSessionTest, ARateOffTheTableGoesAsCommand23AndFollowsEveryLaterCommand16) {
  OPEN_PORT(3);
  std::size_t from = device_->Commands().size();
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_BAUD_RATE, U32(14400)).status);
  EXPECT_EQ((std::vector<Bytes>{{23, 4, 0x40, 0x38, 0, 0}}), CommandsFrom(from));
  from = device_->Commands().size();
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_LINE_CONTROL, {0, 2, 7}).status);
  // Command 16 carries index 0xFF while the rate is off the table, so every later 16 must be
  // followed by 23 to restore the real rate.
  EXPECT_EQ((std::vector<Bytes>{{16, 2, 0xFF, 0x0A}, {23, 4, 0x40, 0x38, 0, 0}}), CommandsFrom(from));
  from = device_->Commands().size();
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_BAUD_RATE, U32(230400)).status);
  // 230400 has table index 11, so command 16 alone carries it and no 23 follows.
  EXPECT_EQ((std::vector<Bytes>{{16, 2, 11, 0x0A}}), CommandsFrom(from));
  EXPECT_EQ(U32(230400), Ioctl(IOCTL_SERIAL_GET_BAUD_RATE, {}, 4).output);
}

TEST_F(PortSessionTest, AFailedCommand23LeavesTheRateAndRefusesIt) {
  OPEN_PORT(4);
  // With the device not answering, command 23 fails. The request is refused and the rate stays at
  // the 1200 the port opened with.
  device_->answer = false;
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_SET_BAUD_RATE, U32(14400)).status);
  EXPECT_EQ(U32(1200), Ioctl(IOCTL_SERIAL_GET_BAUD_RATE, {}, 4).output);
}

TEST_F(PortSessionTest, Report38SetsModemStatusErrorsHoldReasonsAndCleanSupport) {
  OPEN_PORT(5);
  // The wait mask is set before the report arrives, so the events it records can be checked below
  // by a later wait.
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_WAIT_MASK, U32(EV_CTS | EV_ERR)).status);
  ASSERT_TRUE(SendCommand({38, 0x21, 0x31, 0x80}));
  auto clean_support = [&] {
    // The flag is read under cancel_lock because report 38 is handled on another thread. The loop
    // below polls until that thread has applied it.
    std::lock_guard lock(Port(7)->cancel_lock);
    return Port(7)->serial.command.supports_clean;
  };
  auto deadline = Clock::now() + milliseconds(2000);
  while (!clean_support() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_TRUE(clean_support());
  EXPECT_EQ(U32(0x30), Ioctl(IOCTL_SERIAL_GET_MODEMSTATUS, {}, 4).output);
  auto status = Ioctl(IOCTL_SERIAL_GET_COMMSTATUS, {}, 20);
  ASSERT_EQ(20u, status.output.size());
  // The first four bytes of the commstatus record hold the errors; the next four hold the hold
  // reasons.
  EXPECT_EQ(U32(SERIAL_ERROR_PARITY), Bytes(status.output.begin(), status.output.begin() + 4));
  EXPECT_EQ(U32(0), Bytes(status.output.begin() + 4, status.output.begin() + 8));  // hold reasons
  // Reading the errors clears them.
  auto again = Ioctl(IOCTL_SERIAL_GET_COMMSTATUS, {}, 20).output;
  EXPECT_EQ(U32(0), Bytes(again.begin(), again.begin() + 4));
  // The events came before the wait: it completes at once with both.
  auto wait = Ioctl(IOCTL_SERIAL_WAIT_ON_MASK, {}, 4);
  EXPECT_EQ(STATUS_SUCCESS, wait.status);
  EXPECT_EQ(U32(EV_CTS | EV_ERR), wait.output);
  // Hold reasons come from b3's low bits.
  ASSERT_TRUE(SendCommand({38, 0x00, 0x00, 0x09}));
  deadline = Clock::now() + milliseconds(2000);
  Bytes hold;
  // The status is polled because the report is applied asynchronously, up to the 2 s deadline.
  do {
    auto s = Ioctl(IOCTL_SERIAL_GET_COMMSTATUS, {}, 20).output;
    hold.assign(s.begin() + 4, s.begin() + 8);
  } while (hold != U32(0x09) && Clock::now() < deadline);
  EXPECT_EQ(U32(0x09), hold);
  EXPECT_FALSE(clean_support());
}

TEST_F(PortSessionTest, APollIsAnsweredWith40AlsoWhenRunTogetherWithAnAck) {
  OPEN_PORT(6);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  // The poll 39 {1, 7} arrives in the same receive as an ack. The reassembler must still split it
  // out, and the driver answers with 40 and the same two bytes.
  ASSERT_TRUE(SendCommand({39, 1, 7, 20, 'O', 'K'}));
  ASSERT_TRUE(device_->WaitForCommand(40, 1, milliseconds(2000)));
  for (const auto& frame : device_->Commands()) {
    if (frame[0] == 40) {
      EXPECT_EQ((Bytes{40, 1, 7}), frame);
    }
  }
}

TEST_F(PortSessionTest, KeepAliveAfterSilenceAndNoneWhileTrafficFlows) {
  OPEN_PORT(7);
  const auto period = lv::timing::Scaled(lv::timing::kDrvKeepAliveSilence);
  // The first keep-alive (19) is expected within four silence periods of the open.
  ASSERT_TRUE(device_->WaitForCommand(19, 1, period * 4));
  // Waiting half a period puts the data loop below midway between two keep-alive deadlines.
  std::this_thread::sleep_for(period / 2);
  // Data every tenth of the period: no keep-alive for three periods.
  std::size_t before = 0;
  for (const auto& frame : device_->Commands()) before += frame[0] == 19 ? 1 : 0;
  auto end = Clock::now() + period * 3;
  while (Clock::now() < end) {
    SendData({0x55});
    std::this_thread::sleep_for(period / 10);
  }
  std::size_t after = 0;
  for (const auto& frame : device_->Commands()) after += frame[0] == 19 ? 1 : 0;
  // A keep-alive already sent before the data began may still be counted, hence the allowance of
  // one.
  EXPECT_LE(after, before + 1);  // at most one already on its way
  EXPECT_TRUE(device_->WaitForCommand(19, after + 1, period * 4));
}

TEST_F(PortSessionTest, AfterAResetThePortReconnectsAndSendsTheSettingsInOrder) {
  OPEN_PORT(8, 0, 1, 5);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  std::size_t from = device_->Commands().size();
  // Resetting both connections forces the reconnect path. It must resend the open's settings,
  // including 46 because this port has a resent timeout of 5.
  server_->Drop({device_->CommandPort(), device_->DataPort()}, true);
  auto start = Clock::now();
  ASSERT_TRUE(device_->WaitForCommand(20, 1, milliseconds(3000)));
  // The reconnect must finish within three reconnect pauses plus one second of slack.
  EXPECT_LT(Clock::now() - start, lv::timing::Scaled(lv::timing::kDrvReconnectPause) * 3 + milliseconds(1000));
  auto frames = CommandsFrom(from);
  std::vector<std::uint8_t> order;
  for (const auto& frame : frames) order.push_back(frame[0]);
  EXPECT_EQ((std::vector<std::uint8_t>{44, 46, 24, 48, 20}), order);
  // The reconnect ends with command 20 {1, 2}.
  EXPECT_EQ((Bytes{20, 1, 2}), frames.back());
}

TEST_F(PortSessionTest, CloseEndsWithTheDeviceGoneAndRecoveryOn) {
  OPEN_PORT(9);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  device_->Stop();
  // With the server stopped, every reconnect attempt fails. The sleep lets the port settle into
  // its recovery loop before the close.
  server_->Stop();  // both connections reset, nothing listens any more
  std::this_thread::sleep_for(lv::timing::Scaled(lv::timing::kDrvReconnectPause) * 2);
  auto start = Clock::now();
  EXPECT_EQ(TRUE, CloseHandle(handle_));
  handle_ = INVALID_HANDLE_VALUE;
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  // Close must leave the port neither reconnecting nor with a session open, even though the device
  // never came back.
  EXPECT_EQ(0u, Port(7)->flags.load() & (lvdrv::kPortReconnecting | lvdrv::kPortSessionOpen));
}

TEST_F(PortSessionTest, CloseWaitsForThreeEmptyAnswersOf47) {
  OPEN_PORT(10);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  std::size_t from = device_->Commands().size();
  EXPECT_EQ(TRUE, CloseHandle(handle_));
  handle_ = INVALID_HANDLE_VALUE;
  std::vector<Bytes> expected{{20, 1, 0}};
  // Each 47 asks with a 1000 ms limit, sent low byte first as 0xE8, 0x03, 0, 0. The device answers
  // 0, and close stops after three such empty answers.
  for (int i = 0; i < 3; ++i) expected.push_back({47, 4, 0xE8, 0x03, 0, 0});
  EXPECT_EQ(expected, CommandsFrom(from));
}

// The close's wait for the server's output queue. An answer of 47 that
// comes late on a connection that stays up (a busy server, a slow network)
// is asked for again: a queue that still drains goes out whole. A queue
// that stops draining, or answers that stop coming, end the wait after six
// answers or six misses; only then is the queue dropped, and the event log
// says so.
struct CloseDrainCase {
  const char* name;
  // Each answer gives the queue size the device reports for 47 and, optionally, how late the
  // answer comes.
  std::vector<ScriptedDevice::Answer47> answers;  // the last one repeats
  bool dropped;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const CloseDrainCase& c, std::ostream* out) { *out << c.name; }

class CloseDrainTest : public PortSessionTest, public ::testing::WithParamInterface<CloseDrainCase> {};

// Past the exchange's wait for its answer.
const milliseconds kLate47 = std::chrono::duration_cast<milliseconds>(
    lv::timing::Scaled(lv::timing::kDrvCloseQueueWait) * 2 + milliseconds(50));

TEST_P(CloseDrainTest, TheServersQueueIsDroppedOnlyOnceItStopsDraining) {
  const CloseDrainCase c = GetParam();
  // The counter is static, so each instantiated case opens a fresh device address.
  static int next_address = 40;  // one device address per case
  OPEN_PORT(next_address++);
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  device_->ScriptAnswers47(c.answers);
  const std::size_t from = device_->Commands().size();
  EXPECT_EQ(TRUE, CloseHandle(handle_));
  handle_ = INVALID_HANDLE_VALUE;
  const auto frames = CommandsFrom(from);
  // Command 20 {1, 2} is what flushes the server's output queue, so its presence marks a dropped
  // queue.
  const bool flushed = std::find(frames.begin(), frames.end(), Bytes{20, 1, 2}) != frames.end();
  EXPECT_EQ(c.dropped, flushed) << "the server's output queue was " << (flushed ? "" : "not ") << "flushed";
  // A dropped queue must be logged once for COM7, and a drained queue not at all.
  EXPECT_EQ(c.dropped ? 1u : 0u, LogCount(lvdrv::kEventCloseDropped, "COM7"));
}

// OneAnswerLate keeps draining from 300 to 0 despite one late answer, so nothing is dropped.
// TheQueueStopsDraining repeats 300 forever. TheAnswersStopComing repeats an answer delayed by 60
// s, so every exchange misses.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseDrainTest,
    ::testing::Values(
        CloseDrainCase{"OneAnswerLate", {{300}, {200, kLate47}, {100}, {0}}, false},
        CloseDrainCase{"TheQueueStopsDraining", {{300}}, true},
        CloseDrainCase{"TheAnswersStopComing", {{300}, {300, milliseconds(60000)}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reads ------------------------------------------------------------------

struct ReadCase {
  const char* name;
  DWORD interval, multiplier, constant;
  DWORD length;
  // The bytes are sent 50 ms after the read starts, so a read that waits for them takes at least
  // about 40 ms.
  int arriving;  // bytes the device sends after the read started (0: none)
  NTSTATUS status;
  DWORD got;
  // These are bounds on the read's elapsed wall time, kept loose enough for a loaded machine.
  int min_ms, max_ms;
};

class ReadTimeoutTest : public PortSessionTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTimeoutTest, ReadEndsByItsTimeouts) {
  const ReadCase c = GetParam();
  static int next_address = 20;  // one device address per case
  OPEN_PORT(next_address++);
  ASSERT_EQ(STATUS_SUCCESS,
            Ioctl(IOCTL_SERIAL_SET_TIMEOUTS, TimeoutBytes(c.interval, c.multiplier, c.constant)).status);
  // A separate thread sends the data, so the read below is already pending when the bytes arrive.
  std::thread sender([&] {
    if (c.arriving == 0) return;
    std::this_thread::sleep_for(milliseconds(50));
    SendData(Bytes(static_cast<std::size_t>(c.arriving), 0x41));
  });
  auto start = Clock::now();
  auto result = lv::devio::RawRead(handle_, c.length);
  auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  sender.join();
  EXPECT_EQ(c.status, result.status) << c.name;
  EXPECT_EQ(c.got, result.information) << c.name;
  EXPECT_GE(took, c.min_ms) << c.name;
  EXPECT_LE(took, c.max_ms) << c.name;
}

// Case 1: the 500 ms constant expires with 10 of 100 bytes in, so the read times out, taking at
// least 480 ms. Case 5: five bytes arrive at about 50 ms, then a 100 ms gap ends the read with a
// timeout, taking at least 140 ms. Case 3: the total of 1000 ms is not reached because the read
// returns on data.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReadTimeoutTest,
    ::testing::Values(
        ReadCase{"immediate, nothing there", MAXDWORD, 0, 0, 10, 0, STATUS_SUCCESS, 0, 0, 40},
        ReadCase{"total constant, 10 of 100 arrive", 0, 0, 500, 100, 10, STATUS_TIMEOUT, 10, 480, 1500},
        ReadCase{"total filled before the timer", 0, 0, 2000, 10, 10, STATUS_SUCCESS, 10, 40, 1500},
        ReadCase{"return on data", MAXDWORD, MAXDWORD, 1000, 100, 7, STATUS_SUCCESS, 7, 40, 900},
        ReadCase{"return on data, none comes", MAXDWORD, 0, 300, 100, 0, STATUS_TIMEOUT, 0, 280, 1200},
        ReadCase{"interval after the first byte", 100, 0, 0, 100, 5, STATUS_TIMEOUT, 5, 140, 1500}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- cancel -------------------------------------------------------------------

TEST_F(PortSessionTest, CancelOfPendingRequestsCompletesEachOnceWithCancelled) {
  OPEN_PORT(11, 1);  // classical: a write stays pending while 47 says 5
  // A classical write completes only once 47 reports an empty queue. Keeping the reported queue at
  // 5 holds the write pending.
  device_->out_queue = 5;
  using lvdrv::kernel::Irp;
  using lvdrv::kernel::IrpMajor;
  auto count_completions = [](const lvdrv::kernel::IrpPtr& irp, std::atomic<int>& n) {
    // Each completion routine increments its counter, so the end of the test can check that every
    // request completed exactly once.
    irp->SetCompletionRoutine([&n](Irp&) { ++n; });
  };
  std::atomic<int> read_n{0}, write_n{0}, wait_n{0}, purge_n{0};
  auto read = Irp::Make(IrpMajor::kRead);
  read->output_length = 10;
  count_completions(read, read_n);
  EXPECT_EQ(STATUS_PENDING, lvdrv::MainRead(Device(), read));

  auto write = Irp::Make(IrpMajor::kWrite);
  write->input = Bytes(10, 0x31);
  count_completions(write, write_n);
  lvdrv::MainWrite(Device(), write);

  auto set_mask = Irp::Make(IrpMajor::kDeviceControl, IOCTL_SERIAL_SET_WAIT_MASK);
  set_mask->input = U32(EV_RXFLAG);
  lvdrv::MainIoctl(Device(), set_mask);
  auto wait = Irp::Make(IrpMajor::kDeviceControl, IOCTL_SERIAL_WAIT_ON_MASK);
  wait->output_length = 4;
  count_completions(wait, wait_n);
  EXPECT_EQ(STATUS_PENDING, lvdrv::MainIoctl(Device(), wait));

  // The first purge runs (and blocks the open/close thread a moment); the
  // second waits in the queue.
  device_->answer = false;
  auto first = Irp::Make(IrpMajor::kDeviceControl, IOCTL_SERIAL_PURGE);
  first->input = U32(SERIAL_PURGE_TXCLEAR);
  lvdrv::MainIoctl(Device(), first);
  auto purge = Irp::Make(IrpMajor::kDeviceControl, IOCTL_SERIAL_PURGE);
  purge->input = U32(SERIAL_PURGE_RXCLEAR);
  count_completions(purge, purge_n);
  EXPECT_EQ(STATUS_PENDING, lvdrv::MainIoctl(Device(), purge));

  std::this_thread::sleep_for(milliseconds(30));
  // After 30 ms all four requests must still be pending, so the cancel below is what completes
  // them.
  for (const auto& irp : {read, write, wait, purge}) EXPECT_FALSE(irp->IsComplete());
  for (const auto& irp : {read, write, wait, purge}) irp->Cancel();
  for (const auto& irp : {read, write, wait, purge}) {
    ASSERT_TRUE(irp->WaitForCompletion(milliseconds(2000)));
    EXPECT_EQ(STATUS_CANCELLED, irp->status());
    // A second cancel and a late completion must both leave the first result STATUS_CANCELLED.
    irp->Cancel();
    irp->Complete(STATUS_SUCCESS);  // a late completion changes nothing
    EXPECT_EQ(STATUS_CANCELLED, irp->status());
  }
  // The blocked first purge ends on its own once its unanswered commands time out.
  EXPECT_TRUE(first->WaitForCompletion(milliseconds(5000)));
  device_->answer = true;
  // The pause gives any stray second completion time to happen before the counts are checked.
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(1, read_n.load());
  EXPECT_EQ(1, write_n.load());
  EXPECT_EQ(1, wait_n.load());
  EXPECT_EQ(1, purge_n.load());
}

// ---- I/O controls ---------------------------------------------------------------

struct IoctlCase {
  const char* name;
  DWORD code;
  Bytes input;
  DWORD output;
  NTSTATUS status;
};

TEST_F(PortSessionTest, IoctlChecks) {
  OPEN_PORT(12);
  // The rate limit is not simply the table's top entry: 230401 and 1000000 are refused, while
  // 460800 and 921600 are accepted. 1.5 stop bits are accepted only with 5 data bits, and 2 stop
  // bits are refused with 5.
  const std::vector<IoctlCase> cases = {
      {"baud 0", IOCTL_SERIAL_SET_BAUD_RATE, U32(0), 0, STATUS_INVALID_PARAMETER},
      {"baud short", IOCTL_SERIAL_SET_BAUD_RATE, {1, 2}, 0, STATUS_BUFFER_TOO_SMALL},
      {"baud 230401", IOCTL_SERIAL_SET_BAUD_RATE, U32(230401), 0, STATUS_INVALID_PARAMETER},
      {"baud 460800", IOCTL_SERIAL_SET_BAUD_RATE, U32(460800), 0, STATUS_SUCCESS},
      {"baud 921600", IOCTL_SERIAL_SET_BAUD_RATE, U32(921600), 0, STATUS_SUCCESS},
      {"baud 1000000", IOCTL_SERIAL_SET_BAUD_RATE, U32(1000000), 0, STATUS_INVALID_PARAMETER},
      {"5 data bits, 2 stop", IOCTL_SERIAL_SET_LINE_CONTROL, {2, 0, 5}, 0, STATUS_INVALID_PARAMETER},
      {"5 data bits, 1.5 stop", IOCTL_SERIAL_SET_LINE_CONTROL, {1, 0, 5}, 0, STATUS_SUCCESS},
      {"8 data bits, 1.5 stop", IOCTL_SERIAL_SET_LINE_CONTROL, {1, 0, 8}, 0, STATUS_INVALID_PARAMETER},
      {"parity 5", IOCTL_SERIAL_SET_LINE_CONTROL, {0, 5, 8}, 0, STATUS_INVALID_PARAMETER},
      {"4 data bits", IOCTL_SERIAL_SET_LINE_CONTROL, {0, 0, 4}, 0, STATUS_INVALID_PARAMETER},
      {"8N1", IOCTL_SERIAL_SET_LINE_CONTROL, {0, 0, 8}, 0, STATUS_SUCCESS},
      {"timeouts short", IOCTL_SERIAL_SET_TIMEOUTS, Bytes(19, 0), 0, STATUS_BUFFER_TOO_SMALL},
      {"timeouts all MAXDWORD", IOCTL_SERIAL_SET_TIMEOUTS,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 0,
       STATUS_INVALID_PARAMETER},
      {"wait mask 0x2000", IOCTL_SERIAL_SET_WAIT_MASK, U32(0x2000), 0, STATUS_INVALID_PARAMETER},
      {"wait on mask 0", IOCTL_SERIAL_WAIT_ON_MASK, {}, 4, STATUS_INVALID_PARAMETER},
      {"purge 0", IOCTL_SERIAL_PURGE, U32(0), 0, STATUS_INVALID_PARAMETER},
      {"purge 16", IOCTL_SERIAL_PURGE, U32(16), 0, STATUS_INVALID_PARAMETER},
      {"immediate char 2 bytes", IOCTL_SERIAL_IMMEDIATE_CHAR, {1, 2}, 0, STATUS_BUFFER_TOO_SMALL},
      {"handflow DCD handshake", IOCTL_SERIAL_SET_HANDFLOW, [] {
         // A 16-byte handflow record with only the control handshake set, here to 0x20, which must
         // be refused.
         Bytes b = U32(0x20);
         for (int i = 0; i < 3; ++i) b.insert(b.end(), 4, 0);
         return b;
       }(), 0, STATUS_INVALID_PARAMETER},
      {"handflow DTR field 3", IOCTL_SERIAL_SET_HANDFLOW, [] {
         Bytes b = U32(0x03);
         b.resize(16, 0);
         return b;
       }(), 0, STATUS_INVALID_PARAMETER},
      {"handflow flow 0x20", IOCTL_SERIAL_SET_HANDFLOW, [] {
         Bytes b = U32(0x01);
         auto f = U32(0x20);
         b.insert(b.end(), f.begin(), f.end());
         b.resize(16, 0);
         return b;
       }(), 0, STATUS_INVALID_PARAMETER},
      {"get baud short output", IOCTL_SERIAL_GET_BAUD_RATE, {}, 3, STATUS_BUFFER_TOO_SMALL},
      {"properties short", IOCTL_SERIAL_GET_PROPERTIES, {}, 63, STATUS_BUFFER_TOO_SMALL},
      {"xoff counter", IOCTL_SERIAL_XOFF_COUNTER, Bytes(8, 0), 0, STATUS_INVALID_PARAMETER},
      {"get commconfig", IOCTL_SERIAL_GET_COMMCONFIG, {}, 64, STATUS_INVALID_PARAMETER},
      {"set commconfig", IOCTL_SERIAL_SET_COMMCONFIG, Bytes(8, 0), 0, STATUS_INVALID_PARAMETER},
      {"get modem control", IOCTL_SERIAL_GET_MODEM_CONTROL, {}, 4, STATUS_INVALID_PARAMETER},
      {"set modem control", IOCTL_SERIAL_SET_MODEM_CONTROL, U32(0), 0, STATUS_INVALID_PARAMETER},
      {"set fifo control", IOCTL_SERIAL_SET_FIFO_CONTROL, U32(0), 0, STATUS_INVALID_PARAMETER},
      {"line input 2 bytes", IOCTL_LVDRV_LINE_INPUT, {1, 2}, 10, STATUS_BUFFER_TOO_SMALL},
      {"queue size", IOCTL_SERIAL_SET_QUEUE_SIZE, Bytes(8, 0), 0, STATUS_SUCCESS},
      {"reset device", IOCTL_SERIAL_RESET_DEVICE, {}, 0, STATUS_SUCCESS},
      {"private nop", IOCTL_LVDRV_NOP, {}, 0, STATUS_SUCCESS},
  };
  // Each case names itself, so a failure shows which one broke.
  for (const auto& c : cases) EXPECT_EQ(c.status, Ioctl(c.code, c.input, c.output).status) << c.name;

  // RTS under RTS handshake, and SET_CHARS rules.
  Bytes handflow = U32(SERIAL_DTR_CONTROL | SERIAL_CTS_HANDSHAKE);
  auto flow = U32(SERIAL_RTS_HANDSHAKE | SERIAL_AUTO_TRANSMIT);
  handflow.insert(handflow.end(), flow.begin(), flow.end());
  handflow.resize(16, 0);
  std::size_t from = device_->Commands().size();
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_HANDFLOW, handflow).status);
  // One handflow request sends four commands, in this order: 17, 24, 50, then 18 {1, 1}.
  EXPECT_EQ((std::vector<Bytes>{{17, 4, 1, 1, 1, 0}, {24, 2, 0x11, 0x13}, {50, 1, 0}, {18, 2, 1, 1}}),
            CommandsFrom(from));
  // Under RTS handshake, the driver refuses both RTS requests.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_SET_RTS).status);
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_CLR_RTS).status);
  // Equal XON and XOFF characters are refused.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_SET_CHARS, {0, 0, 0, 0, 0x11, 0x11}).status);
  from = device_->Commands().size();
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_CHARS, {0, 0, 0, 0, 0x21, 0x22}).status);
  EXPECT_EQ(0u, CommandsFrom(from).size());  // SET_CHARS sends nothing
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0x21, 0x22}), Ioctl(IOCTL_SERIAL_GET_CHARS, {}, 6).output);
  // 0x21 is refused because it is the XON character just set. 0x1B is accepted. After that,
  // SET_CHARS may not use 0x1B as a flow character.
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_LSRMST_INSERT, {0x21}).status);
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_LSRMST_INSERT, {0x1B}).status);
  EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(IOCTL_SERIAL_SET_CHARS, {0, 0, 0, 0, 0x1B, 0x22}).status);

  // Commands of the simple requests.
  from = device_->Commands().size();
  for (DWORD code : {IOCTL_SERIAL_SET_BREAK_ON, IOCTL_SERIAL_SET_BREAK_OFF, IOCTL_SERIAL_CLR_DTR,
                     IOCTL_SERIAL_SET_XOFF, IOCTL_SERIAL_SET_XON}) {
    EXPECT_EQ(STATUS_SUCCESS, Ioctl(code).status);
  }
  // Each simple request maps to one command: break on is 33, break off is 34, clear DTR is 18 {0,
  // 1}, XOFF is 52 and XON is 51.
  EXPECT_EQ((std::vector<Bytes>{{33, 0}, {34, 0}, {18, 2, 0, 1}, {52, 0}, {51, 0}}), CommandsFrom(from));
  EXPECT_EQ(U32(2), Ioctl(IOCTL_SERIAL_GET_DTRRTS, {}, 4).output);

  // Fixed records.
  auto props = Ioctl(IOCTL_SERIAL_GET_PROPERTIES, {}, 64).output;
  // The properties record is built field by field with four-byte values, low byte first, then
  // zero-padded to the 64 bytes requested.
  Bytes expected{64, 0, 2, 0};
  for (DWORD v : {1u, 0u, 4096u, 4096u, 0x10000000u, 1u, 0xDFu, 0x7Fu, 0x66F7Fu}) {
    auto b = U32(v);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  expected.insert(expected.end(), {0x0F, 0, 0x07, 0x07});
  for (DWORD v : {4096u, 4096u}) {
    auto b = U32(v);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  expected.resize(64, 0);
  EXPECT_EQ(expected, props);
  EXPECT_EQ(U32(0x405), Ioctl(IOCTL_LVDRV_VERSION, {}, 4).output);
  EXPECT_EQ(U32(0), Ioctl(IOCTL_SERIAL_CONFIG_SIZE, {}, 4).output);
  EXPECT_EQ(Bytes(24, 0), Ioctl(IOCTL_SERIAL_GET_STATS, {}, 24).output);
}

TEST_F(PortSessionTest, PrivateQueueRequestsAndDrainWait) {
  OPEN_PORT(13);
  // '\r' is the third byte, so a line read stops after it and leaves 'c', 'd' queued.
  ASSERT_TRUE(SendData({'a', 'b', '\r', 'c', 'd'}));
  auto deadline = Clock::now() + milliseconds(2000);
  // The data reaches the input queue asynchronously, so the test polls until all five bytes are
  // counted.
  while (Ioctl(IOCTL_LVDRV_IN_QUEUE, {}, 4).output != U32(5) && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  // A peek returns bytes without removing them; the queue count after the line read below shows
  // this.
  EXPECT_EQ((Bytes{'a', 'b', '\r'}), Ioctl(IOCTL_LVDRV_PEEK, {}, 3).output);
  auto line = Ioctl(IOCTL_LVDRV_LINE_INPUT, {'\r'}, 10);
  EXPECT_EQ((Bytes{'a', 'b', '\r'}), line.output);
  EXPECT_EQ(U32(2), Ioctl(IOCTL_LVDRV_IN_QUEUE, {}, 4).output);
  EXPECT_EQ(U32(0), Ioctl(IOCTL_LVDRV_OUT_QUEUE, {}, 4).output);
  // Nothing queued: the server is asked and its 0 means drained at once.
  auto start = Clock::now();
  // An output of 1 means drained, and with nothing queued the wait returns well before its 5000 ms
  // limit.
  EXPECT_EQ(U32(1), Ioctl(IOCTL_LVDRV_WAIT_DRAINED, U32(5000), 4).output);
  EXPECT_LT(Clock::now() - start, milliseconds(2000));
}

TEST_F(PortSessionTest, ClassicalWriteCompletesOnlyAfter47ReportsEmpty) {
  OPEN_PORT(14, 1);
  device_->out_queue = 3;
  auto write = lvdrv::kernel::Irp::Make(lvdrv::kernel::IrpMajor::kWrite);
  write->input = Bytes(10, 0x42);
  lvdrv::MainWrite(Device(), write);
  ASSERT_TRUE(device_->WaitForCommand(47, 1, milliseconds(2000)));
  // While 47 reports 3 bytes queued, the write must stay pending.
  EXPECT_FALSE(write->WaitForCompletion(milliseconds(100)));
  device_->out_queue = 0;
  ASSERT_TRUE(write->WaitForCompletion(milliseconds(3000)));
  EXPECT_EQ(STATUS_SUCCESS, write->status());
  EXPECT_EQ(10u, write->information());
}

TEST_F(PortSessionTest, PurgeWithCleanSupportAndWith53FailingFallsBackTo20) {
  OPEN_PORT(15);
  // Report 38 with 0x80 in its third byte turns on clean support, so the purge below uses 53
  // instead of 20.
  ASSERT_TRUE(SendCommand({38, 0x00, 0x00, 0x80}));
  std::this_thread::sleep_for(milliseconds(50));
  std::size_t from = device_->Commands().size();
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_PURGE, U32(SERIAL_PURGE_TXCLEAR)).status);
  // Command 53 carries a 1000 ms limit, sent low byte first as 0xE8, 0x03, 0, 0. It repeats until
  // the device reports empty, and 54 follows.
  Bytes start53{53, 5, 1, 0xE8, 0x03, 0, 0};
  EXPECT_EQ((std::vector<Bytes>{start53, start53, start53, {54, 0}}), CommandsFrom(from));
  // 53 unanswered: the loop ends and command 20 flushes the server. Every
  // other command (a keep-alive falling into the silence too) is answered.
  from = device_->Commands().size();
  // With 53 unanswered, the purge loop gives up after one try and flushes with 20 {1, 1}.
  device_->silent_to = 53;
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_PURGE, U32(SERIAL_PURGE_TXCLEAR)).status);
  auto frames = CommandsFrom(from);
  // A keep-alive may fall into the silence of the unanswered wait.
  std::erase_if(frames, [](const Bytes& f) { return f[0] == 19; });
  ASSERT_EQ(2u, frames.size());
  EXPECT_EQ(start53, frames[0]);
  EXPECT_EQ((Bytes{20, 1, 1}), frames[1]);
}

TEST_F(PortSessionTest, AClassicalWriteWhoseDataWasDroppedEndsWithTimeoutAndTheBytesSent) {
  OPEN_PORT(17, 1, 0, 0, true);  // classical, no recovery, the device reads no data
  ASSERT_TRUE(device_->WaitForCommand(24, 1, milliseconds(2000)));
  auto transmitted = [&] {
    auto stats = Ioctl(IOCTL_SERIAL_GET_STATS, {}, 24).output;
    // The transmitted count is the four bytes at offset 4, low byte first; for example, 00 00 01
    // 00 gives 65536.
    return static_cast<std::size_t>(stats[4] | stats[5] << 8 | stats[6] << 16) | static_cast<std::size_t>(stats[7]) << 24;
  };
  // 16 MiB is far more than the socket buffers hold, so the sender must stall with a device that
  // reads nothing.
  const std::size_t total = 16u << 20;
  auto write = lvdrv::kernel::Irp::Make(lvdrv::kernel::IrpMajor::kWrite);
  write->input = Bytes(total, 0x77);
  lvdrv::MainWrite(Device(), write);
  // The socket buffers fill and the sender stalls.
  std::size_t sent = 0;
  for (int quiet = 0; quiet < 10;) {
    std::this_thread::sleep_for(milliseconds(10));
    std::size_t now = transmitted();
    // The send counts as stalled only after ten unchanged samples, 100 ms in all, and only once
    // some bytes went out.
    quiet = now == sent && now > 0 ? quiet + 1 : 0;
    sent = now;
  }
  ASSERT_LT(sent, total);
  EXPECT_FALSE(write->IsComplete());
  // Dropping both connections with recovery off ends the write. It reports a timeout and, as
  // information, exactly the bytes that went out.
  server_->Drop({device_->CommandPort(), device_->DataPort()}, true);
  ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_TIMEOUT, write->status());
  EXPECT_GE(write->information(), sent);
  EXPECT_LT(write->information(), total);
  EXPECT_EQ(transmitted(), write->information());
}

// DTR may be set and cleared by request whatever the handshake; only RTS
// is refused under RTS handshake or toggle.
TEST_F(PortSessionTest, DtrRequestsAreServedUnderDtrHandshake) {
  OPEN_PORT(60);
  Bytes handflow = U32(SERIAL_DTR_HANDSHAKE);
  auto flow = U32(SERIAL_RTS_CONTROL);
  handflow.insert(handflow.end(), flow.begin(), flow.end());
  handflow.resize(16, 0);
  ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_HANDFLOW, handflow).status);
  std::size_t from = device_->Commands().size();
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_DTR).status);
  EXPECT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_CLR_DTR).status);
  // Set DTR sends 18 {1, 1} and clear DTR sends 18 {0, 1}, the same as without a handshake.
  EXPECT_EQ((std::vector<Bytes>{{18, 2, 1, 1}, {18, 2, 0, 1}}), CommandsFrom(from));
}

// A classical write all of whose bytes went out completes with success
// when the command connection ends before the server reported its queue
// empty: nothing of it is left.
TEST_F(PortSessionTest, AClassicalWriteFullySentSucceedsWhenTheCommandConnectionEnds) {
  OPEN_PORT(61, 1, 0);  // classical, no recovery
  device_->out_queue = 3;
  auto write = lvdrv::kernel::Irp::Make(lvdrv::kernel::IrpMajor::kWrite);
  write->input = Bytes(10, 0x42);
  lvdrv::MainWrite(Device(), write);
  ASSERT_TRUE(device_->WaitForCommand(47, 1, milliseconds(2000)));
  EXPECT_FALSE(write->IsComplete());
  // Only the command connection is dropped. All ten bytes were already sent, so the write succeeds
  // instead of timing out.
  server_->Drop(device_->CommandPort(), true);
  ASSERT_TRUE(write->WaitForCompletion(kHangGuard));
  EXPECT_EQ(STATUS_SUCCESS, write->status());
  EXPECT_EQ(10u, write->information());
}

// The drain wait asks the server for the time still left of its limit.
TEST_F(PortSessionTest, TheDrainWaitAsksTheServerForTheRemainingTime) {
  OPEN_PORT(62);
  // The reported queue stays at 3 bytes, so the wait runs for its whole 400 ms limit and returns
  // 0.
  device_->out_queue = 3;  // never drains
  const DWORD limit = 400;
  std::size_t from = device_->Commands().size();
  auto result = Ioctl(IOCTL_LVDRV_WAIT_DRAINED, U32(limit), 4);
  EXPECT_EQ(U32(0), result.output);
  std::vector<DWORD> asked;
  for (const auto& f : CommandsFrom(from)) {
    // Only six-byte 47 frames carry a limit: a four-byte value, low byte first, after the length
    // byte.
    if (f[0] == 47 && f.size() == 6) asked.push_back(f[2] | f[3] << 8 | f[4] << 16 | static_cast<DWORD>(f[5]) << 24);
  }
  ASSERT_GE(asked.size(), 2u);
  EXPECT_LE(asked.front(), limit);
  EXPECT_LT(asked.back(), limit);
  // Each later ask carries a time no greater than the one before, because it is what remains of
  // the same limit.
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_LE(asked[i], asked[i - 1]);
}

// The total timeouts of a request are length x multiplier + constant in
// 64 bits: a product beyond 32 bits is a long wait, not a wrapped short one.
struct TotalTimeoutCase {
  const char* name;
  bool write;
  DWORD length, multiplier, constant;
  bool long_wait;  // still pending after several times the short total
};

TEST_F(PortSessionTest, TotalTimeoutsAreComputedIn64Bits) {
  // 4096 × 0x100000 is 2^12 × 2^20 = 2^32, which wraps to 0 in 32 bits and would leave only the
  // 100 ms constant. 4096 × 0xFFFFFFFE ms is about 1.76e19 ns, more than a signed 64-bit
  // nanosecond count holds.
  const TotalTimeoutCase cases[] = {
      {"write, 4096 x 2^20 wraps to 0", true, 4096, 0x100000, 100, true},
      {"write, constant only", true, 4096, 0, 100, false},
      {"read, 4096 x 2^20 wraps to 0", false, 4096, 0x100000, 100, true},
      {"read, beyond the clock's nanoseconds", false, 4096, 0xFFFFFFFE, 100, true},
      {"read, constant only", false, 4096, 0, 100, false},
  };
  int n = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a fresh port on a new address, so no timeouts or pending requests carry over
    // from the case before.
    TearDown();
    OPEN_PORT(n++, 1);  // classical: a write waits for the server, which never drains
    device_->out_queue = 5;
    // The write timeouts follow three zero read fields in TimeoutBytes, while a read uses the
    // first three fields.
    Bytes timeouts = c.write ? TimeoutBytes(0, 0, 0, c.multiplier, c.constant)
                             : TimeoutBytes(0, c.multiplier, c.constant);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(IOCTL_SERIAL_SET_TIMEOUTS, timeouts).status);
    auto irp = lvdrv::kernel::Irp::Make(c.write ? lvdrv::kernel::IrpMajor::kWrite : lvdrv::kernel::IrpMajor::kRead);
    if (c.write) {
      irp->input = Bytes(c.length, 0x55);
      lvdrv::MainWrite(Device(), irp);
    } else {
      irp->output_length = c.length;
      lvdrv::MainRead(Device(), irp);
    }
    if (c.long_wait) {
      // Four times the constant is 400 ms. A wrapped total would have expired by then; a correct
      // 64-bit total is still running.
      EXPECT_FALSE(irp->WaitForCompletion(milliseconds(c.constant * 4)));
      irp->Cancel();
      ASSERT_TRUE(irp->WaitForCompletion(kHangGuard));
      EXPECT_EQ(STATUS_CANCELLED, irp->status());
    } else {
      ASSERT_TRUE(irp->WaitForCompletion(kHangGuard));
      EXPECT_EQ(STATUS_TIMEOUT, irp->status());
      // A timed-out write reports all its bytes, since they were sent and only the server's drain
      // is missing. The read reports 0, since nothing arrived.
      EXPECT_EQ(c.write ? c.length : 0u, irp->information());
    }
  }
}

// ---- end to end ----------------------------------------------------------------

TEST_F(PortSessionTest, OneMebibyteWrittenComesBackUnchangedFromAnEchoingDevice) {
  OPEN_PORT(16);
  device_->echo = true;
  Bytes data(1 << 20);
  // The i / 251 term shifts the pattern every 251 bytes. This breaks the 256-byte period of i * 7,
  // so a chunk delivered at the wrong offset compares unequal.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const Bytes received = EchoRoundTrip(handle_, data);
  ASSERT_EQ(data.size(), received.size());
  EXPECT_TRUE(data == received);
}

}  // namespace
}  // namespace lvdrvtest
