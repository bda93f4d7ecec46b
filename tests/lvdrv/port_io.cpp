/*
 * Sends data through a port whose device echoes it and collects what comes back. The read timeouts
 * are set so that each read returns as soon as data is there. A reader thread gathers the replies
 * while this thread writes the data in pieces. The join waits for the reader to finish before its
 * collected bytes are returned.
 */
#include "tests/lvdrv/port_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "lvdrv/serial/serial_ioctl.h"
#include "lvdrv/serial/serial_state.h"

namespace lvdrvtest {

Bytes EchoRoundTrip(HANDLE port, const Bytes& data) {
  using lvdrv::serial::MAXDWORD;
  EXPECT_EQ(STATUS_SUCCESS, lv::devio::RawIoctl(port, lvdrv::serial::IOCTL_SERIAL_SET_TIMEOUTS,
                                                TimeoutBytes(MAXDWORD, MAXDWORD, 200), 0)
                                .status);
  Bytes received;
  std::thread reader([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The reader stops once as many bytes came back as were sent, or after 60 seconds, so lost
    // bytes cannot hang the test.
    while (received.size() < data.size() && std::chrono::steady_clock::now() < deadline) {
      auto r = lv::devio::RawRead(port, 32768);
      received.insert(received.end(), r.output.begin(), r.output.begin() + static_cast<std::ptrdiff_t>(r.information));
    }
  });
  constexpr std::size_t kPiece = 60 * 1024;  // one write request's frame bound
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    std::size_t n = std::min(kPiece, data.size() - at);
    auto w = lv::devio::RawWrite(port, Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                             data.begin() + static_cast<std::ptrdiff_t>(at + n)));
    EXPECT_EQ(STATUS_SUCCESS, w.status);
    EXPECT_EQ(n, w.information);
    if (w.status != STATUS_SUCCESS) break;
  }
  reader.join();
  return received;
}

}  // namespace lvdrvtest
