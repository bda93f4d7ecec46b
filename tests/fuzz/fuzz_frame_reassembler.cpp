// Fuzz target: the driver's reassembler of the server's command stream, fed
// the stream in receives of any sizes. No byte is lost or doubled, known
// frames have their command's length, and an unknown one ends its receive.
//
// The first byte of the input seeds the receive sizes; the rest is the
// stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lvdrv/sio/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint32_t seed = data[0] * 2654435761u + 1;
  const std::uint8_t* stream = data + 1;
  const std::size_t length = size - 1;
  lvdrv::sio::FrameReassembler reassembler;
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  while (at < length) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t receive = std::min<std::size_t>(1 + (seed >> 16) % 9, length - at);
    const std::size_t pending_before = reassembler.Pending();
    auto frames = reassembler.Feed(stream + at, receive);
    std::size_t produced = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const auto& frame = frames[i];
      if (frame.bytes.empty()) std::abort();
      if (frame.known) {
        auto expected = lvdrv::sio::ServerFrameLength(frame.bytes[0]);
        if (!expected || *expected != frame.bytes.size()) std::abort();
      } else if (i + 1 != frames.size() || reassembler.Pending() != 0) {
        std::abort();  // an unknown frame takes the rest of its receive
      }
      produced += frame.bytes.size();
      out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    }
    if (pending_before + receive != produced + reassembler.Pending()) std::abort();
    at += receive;
  }
  // Everything fed came out in order, but for what is still pending.
  if (out.size() + reassembler.Pending() != length) std::abort();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != stream[i]) std::abort();
  }
  return 0;
}
