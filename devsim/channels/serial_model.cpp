/*
 * Implements the serial line model: decoding of the line byte and baud index, hold reasons derived
 * from the handshake settings, and two byte queues. Output bytes wait in output_ and leave through
 * Drain. When paced, Drain spends the line time gathered since last_drain_ as credit, in whole
 * characters. RestartPacing zeroes that credit whenever the queue starts from empty or the line is
 * held, idle or has no rate. Received bytes are read with PeekReceive and removed separately with
 * ConsumeReceive, so a caller can leave behind what it could not deliver.
 */
#include "devsim/channels/serial_model.h"

#include <algorithm>
#include <array>

namespace devsim::channels {
namespace {

// The position in the table is the baud index: index 6 is 9600, which matches the defaults in
// SerialSettings.
constexpr std::array<std::uint32_t, 19> kBaudTable = {300,    600,    1200,   2400,   4800,  7200, 9600,
                                                      19200,  38400,  57600,  115200, 230400, 460800,
                                                      921600, 150,    134,    110,    75,     50};

// A model whose clock jumps far ahead drains at most this much line time
// at once, which keeps the credit arithmetic inside 64 bits.
constexpr ModelTime kLongestStep = std::chrono::seconds(60);

}  // namespace

std::uint32_t BaudRateOfIndex(std::uint8_t index) { return index < kBaudTable.size() ? kBaudTable[index] : 0; }

LineControl DecodeLineByte(std::uint8_t line) {
  LineControl control;
  // The low two bits give 5 to 8 data bits: 0x03 gives 8.
  control.data_bits = 5 + (line & 0x03);
  control.long_stop = (line & 0x04) != 0;
  // Bits 3 to 5 select the parity, for example 0x18 gives 'M'; any code other than the five listed
  // becomes '?'.
  switch (line & 0x38) {
    case 0x00: control.parity = 'N'; break;
    case 0x10: control.parity = 'O'; break;
    case 0x08: control.parity = 'E'; break;
    case 0x18: control.parity = 'M'; break;
    case 0x20: control.parity = 'S'; break;
    default: control.parity = '?'; break;
  }
  return control;
}

std::string LineControl::Text() const {
  // A long stop means 1.5 bits only with 5 data bits: 0x03 gives "8N1", and 0x04 gives "5N1.5".
  std::string stop = !long_stop ? "1" : data_bits == 5 ? "1.5" : "2";
  return std::to_string(data_bits) + parity + stop;
}

int LineControl::HalfBitsPerCharacter() const {
  // For 8N1: 2 * (1 + 8 + 0) + 2 = 20 half-bits, which is 10 bit times.
  int stop_halves = !long_stop ? 2 : data_bits == 5 ? 3 : 4;
  return 2 * (1 + data_bits + (parity == 'N' ? 0 : 1)) + stop_halves;
}

std::uint8_t SerialSettings::HoldReasons() const {
  std::uint8_t reasons = 0;
  if (handflow.cts_handshake && !lines.cts) reasons |= kHoldCts;
  if (handflow.dsr_handshake && !lines.dsr) reasons |= kHoldDsr;
  if (pretend_xoff) reasons |= kHoldXon;
  return reasons;
}

std::size_t SerialModel::OutputRoom() const {
  return output_.size() >= output_limit_ ? 0 : output_limit_ - output_.size();
}

void SerialModel::QueueOutput(const std::uint8_t* bytes, std::size_t count, ModelTime now) {
  // While a transmit clean is running, driver bytes are dropped instead of queued.
  if (settings_.cleaning_transmit) return;
  // A queue that starts from empty begins pacing at now, so the idle time before it cannot be
  // spent as credit.
  if (output_.empty()) RestartPacing(now);
  output_.insert(output_.end(), bytes, bytes + count);
}

bool SerialModel::OutputHeld() const { return settings_.break_on || settings_.HoldReasons() != 0; }

void SerialModel::RestartPacing(ModelTime now) {
  last_drain_ = now;
  credit_ = 0;
}

Bytes SerialModel::Drain(ModelTime now) {
  // A line that is held, empty or has no rate sends nothing and restarts pacing, so waiting time
  // never turns into a burst later.
  if (output_.empty() || OutputHeld() || settings_.baud_rate == 0) {
    RestartPacing(now);
    return {};
  }
  std::size_t count = output_.size();
  if (paced_) {
    // A negative step, from a clock going backwards, counts as 0.
    ModelTime step = std::clamp(now - last_drain_, ModelTime(0), kLongestStep);
    last_drain_ = now;
    credit_ += static_cast<std::uint64_t>(step.count()) * settings_.baud_rate;
    // One character costs its half-bits times half a second of "baud".
    const std::uint64_t cost = static_cast<std::uint64_t>(settings_.Line().HalfBitsPerCharacter()) * 500'000'000ull;
    // At 9600 baud and 8N1 the cost is 20 * 5e8 = 1e10. A 1 ms step adds 1e6 * 9600 = 9.6e9, which
    // is 0 characters and is kept. The next 1 ms brings the credit to 1.92e10, which sends 1
    // character and leaves 9.2e9.
    count = std::min<std::size_t>(count, static_cast<std::size_t>(credit_ / cost));
    credit_ -= count * cost;
  }
  Bytes sent(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(count));
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(count));
  // Leftover credit is dropped once the queue is empty, so the next batch paces from its own
  // start.
  if (output_.empty()) credit_ = 0;
  return sent;
}

void SerialModel::FlushOutput() {
  output_.clear();
  credit_ = 0;
}

void SerialModel::QueueReceive(const std::uint8_t* bytes, std::size_t count) {
  if (settings_.cleaning_receive) return;
  receive_.insert(receive_.end(), bytes, bytes + count);
}

Bytes SerialModel::PeekReceive(std::size_t max) const {
  std::size_t count = std::min(max, receive_.size());
  return Bytes(receive_.begin(), receive_.begin() + static_cast<std::ptrdiff_t>(count));
}

void SerialModel::ConsumeReceive(std::size_t count) {
  // Consuming more than is buffered simply empties the buffer.
  receive_.erase(receive_.begin(), receive_.begin() + static_cast<std::ptrdiff_t>(std::min(count, receive_.size())));
}

void SerialModel::FlushReceive() { receive_.clear(); }

}  // namespace devsim::channels
