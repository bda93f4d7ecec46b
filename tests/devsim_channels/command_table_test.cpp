// Every command the driver sends, byte for byte, with the device's reply
// and the setting it changes.
#include <gtest/gtest.h>

#include <functional>

#include "devsim/channels/command_server.h"

namespace {

using namespace devsim::channels;
using Check = std::function<bool(const SerialSettings&)>;

// One row of the table: the frame the driver sends (command byte, payload length, payload), the
// exact reply expected at once, empty where nothing is answered now, and a predicate the settings
// must meet afterwards.
struct CommandCase {
  const char* name;
  Bytes in;
  Bytes reply;
  Check check;
};

// For rows where only the reply is checked; it accepts any settings.
const Check kAny = [](const SerialSettings&) { return true; };

std::vector<CommandCase> Cases() {
  return {
      {"line 9600 8N1", {16, 2, 6, 0x03}, {16, 'O', 'K'},
       [](const SerialSettings& s) { return s.baud_index == 6 && s.baud_rate == 9600 && s.Line().Text() == "8N1"; }},
      {"line 115200 7E2", {16, 2, 10, 0x0E}, {16, 'O', 'K'},
       [](const SerialSettings& s) { return s.baud_rate == 115200 && s.Line().Text() == "7E2"; }},
      {"line with rate to follow", {16, 2, 0xFF, 0x03}, {16, 'O', 'K'},
       [](const SerialSettings& s) { return s.baud_index == 0xFF && s.baud_rate == 115200; }},  // unchanged
      {"flow CTS+DSR, RTS+DTR, XON/XOFF both", {17, 4, 3, 3, 1, 1}, {17, 'O', 'K'},
       [](const SerialSettings& s) {
         const Handflow& f = s.handflow;
         return f.cts_handshake && f.dsr_handshake && f.rts_handshake && f.dtr_handshake && f.auto_transmit &&
                f.auto_receive;
       }},
      {"flow RTS handshake only", {17, 4, 0, 1, 0, 0}, {17, 'O', 'K'},
       [](const SerialSettings& s) { return !s.handflow.cts_handshake && s.handflow.rts_handshake && !s.handflow.dtr_handshake; }},
      {"DTR up, RTS down", {18, 2, 1, 0}, {18, 'O', 'K'}, [](const SerialSettings& s) { return s.dtr && !s.rts; }},
      {"line status", {19, 0}, {19, 3, 1, 1, 1}, kAny},
      {"flush both", {20, 1, 2}, {20, 'O', 'K'}, kAny},
      {"flush selector 3", {20, 1, 3}, {}, kAny},
      {"rate 14400", {23, 4, 0x40, 0x38, 0x00, 0x00}, {23, 'O', 'K'},
       [](const SerialSettings& s) { return s.baud_rate == 14400; }},
      {"rate 0", {23, 4, 0, 0, 0, 0}, {}, [](const SerialSettings& s) { return s.baud_rate == 14400; }},
      {"XON/XOFF chars", {24, 2, 0x11, 0x13}, {24, 'O', 'K'},
       [](const SerialSettings& s) { return s.xon == 0x11 && s.xoff == 0x13; }},
      {"break on", {33, 0}, {33, 'O', 'K'}, [](const SerialSettings& s) { return s.break_on; }},
      {"break off", {34, 0}, {34, 'O', 'K'}, [](const SerialSettings& s) { return !s.break_on; }},
      {"poll answer", {40, 1, 7}, {}, kAny},
      {"init, host LV-P", {44, 12, 6, 0x03, 1, 1, 0, 0, 0, 0, 'L', 'V', '-', 'P'}, {44, 3, 1, 1, 1},
       [](const SerialSettings& s) { return s.host_name == "LV-P" && s.dtr && s.rts && s.baud_rate == 9600; }},
      {"init, short", {44, 7, 6, 3, 1, 1, 0, 0, 0}, {}, kAny},
      {"resend timeout 300", {46, 2, 0x2C, 0x01}, {46, 'O', 'K'},
       [](const SerialSettings& s) { return s.resent_timeout == 300; }},
      {"wait output queue (answered later)", {47, 4, 0xE8, 0x03, 0, 0}, {}, kAny},
      {"transmit FIFO 16", {48, 1, 16}, {48, 'O', 'K'}, [](const SerialSettings& s) { return s.tx_fifo == 16; }},
      {"DSR sensitivity", {50, 1, 1}, {50, 'O', 'K'}, [](const SerialSettings& s) { return s.dsr_sensitivity; }},
      {"pretend XOFF", {52, 0}, {52, 'O', 'K'}, [](const SerialSettings& s) { return s.pretend_xoff; }},
      {"pretend XON", {51, 0}, {51, 'O', 'K'}, [](const SerialSettings& s) { return !s.pretend_xoff; }},
      {"clean transmit (answered later)", {53, 5, 1, 0xE8, 0x03, 0, 0}, {},
       [](const SerialSettings& s) { return s.cleaning_transmit && !s.cleaning_receive; }},
      {"clean stop", {54, 0}, {54, 'O', 'K'}, [](const SerialSettings& s) { return !s.cleaning_transmit; }},
      {"unknown command", {99, 1, 0}, {}, kAny},
      {"set line with a short payload", {16, 1, 6}, {}, kAny},
  };
}

// The cases run in order on one port, so each sees the settings the
// earlier ones left.
TEST(CommandTableTest, EachCommandGetsItsExactReplyAndSetsThePort) {
  // A 4096-byte queue with pacing on, shared by every row, so each row starts from the settings
  // the rows before it left.
  SerialModel model(4096, true);
  for (const auto& c : Cases()) {
    // A default context. Rows whose answer comes later (47, 53) must give an empty immediate
    // reply.
    CommandOutcome outcome = HandleCommand(c.in, model, {});
    EXPECT_EQ(c.reply, outcome.reply) << c.name << ": " << outcome.meaning;
    EXPECT_TRUE(c.check(model.Settings())) << c.name << ": " << outcome.meaning;
    // Even unanswered rows, whether unknown, too short or answered later, must give a non-empty
    // meaning text.
    EXPECT_FALSE(outcome.meaning.empty()) << c.name;
  }
}

TEST(CommandTableTest, MeaningsNameTheDecodedSettings) {
  SerialModel model(4096, true);
  // The meaning names both the raw values and their decoding: baud index 6 is 9600 and line byte
  // 0x03 is 8N1.
  EXPECT_EQ("set baud index 6 (9600), line 0x03 (8N1)", HandleCommand({16, 2, 6, 3}, model, {}).meaning);
  EXPECT_EQ("modem lines: DTR on, RTS off", HandleCommand({18, 2, 1, 0}, model, {}).meaning);
  EXPECT_EQ("flush receive buffer", HandleCommand({20, 1, 0}, model, {}).meaning);
}

TEST(CommandTableTest, InitIsFollowedByAReportAnd47And53AreAnsweredLater) {
  SerialModel model(4096, true);
  // A complete 44 with its eight payload bytes sets report_follows, so its reply is followed by a
  // report.
  EXPECT_TRUE(HandleCommand({44, 8, 6, 3, 0, 0, 0, 0, 0, 0}, model, {}).report_follows);
  // The context gives model time 1 s with the flag set, so a 47 waiting 0x2710 = 10000 ms is due
  // at 1 s + 10 s = 11 s.
  auto wait = HandleCommand({47, 4, 0x10, 0x27, 0, 0}, model, {std::chrono::seconds(1), true});
  ASSERT_TRUE(wait.deferred);
  EXPECT_EQ(std::chrono::seconds(11), wait.deferred->due);
  // With the flag false, a 53 yields no deferred answer.
  EXPECT_FALSE(HandleCommand({53, 5, 0, 0xE8, 3, 0, 0}, model, {ModelTime(0), false}).deferred);
}

TEST(CommandTableTest, FlushEmptiesTheChosenBuffers) {
  SerialModel model(4096, true);
  Bytes two = {1, 2};
  model.QueueOutput(two.data(), 2, ModelTime(0));
  model.QueueReceive(two.data(), 2);
  // Selector 1 empties only the output queue and selector 0 only the receive queue, as the counts
  // after each call show.
  HandleCommand({20, 1, 1}, model, {});
  EXPECT_EQ(0u, model.OutputQueued());
  EXPECT_EQ(2u, model.ReceiveQueued());
  HandleCommand({20, 1, 0}, model, {});
  EXPECT_EQ(0u, model.ReceiveQueued());
}

TEST(CommandTableTest, ServerFramesHaveTheirWireLayout) {
  // The count goes out low byte first, so 0x1234 becomes 0x34, 0x12. 70000 does not fit in 16 bits
  // and saturates at 0xFFFF.
  EXPECT_EQ((Bytes{47, 2, 0x34, 0x12}), OutputQueueAnswer(0x1234));
  EXPECT_EQ((Bytes{47, 2, 0xFF, 0xFF}), OutputQueueAnswer(70000));
  // Two 16-bit little-endian fields: 5 becomes 5, 0 and 256 becomes 0, 1.
  EXPECT_EQ((Bytes{53, 4, 5, 0, 0, 1}), CleanBufferAnswer(5, 256));
  EXPECT_EQ((Bytes{39, 1, 7}), PollRequest(7));
  EXPECT_EQ((Bytes{38, 0x21, 0x30, 0x80}), EventReport(0x21, 0x30, 0x80));
  EXPECT_EQ(0xB9, ModemStatusByte({true, true, true, false}, {true, false, false, true}));
}

TEST(FrameReassemblerTest, SplitAndRunTogetherFramesComeOutWhole) {
  FrameReassembler reassembler;
  // Three frames back to back, 3 + 3 + 10 bytes. The last is a 44 whose length byte 8 announces
  // eight payload bytes.
  Bytes stream = {39, 1, 7, 20, 1, 0, 44, 8, 6, 3, 1, 1, 0, 0, 0, 0};
  std::vector<Bytes> frames;
  // Next yields a frame only once its whole payload has arrived, so polling after every byte
  // collects each frame exactly once.
  for (std::uint8_t byte : stream) {  // one byte at a time
    reassembler.Feed(&byte, 1);
    while (auto frame = reassembler.Next()) frames.push_back(*frame);
  }
  ASSERT_EQ(3u, frames.size());
  EXPECT_EQ((Bytes{39, 1, 7}), frames[0]);
  EXPECT_EQ((Bytes{20, 1, 0}), frames[1]);
  EXPECT_EQ(10u, frames[2].size());
  // The first pass consumed every byte, so feeding the whole stream at once yields the same three
  // frames with nothing left over.
  reassembler.Feed(stream.data(), stream.size());  // all at once
  int count = 0;
  while (reassembler.Next()) ++count;
  EXPECT_EQ(3, count);
}

}  // namespace
