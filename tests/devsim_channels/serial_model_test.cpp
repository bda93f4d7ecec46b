// The serial model alone: line format, baud pacing on the model's own
// clock, and the output holds.
#include <gtest/gtest.h>

#include "devsim/channels/serial_model.h"

namespace {

using devsim::channels::Bytes;
using devsim::channels::DecodeLineByte;
using devsim::channels::ModelTime;
using devsim::channels::SerialModel;
using std::chrono::milliseconds;

// A line byte with its expected text and its character length in half bits, which keeps 1.5 stop
// bits a whole number.
struct LineCase {
  std::uint8_t byte;
  const char* text;
  int half_bits;
};

TEST(SerialModelTest, LineBytesDecodeToTheirFormat) {
  // Half bits count the start bit, data bits, parity and stop bits twice: 8N1 is (1 + 8 + 1) × 2 =
  // 20, 5N1.5 is (1 + 5 + 1.5) × 2 = 15, and 7E2 is (1 + 7 + 1 + 2) × 2 = 22.
  const LineCase cases[] = {
      {0x03, "8N1", 20}, {0x02, "7N1", 18}, {0x0B, "8E1", 22}, {0x13, "8O1", 22}, {0x1B, "8M1", 22},
      {0x23, "8S1", 22}, {0x07, "8N2", 22}, {0x04, "5N1.5", 15}, {0x0E, "7E2", 22}, {0x00, "5N1", 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, DecodeLineByte(c.byte).Text()) << int(c.byte);
    EXPECT_EQ(c.half_bits, DecodeLineByte(c.byte).HalfBitsPerCharacter()) << int(c.byte);
  }
}

Bytes Filled(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// 9600 baud 8N1 is ten bits a character: 960 characters a second.
TEST(SerialModelTest, TheOutputQueueDrainsAtTheBaudRateOnTheModelClock) {
  SerialModel model(4096, true);
  Bytes data = Filled(2000);
  model.QueueOutput(data.data(), data.size(), ModelTime(0));
  // Nothing has left at the queueing instant. One character takes 1/960 s ≈ 1041.7 µs, so 500 ms
  // yields 480, a further 1000 µs yields none, and 1042 µs yields one.
  EXPECT_TRUE(model.Drain(ModelTime(0)).empty());
  EXPECT_EQ(480u, model.Drain(milliseconds(500)).size());
  EXPECT_EQ(0u, model.Drain(milliseconds(500) + std::chrono::microseconds(1000)).size());
  EXPECT_EQ(1u, model.Drain(milliseconds(500) + std::chrono::microseconds(1042)).size());
  // Counts follow total elapsed time, not time per call: 480 + 0 + 1 + 479 = 960 at one second.
  EXPECT_EQ(479u, model.Drain(milliseconds(1000)).size());  // 960 in the first second
  EXPECT_EQ(2000u - 960u, model.OutputQueued());

  model.Settings().baud_rate = 115200;
  // The new rate counts from the last drain: 100 ms at 115200 / 12 = 9600 characters a second
  // gives 960.
  model.Settings().line_byte = 0x0F;  // 8E2: 12 bits
  EXPECT_EQ(960u, model.Drain(milliseconds(1100)).size());  // 9600 characters a second
}

TEST(SerialModelTest, AnIdleLineSavesNoTimeForLaterBursts) {
  SerialModel model(4096, true);
  Bytes data = Filled(100);
  model.QueueOutput(data.data(), data.size(), std::chrono::seconds(10));
  // Output queued at 10 s is paced from then, not from time 0: 10 ms at 960 a second is 9.6, so 9
  // whole characters.
  EXPECT_EQ(9u, model.Drain(std::chrono::seconds(10) + milliseconds(10)).size());
}

TEST(SerialModelTest, HandshakeXoffAndBreakHoldTheOutput) {
  SerialModel model(4096, true);
  Bytes data = Filled(100);
  model.QueueOutput(data.data(), data.size(), ModelTime(0));
  auto& settings = model.Settings();
  settings.handflow.cts_handshake = true;
  settings.lines.cts = false;
  EXPECT_EQ(devsim::channels::kHoldCts, settings.HoldReasons());
  EXPECT_TRUE(model.Drain(milliseconds(50)).empty());
  settings.lines.cts = true;
  settings.pretend_xoff = true;
  EXPECT_EQ(devsim::channels::kHoldXon, settings.HoldReasons());
  EXPECT_TRUE(model.Drain(milliseconds(100)).empty());
  settings.pretend_xoff = false;
  settings.break_on = true;
  // Each hold stops the drain. When the break ends at 150 ms, only the following 50 ms count,
  // giving 48 characters rather than 200 ms worth.
  EXPECT_TRUE(model.Drain(milliseconds(150)).empty());
  settings.break_on = false;
  EXPECT_EQ(48u, model.Drain(milliseconds(200)).size());  // only the time since the hold ended
}

TEST(SerialModelTest, UnpacedOutputDrainsAtOnceAndTheQueueHasALimit) {
  // Limit 64 with pacing off: room falls to zero once 64 bytes are queued, and all of them drain
  // at the same instant.
  SerialModel model(64, false);
  EXPECT_EQ(64u, model.OutputRoom());
  Bytes data = Filled(64);
  model.QueueOutput(data.data(), data.size(), ModelTime(0));
  EXPECT_EQ(0u, model.OutputRoom());
  EXPECT_EQ(data, model.Drain(ModelTime(0)));
}

}  // namespace
