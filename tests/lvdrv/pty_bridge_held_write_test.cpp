// The pty bridge while a write is held (the device holds its input, or the
// connection is down): settings and flushes still reach the device, and
// nothing the program writes is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/pty_modes.h"
#include "platform/time/time_constants.h"
#include "tests/lvdrv/pty_bridge_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::CommandRecord;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;


char PatternByte(std::size_t i) { return static_cast<char>('a' + (i * 7 + i / 251) % 26); }

// Writes the pattern on from `written` until the pty takes nothing for
// 300 ms (everything on the way is full); whether a write had to wait.
bool WriteUntilHeld(int fd, std::size_t& written) {
  bool waited = false;
  char block[4096];
  for (auto quiet_since = Clock::now(); Clock::now() - quiet_since < milliseconds(300);) {
    for (std::size_t i = 0; i < sizeof block; ++i) block[i] = PatternByte(written + i);
    ssize_t n = ::write(fd, block, sizeof block);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      quiet_since = Clock::now();
    } else {
      waited |= n < 0 && errno == EAGAIN;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  return waited;
}

class PtyHeldWriteTest : public PtyBridgeTest {
 protected:
  // The bytes the port has put on its data connection so far.
  DWORD Transmitted() {
    std::lock_guard lock(Port(9)->cancel_lock);
    return Port(9)->serial.stats[1];
  }

  bool SawCommandSince(std::size_t first, std::uint8_t command) {
    auto records = server_->Serial(1)->Records();
    for (std::size_t i = first; i < records.size(); ++i) {
      if (records[i].frame[0] == command) return true;
    }
    return false;
  }
};

// The device holds its input and the program has written more than fits:
// a new baud rate and tcflush(TCOFLUSH) reach the device all the same
// (they used to wait until the device read again, and every held byte
// went out too). The flush drops what the bridge held: afterwards only
// what sat in the TCP buffers, and what the pty's line buffer kept (4 KiB
// at most), reaches the device; bytes written after the flush arrive.
TEST_F(PtyHeldWriteTest, ASettingAndATransmitFlushDoNotWaitBehindAHeldWrite) {
  START_BRIDGE(24, true, 1, PtyPeer(false));
  int fd = ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.frame[0] == 24; }));
  server_->StallData(true);
  std::size_t written = 0;
  ASSERT_TRUE(WriteUntilHeld(fd, written));

  lvdrv::ptybridge::PtyModes modes;
  ASSERT_TRUE(lvdrv::ptybridge::ReadPtyModes(fd, modes));
  modes.speed = 19200;
  ASSERT_TRUE(lvdrv::ptybridge::WritePtyModes(fd, modes));
  EXPECT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.after.baud_rate == 19200; }))
      << "the baud rate waited behind the held write";

  const std::size_t before_flush = server_->Serial(1)->Records().size();
  ASSERT_EQ(0, ::tcflush(fd, TCOFLUSH));
  // The purge's end: the clean-buffer exchange closed with command 54.
  ASSERT_TRUE(WaitUntil([&] { return SawCommandSince(before_flush, 54); })) << "no purge reached the device";
  const DWORD sent = Transmitted();
  server_->StallData(false);
  const std::string marker = "written after the flush";
  ASSERT_TRUE(WaitUntil([&] {
    ssize_t n = ::write(fd, marker.data(), marker.size());
    return n == static_cast<ssize_t>(marker.size());
  }));
  std::string got;
  EXPECT_TRUE(WaitUntil([&] {
    devsim::channels::Bytes more = server_->Serial(1)->TakePeerData();
    got.append(more.begin(), more.end());
    return got.size() >= marker.size() && got.compare(got.size() - marker.size(), marker.size(), marker) == 0;
  })) << "the bytes written after the flush did not arrive";
  const std::size_t before_marker = got.size() >= marker.size() ? got.size() - marker.size() : 0;
  // What was on the wire, the chunk being sent (1460 bytes at most) and
  // the pty's line buffer (4095): a few KiB, never what the bridge and the
  // port held besides (some 20 KiB here).
  EXPECT_LE(before_marker, sent + 8192) << "of " << written << " bytes written before the flush";
  ::close(fd);
}

// The connection is lost and reconnects are refused for a while; the
// program goes on writing. The bridge keeps what it read, stops reading
// the pty while it holds a write (so the program's writes wait), and once
// the port is connected again everything the program wrote arrives, once
// and in order.
TEST_F(PtyHeldWriteTest, WritesDuringAnOutageAreKeptAndArriveOnceInOrder) {
  START_BRIDGE(25, true, 1, PtyPeer(false));
  int fd = ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.frame[0] == 24; }));
  ASSERT_TRUE(DeviceAway(true));
  ASSERT_TRUE(WaitUntil([&] { return !Port(9)->data.Connected(); }));
  std::size_t written = 0;
  EXPECT_TRUE(WriteUntilHeld(fd, written)) << "the program's writes never had to wait";
  EXPECT_LT(written, 1u << 20) << "the bridge took more than it can hold";
  ASSERT_TRUE(DeviceAway(false));
  std::string got;
  EXPECT_TRUE(WaitUntil([&] {
    devsim::channels::Bytes more = server_->Serial(1)->TakePeerData();
    got.append(more.begin(), more.end());
    return got.size() >= written;
  })) << got.size() << " of " << written << " bytes arrived";
  std::this_thread::sleep_for(lv::timing::Scaled(milliseconds(5000)));  // anything sent twice comes meanwhile
  devsim::channels::Bytes more = server_->Serial(1)->TakePeerData();
  got.append(more.begin(), more.end());
  std::string expected;
  for (std::size_t i = 0; i < written; ++i) expected += PatternByte(i);
  EXPECT_EQ(expected.size(), got.size());
  EXPECT_TRUE(got == expected) << "the bytes arrived changed or out of order";
  ::close(fd);
}

}  // namespace
}  // namespace lvdrvtest
