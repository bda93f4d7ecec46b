// The serial port behind one driver channel pair of an emulated device
// server: its settings as the driver last set them, the modem lines, an
// output queue that drains onto the line at the configured baud rate, and
// the receive buffer of bytes on their way to the driver.
//
// The model has no clock and no lock of its own: every call that depends
// on time takes the model time `now`, so tests can drive it with a clock
// of their own. `SerialPort` wraps it for use from several threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace devsim::channels {

using Bytes = std::vector<std::uint8_t>;
using ModelTime = std::chrono::nanoseconds;

// The baud index of commands 16 and 44; 0xFF means "the exact rate follows
// in command 23".
inline constexpr std::uint8_t kUserDefinedBaudIndex = 0xFF;
// The rate of a baud index; 0 for 0xFF and indexes outside the table.
std::uint32_t BaudRateOfIndex(std::uint8_t index);

// The line byte of commands 16 and 44, decoded.
struct LineControl {
  int data_bits = 8;    // 5..8
  char parity = 'N';    // N, O, E, M, S; '?' for a code the line byte cannot carry
  bool long_stop = false;  // 1.5 stop bits with 5 data bits, 2 otherwise
  // "8N1", "7E2", "5N1.5".
  std::string Text() const;
  // Bit times of one character (start, data, parity, stop), in halves.
  int HalfBitsPerCharacter() const;
};
LineControl DecodeLineByte(std::uint8_t line);

struct ModemLines {
  bool cts = true;
  bool dsr = true;
  bool dcd = true;
  bool ring = false;
};

// Flow control as command 17 (and 44) set it.
struct Handflow {
  bool cts_handshake = false;
  bool dsr_handshake = false;
  bool rts_handshake = false;
  bool dtr_handshake = false;
  bool auto_transmit = false;  // XON/XOFF on output
  bool auto_receive = false;   // XON/XOFF on input
};

// Hold reasons as report 38 carries them in b3 bits 0..4.
inline constexpr std::uint8_t kHoldCts = 0x01;
inline constexpr std::uint8_t kHoldDsr = 0x02;
inline constexpr std::uint8_t kHoldDcd = 0x04;
inline constexpr std::uint8_t kHoldXon = 0x08;
inline constexpr std::uint8_t kHoldXoffSent = 0x10;

struct SerialSettings {
  std::uint8_t baud_index = 6;
  std::uint32_t baud_rate = 9600;
  std::uint8_t line_byte = 0x03;  // 8N1
  Handflow handflow;
  std::uint8_t xon = 0x11;
  std::uint8_t xoff = 0x13;
  bool dtr = false;
  bool rts = false;
  ModemLines lines;  // the inputs the far side drives
  bool break_on = false;
  bool dsr_sensitivity = false;
  bool pretend_xoff = false;  // commands 52 / 51: act as if XOFF / XON came
  std::uint8_t tx_fifo = 16;
  std::uint16_t resent_timeout = 0;
  std::string host_name;
  bool cleaning_transmit = false;  // command 53 until 54: output is discarded
  bool cleaning_receive = false;   // command 53 until 54: input is discarded

  LineControl Line() const { return DecodeLineByte(line_byte); }
  std::uint8_t HoldReasons() const;
};

class SerialModel {
 public:
  // `output_limit`: the output queue's size; data beyond it stays in the
  // driver's TCP stream. `paced` false drains the output queue at once.
  SerialModel(std::size_t output_limit, bool paced) : output_limit_(output_limit), paced_(paced) {}

  SerialSettings& Settings() { return settings_; }
  const SerialSettings& Settings() const { return settings_; }

  // Output: bytes from the driver's data channel, to go out on the line.
  std::size_t OutputRoom() const;
  std::size_t OutputQueued() const { return output_.size(); }
  void QueueOutput(const std::uint8_t* bytes, std::size_t count, ModelTime now);
  // The bytes that left on the line since the last call, as many as the
  // baud rate and line format allow in the time passed; none while the
  // output is held (handshake lines, XOFF, break).
  Bytes Drain(ModelTime now);
  void FlushOutput();

  // Receive: bytes from the line, on their way to the driver.
  void QueueReceive(const std::uint8_t* bytes, std::size_t count);
  std::size_t ReceiveQueued() const { return receive_.size(); }
  Bytes PeekReceive(std::size_t max) const;
  void ConsumeReceive(std::size_t count);
  void FlushReceive();

 private:
  bool OutputHeld() const;
  // Forgets accumulated line time, so that an idle or held line does not
  // later send a burst.
  void RestartPacing(ModelTime now);

  SerialSettings settings_;
  std::size_t output_limit_;
  bool paced_;
  std::deque<std::uint8_t> output_;
  std::deque<std::uint8_t> receive_;
  ModelTime last_drain_{0};
  // Line time not yet spent on a whole character, in half-bit nanoseconds
  // times the baud rate (so that no division loses it).
  std::uint64_t credit_ = 0;
};

}  // namespace devsim::channels
