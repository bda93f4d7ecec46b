/*
 * Turns baud rates into table indexes and line control into the line byte, and gives each server
 * frame's fixed length by its first byte. FrameReassembler::Feed uses that length to cut the
 * server's stream into frames, keeping a partial frame in pending_ between calls.
 */
#include "lvdrv/sio/protocol.h"

#include <array>

namespace lvdrv::sio {

namespace {
// A rate's position here is the index BaudIndex returns, so reordering entries changes what the
// server is told.
constexpr std::array<DWORD, 19> kBaudTable = {300,    600,    1200,   2400, 4800, 7200, 9600, 19200, 38400, 57600,
                                              115200, 230400, 460800, 921600, 150, 134,  110,  75,    50};
}  // namespace

BYTE BaudIndex(DWORD rate) {
  for (std::size_t i = 0; i < kBaudTable.size(); ++i) {
    if (kBaudTable[i] == rate) return static_cast<BYTE>(i);
  }
  return kBaudIndexOther;
}

std::optional<BYTE> LineByte(const LineControl& line) {
  if (line.word_length < 5 || line.word_length > 8) return std::nullopt;
  static constexpr BYTE kParityBits[] = {0x00, 0x10, 0x08, 0x18, 0x20};
  if (line.parity > 4 || line.stop_bits > 2) return std::nullopt;
  // Example: word length 7, stop_bits 2, even parity gives 2 | 0x04 | 0x08 = 0x0E; stop bits 1 and
  // 2 both set only 0x04.
  BYTE value = static_cast<BYTE>(line.word_length - 5);
  if (line.stop_bits != 0) value |= 0x04;
  return static_cast<BYTE>(value | kParityBits[line.parity]);
}

std::optional<std::size_t> ServerFrameLength(std::uint8_t command) {
  switch (command) {
    case kCmdReport:
    case kCmdWaitOutQueue:
    case kCmdReply22:
      return 4;
    case kCmdPoll:
      return 3;
    case kCmdCleanStart:
      return 6;
    case kCmdLineStatus:
    case kCmdPortInit:
      return 5;
    // Acknowledgements: of every command the driver sends, and of the
    // server replies 36, 37 and 43 that it never asks for.
    case kCmdPortSet:
    case kCmdFlowControl:
    case kCmdModemControl:
    case kCmdFlush:
    case kCmdSetBaud:
    case kCmdXonXoff:
    case kCmdBreakOn:
    case kCmdBreakOff:
    case 36:
    case 37:
    case 43:
    case kCmdResentTimeout:
    case kCmdTxFifo:
    case kCmdDsrSensitivity:
    case kCmdPretendXon:
    case kCmdPretendXoff:
    case kCmdCleanStop:
      return 3;
    default:
      return std::nullopt;
  }
}

std::vector<FrameReassembler::Frame> FrameReassembler::Feed(const std::uint8_t* bytes, std::size_t length) {
  std::vector<Frame> frames;
  std::size_t at = 0;
  while (at < length) {
    if (pending_.empty()) {
      auto size = ServerFrameLength(bytes[at]);
      // The known-command check runs only when a frame starts; a pending frame's first byte
      // already passed it.
      if (!size) {
        // Nothing tells where an unknown frame ends: it takes the rest.
        frames.push_back({std::vector<std::uint8_t>(bytes + at, bytes + length), false});
        return frames;
      }
    }
    // Example: a 5-byte frame 19 with 2 bytes pending and 10 arriving gives need 3, so take 3 and
    // 7 bytes remain for the next frame.
    std::size_t need = *ServerFrameLength(pending_.empty() ? bytes[at] : pending_[0]) - pending_.size();
    std::size_t take = need < length - at ? need : length - at;
    pending_.insert(pending_.end(), bytes + at, bytes + at + take);
    at += take;
    if (take == need) {
      frames.push_back({std::move(pending_), true});
      // A moved-from vector has no guaranteed state; clearing it makes the next pass see
      // pending_.empty() and read a new command byte.
      pending_.clear();
    }
  }
  return frames;
}

}  // namespace lvdrv::sio
