// The command protocol of a port's command connection: command numbers,
// the baud index and line byte, and the length of every frame the server
// sends, by its first byte.
//
// Frames are [command][n][n bytes] with little-endian numbers, except the
// acknowledgement, which is three bytes [command]['O']['K'], and report 38,
// whose byte 1 is an event byte. The receive side therefore cuts frames by
// a per-command length, never by byte 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win32/types.h"

namespace lvdrv::sio {

enum Command : std::uint8_t {
  kCmdPortSet = 16,       // baud index, line byte
  kCmdFlowControl = 17,   // four handshake bytes
  kCmdModemControl = 18,  // DTR, RTS
  kCmdLineStatus = 19,    // keep-alive; replies [19][3][DSR][CTS][DCD]
  kCmdFlush = 20,         // 0 receive, 1 transmit, 2 both
  kCmdReply22 = 22,
  kCmdSetBaud = 23,       // 32-bit rate
  kCmdXonXoff = 24,       // XON, XOFF
  kCmdBreakOn = 33,
  kCmdBreakOff = 34,
  kCmdReport = 38,        // server report: [38][b1][b2][b3]
  kCmdPoll = 39,          // server poll: [39][1][byte]
  kCmdPollAnswer = 40,    // [40][1][byte]
  kCmdPortInit = 44,      // open: settings and host name; replies like 19
  kCmdResentTimeout = 46,
  kCmdWaitOutQueue = 47,  // answered asynchronously [47][n][u16 count]
  kCmdTxFifo = 48,
  kCmdDsrSensitivity = 50,
  kCmdPretendXon = 51,
  kCmdPretendXoff = 52,
  kCmdCleanStart = 53,    // answered asynchronously [53][n][u16][u16]
  kCmdCleanStop = 54,
};

inline constexpr std::uint8_t kFlushReceive = 0;
inline constexpr std::uint8_t kFlushTransmit = 1;
inline constexpr std::uint8_t kFlushBoth = 2;

// The index of a rate in the baud table, 0xFF for any other rate.
inline constexpr BYTE kBaudIndexOther = 0xFF;
BYTE BaudIndex(DWORD rate);

// Line control as the serial requests keep it: stop bits 0 (1), 1 (1.5),
// 2 (2); parity 0 none, 1 odd, 2 even, 3 mark, 4 space; word length 5..8.
struct LineControl {
  BYTE stop_bits = 0;
  BYTE parity = 0;
  BYTE word_length = 8;
};
// The line byte of commands 16 and 44; nothing for values it cannot carry.
std::optional<BYTE> LineByte(const LineControl& line);

// The length of the server frame that starts with `command`; nothing for a
// command the driver does not know.
std::optional<std::size_t> ServerFrameLength(std::uint8_t command);

// Cuts the server's byte stream into frames. Bytes of a frame split across
// receives are kept until it is whole; several frames in one receive come
// out one by one. A frame of an unknown command takes the rest of the
// receive it started in, as nothing tells where it ends.
class FrameReassembler {
 public:
  struct Frame {
    std::vector<std::uint8_t> bytes;
    bool known = true;
  };
  // Appends one receive; the frames now whole, in order.
  std::vector<Frame> Feed(const std::uint8_t* bytes, std::size_t length);
  void Reset() { pending_.clear(); }
  std::size_t Pending() const { return pending_.size(); }

 private:
  std::vector<std::uint8_t> pending_;
};

}  // namespace lvdrv::sio
