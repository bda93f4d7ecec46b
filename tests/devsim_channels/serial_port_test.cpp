// A serial port as the channel server drives it, without sockets: frames
// in, frames out on a clock the test moves.
#include <gtest/gtest.h>

#include <memory>

#include "devsim/channels/serial_port.h"

namespace {

using namespace devsim::channels;
using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

// Drives a SerialPort numbered 1 through its command and data entry points, with model time held
// in now_. Replies are collected straight from the port, with no sockets.
class SerialPortTest : public ::testing::Test {
 protected:
  void Make(SerialOptions options) {
    // The port reads model time through this clock, so pacing advances only when a test moves now_
    // and calls Tick.
    options.clock = [this] { return now_; };
    port_ = std::make_unique<SerialPort>(1, options, [] {});
    port_->SetCommandConnected(true);
  }
  void SetUp() override { Make({}); }

  void Command(const Bytes& frame) { port_->OnCommandBytes(frame.data(), frame.size()); }
  // Everything due on the command channel, run together.
  Bytes Out(Steady::time_point at = Steady::now()) {
    // Collects the chunks due at the given steady time. Pieces that a fault delays past that time
    // stay queued.
    Bytes all;
    for (auto& chunk : port_->TakeDueCommandOutput(at)) all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
  }
  void Write(std::size_t count) {
    Bytes data(count, 'x');
    port_->OnDriverData(data.data(), data.size());
  }

  ModelTime now_{0};
  std::unique_ptr<SerialPort> port_;
};

TEST_F(SerialPortTest, InitIsAnsweredWithTheLinesAndAReportOfTheCapability) {
  Command({44, 8, 6, 3, 1, 1, 0, 0, 0, 0});
  // Init is answered and then followed by a 38 report whose last byte has bit 7 set under the
  // default options.
  EXPECT_EQ((Bytes{44, 3, 1, 1, 1, 38, 0x20, 0xB0, 0x80}), Out());
  // With these options the init reply comes without a report, and its line bytes follow the lines
  // set just before. The Out in between discards whatever the line change itself queued.
  Make({DataMode::kLoopback, true, 4096, false, false, {}});
  port_->SetModemLines({false, true, false, false});
  Out();
  Command({44, 8, 6, 3, 1, 1, 0, 0, 0, 0});
  EXPECT_EQ((Bytes{44, 3, 1, 0, 0}), Out());
}

struct ReportCase {
  const char* name;
  std::function<bool(SerialPort&)> act;
  Bytes report;
};

TEST_F(SerialPortTest, ModemLineChangesLineErrorsAndBreakAreReported) {
  // All rows share one port, so each line change starts from the lines the previous row left.
  // Every act returns true because a command session is open.
  const ReportCase cases[] = {
      {"CTS drops", [](SerialPort& p) { return p.SetModemLines({false, true, true, false}); }, {38, 0x20, 0xA1, 0x80}},
      {"DSR and DCD drop", [](SerialPort& p) { return p.SetModemLines({false, false, false, false}); },
       {38, 0x20, 0x0A, 0x80}},
      {"ring", [](SerialPort& p) { return p.SetModemLines({false, false, false, true}); }, {38, 0x20, 0x44, 0x80}},
      {"all up", [](SerialPort& p) { return p.SetModemLines({true, true, true, false}); }, {38, 0x20, 0xBB, 0x80}},
      {"parity", [](SerialPort& p) { return p.InjectLineErrors(kReportParity); }, {38, 0x01, 0x00, 0x80}},
      {"framing and overrun", [](SerialPort& p) { return p.InjectLineErrors(kReportFraming | kReportOverrun); },
       {38, 0x06, 0x00, 0x80}},
      {"queue overrun", [](SerialPort& p) { return p.InjectLineErrors(kReportQueueOverrun); }, {38, 0x08, 0x00, 0x80}},
      {"break", [](SerialPort& p) { return p.InjectBreak(); }, {38, 0x10, 0x00, 0x80}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.act(*port_)) << c.name;
    EXPECT_EQ(c.report, Out()) << c.name;
  }
}

TEST_F(SerialPortTest, ReportsCarryTheHoldReasons) {
  // The CTS handshake and a pretended XOFF are two hold reasons, ORed into the report's last byte
  // next to bit 7. The Out drops the two acks.
  Command({17, 4, 1, 0, 0, 0});  // CTS handshake
  Command({52, 0});              // act as if XOFF came
  Out();
  port_->SetModemLines({false, true, true, false});
  EXPECT_EQ((Bytes{38, 0x20, 0xA1, 0x80 | kHoldCts | kHoldXon}), Out());
}

TEST_F(SerialPortTest, NoReportWithoutACommandSession) {
  port_->SetCommandConnected(false);
  EXPECT_FALSE(port_->InjectBreak());
  EXPECT_FALSE(port_->SetModemLines({false, false, false, false}));
  // The report is refused, but the model's lines change anyway.
  EXPECT_FALSE(port_->Settings().lines.cts);  // the lines changed all the same
}

TEST_F(SerialPortTest, APollIsAnsweredWith40AndTheRecordSaysWhetherItMatches) {
  EXPECT_TRUE(port_->SendPoll(7));
  EXPECT_EQ((Bytes{39, 1, 7}), Out());
  // A 40 gets no reply. Its record says whether the byte matches the last poll sent, so 7 matches
  // and 8 does not.
  Command({40, 1, 7});
  Command({40, 1, 8});
  EXPECT_EQ(Bytes{}, Out());
  auto records = port_->Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("poll answer 7 (answers the last poll)", records[0].meaning);
  EXPECT_EQ("poll answer 8 (no poll sent with that byte)", records[1].meaning);
}

TEST_F(SerialPortTest, OutputQueueAnswersReflectTheQueueAndItsDrain) {
  // 960 bytes at 9600 8N1 take exactly one second of model time.
  Write(960);  // one second at 9600 8N1
  Command({47, 4, 0x64, 0, 0, 0});  // 100 ms
  EXPECT_EQ(Bytes{}, Out());        // the queue is not empty and time is left
  now_ = milliseconds(50);
  port_->Tick();
  EXPECT_EQ(Bytes{}, Out());
  now_ = milliseconds(100);
  port_->Tick();
  // At the 100 ms deadline the answer gives the bytes still queued: 96 left the line in 100 ms,
  // leaving 864 = 0x0360, low byte first.
  EXPECT_EQ((Bytes{47, 2, 0x60, 0x03}), Out());  // 960 - 96 = 864 left
  Command({47, 4, 0x10, 0x27, 0, 0});            // 10 s
  now_ = milliseconds(999);
  port_->Tick();
  EXPECT_EQ(Bytes{}, Out());
  now_ = milliseconds(1000);
  port_->Tick();
  // The 10 s wait is answered as soon as the queue empties at 1000 ms, long before its deadline,
  // with a count of zero.
  EXPECT_EQ((Bytes{47, 2, 0, 0}), Out());  // answered as soon as it is empty
  Command({47, 4, 0x10, 0x27, 0, 0});
  EXPECT_EQ((Bytes{47, 2, 0, 0}), Out());  // empty already: at once
}

TEST_F(SerialPortTest, CleanBufferAnswersAndDiscardsUntilStopped) {
  Write(100);
  port_->PushPeerData({1, 2, 3});
  // Cleaning transmit empties the output queue at once. The reply's second 16-bit field is 3, as
  // many as the peer bytes still waiting.
  Command({53, 5, 1, 0xE8, 3, 0, 0});  // transmit
  EXPECT_EQ((Bytes{53, 4, 0, 0, 3, 0}), Out());
  // While a clean is on, new data in that direction is discarded until a 54 stops it.
  Write(10);  // discarded while cleaning
  EXPECT_EQ(0u, port_->OutputQueued());
  Command({53, 5, 0, 0xE8, 3, 0, 0});  // receive
  EXPECT_EQ((Bytes{53, 4, 0, 0, 0, 0}), Out());
  port_->PushPeerData({4});
  EXPECT_EQ(0u, port_->ReceiveQueued());
  Command({54, 0});
  EXPECT_EQ((Bytes{54, 'O', 'K'}), Out());
  Write(10);
  port_->PushPeerData({4});
  EXPECT_EQ(10u, port_->OutputQueued());
  EXPECT_EQ(1u, port_->ReceiveQueued());
}

TEST_F(SerialPortTest, WithoutCleanBufferSupport53And54AreNotAnswered) {
  // With the fourth option false, 53 and 54 go unanswered, and reports carry a last byte with bit
  // 7 clear.
  Make({DataMode::kLoopback, true, 4096, false, true, {}});
  Command({53, 5, 1, 0xE8, 3, 0, 0});
  Command({54, 0});
  EXPECT_EQ(Bytes{}, Out());
  EXPECT_TRUE(port_->InjectBreak());
  EXPECT_EQ((Bytes{38, 0x10, 0, 0}), Out());  // b3 bit 7 clear
}

TEST_F(SerialPortTest, LoopbackReturnsWhatLeftTheLineAndAPeerSeesIt) {
  // Loopback returns only what the paced line has already sent, hence the 10 ms tick before
  // peeking.
  port_->OnDriverData(reinterpret_cast<const std::uint8_t*>("hello"), 5);
  now_ = milliseconds(10);
  port_->Tick();
  EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), port_->PeekToDriver(100));
  // A scripted peer takes the driver's bytes instead of echoing them. Only what the test pushes
  // reaches the driver.
  Make({DataMode::kScriptedPeer, true, 4096, true, true, {}});
  port_->OnDriverData(reinterpret_cast<const std::uint8_t*>("hi"), 2);
  now_ += milliseconds(10);
  port_->Tick();
  EXPECT_EQ((Bytes{'h', 'i'}), port_->TakePeerData());
  EXPECT_TRUE(port_->PeekToDriver(100).empty());
  port_->PushPeerData({'o', 'k'});
  EXPECT_EQ((Bytes{'o', 'k'}), port_->PeekToDriver(100));
}

TEST_F(SerialPortTest, FaultsDelayOmitSplitAndCoalesceReplies) {
  Steady::time_point t0 = Steady::now();
  // Fault fields here: command byte, action, delay, where a split cuts, and a count. Count 1 hits
  // once and -1 hits every time, so both 24 replies are omitted.
  port_->AddFault({std::uint8_t{18}, FaultAction::kDelay, milliseconds(200), 1, 1});
  port_->AddFault({std::uint8_t{24}, FaultAction::kOmit, milliseconds(0), 1, -1});
  port_->AddFault({std::uint8_t{48}, FaultAction::kSplit, milliseconds(30), 1, 1});
  port_->AddFault({std::uint8_t{33}, FaultAction::kCoalesce, milliseconds(0), 1, 1});
  Command({18, 2, 1, 1});
  EXPECT_EQ(Bytes{}, Out(t0));
  // The delayed ack is due 200 ms after t0, so asking at t0 gets nothing and asking at t0 + 300 ms
  // gets it.
  EXPECT_EQ((Bytes{18, 'O', 'K'}), Out(t0 + milliseconds(300)));
  Command({18, 2, 1, 1});  // the delay hit once only
  EXPECT_EQ((Bytes{18, 'O', 'K'}), Out());
  Command({24, 2, 0x11, 0x13});
  Command({24, 2, 0x11, 0x13});
  EXPECT_EQ(Bytes{}, Out(t0 + milliseconds(10000)));
  Command({48, 1, 16});
  auto now = Steady::now();
  // A split at 1 sends the command byte now and the rest 30 ms later, as separate chunks.
  auto pieces = port_->TakeDueCommandOutput(now);
  ASSERT_EQ(1u, pieces.size());
  EXPECT_EQ(Bytes{48}, pieces[0]);
  pieces = port_->TakeDueCommandOutput(now + milliseconds(30));
  ASSERT_EQ(1u, pieces.size());
  EXPECT_EQ((Bytes{'O', 'K'}), pieces[0]);
  Command({33, 0});
  // Coalesce holds the 33 ack back until the next output; the ack then leaves in one chunk with
  // the break report.
  EXPECT_EQ(Bytes{}, Out());
  port_->InjectBreak();
  pieces = port_->TakeDueCommandOutput(Steady::now());
  ASSERT_EQ(1u, pieces.size());  // one piece: the ack and the report together
  EXPECT_EQ((Bytes{33, 'O', 'K', 38, 0x10, 0, 0x80}), pieces[0]);
}

TEST_F(SerialPortTest, AResetFaultEndsTheSessionInsteadOfReplying) {
  port_->AddFault({std::uint8_t{44}, FaultAction::kReset, milliseconds(0), 1, 1});
  Command({44, 8, 6, 3, 1, 1, 0, 0, 0, 0});
  // A reset fault drops both the reply and the report. The port instead holds a session end, which
  // it hands out only once.
  EXPECT_EQ(Bytes{}, Out());  // not even the report that follows init
  EXPECT_EQ(SessionEnd::kReset, port_->TakeSessionEnd());
  EXPECT_EQ(SessionEnd::kNone, port_->TakeSessionEnd());
}

TEST_F(SerialPortTest, RecordsKeepTheSettingsAfterEachCommand) {
  // Baud index 0xFF leaves the rate at 9600. The following rate command sets 0x3840 = 14400, sent
  // low byte first.
  Command({16, 2, 0xFF, 0x03});
  Command({23, 4, 0x40, 0x38, 0, 0});
  auto records = port_->Records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(9600u, records[0].after.baud_rate);
  EXPECT_EQ(0xFF, records[0].after.baud_index);
  EXPECT_EQ(14400u, records[1].after.baud_rate);
  EXPECT_EQ("set baud rate 14400", records[1].meaning);
}

}  // namespace
