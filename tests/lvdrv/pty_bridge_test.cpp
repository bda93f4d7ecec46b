// The pseudo-terminal bridge: programs open $LV_RUNDIR/dev/COMn like a
// Linux serial device and reach a port of a modelled device server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "devsim/channels/channel_server.h"
#include "lvdrv/ptybridge/bridge.h"
#include "lvdrv/ptybridge/port_settings.h"
#include "lvdrv/ptybridge/pty_modes.h"
#include "platform/profile/profile.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/pty_bridge_fixture.h"

namespace lvdrvtest {
namespace {

using devsim::channels::ChannelServer;
using devsim::channels::CommandRecord;
using lvdrv::ptybridge::Bytes;
using lvdrv::ptybridge::IniLine;
using lvdrv::ptybridge::PtyModes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---- settings between termios and the port ----------------------------------

struct IniCase {
  const char* text;
  DWORD baud;
  BYTE parity, word_length, stop_bits;
};

TEST(PtySettingsTest, TheWinIniLineGivesDataBitsAndParity) {
  const IniCase cases[] = {
      {"9600,n,8,1", 9600, 0, 8, 0},   {"57600,e,7,1", 57600, 2, 7, 0}, {"1200,O,5,1.5", 1200, 1, 5, 1},
      {"115200,m,6,2,x", 115200, 3, 6, 2}, {"300,s,8,1,p", 300, 4, 8, 0},   {"", 9600, 0, 8, 0},
      {"fast,q,9,3", 9600, 0, 8, 0},
  };
  for (const auto& c : cases) {
    IniLine line = lvdrv::ptybridge::ParseIniLine(c.text);
    EXPECT_EQ(c.baud, line.baud) << c.text;
    EXPECT_EQ(c.parity, line.parity) << c.text;
    EXPECT_EQ(c.word_length, line.word_length) << c.text;
    EXPECT_EQ(c.stop_bits, line.stop_bits) << c.text;
  }
}

TEST(PtySettingsTest, TwoStopBitsAreOneAndAHalfWithFiveDataBits) {
  PtyModes modes;
  modes.two_stop_bits = true;
  EXPECT_EQ((Bytes{1, 1, 5}), lvdrv::ptybridge::LineControlInput(modes, lvdrv::ptybridge::ParseIniLine("9600,o,5,1")));
  EXPECT_EQ((Bytes{2, 2, 7}), lvdrv::ptybridge::LineControlInput(modes, lvdrv::ptybridge::ParseIniLine("9600,e,7,1")));
  modes.two_stop_bits = false;
  EXPECT_EQ((Bytes{0, 0, 8}), lvdrv::ptybridge::LineControlInput(modes, IniLine{}));
}

TEST(PtySettingsTest, HandflowFollowsCrtsctsIxonAndIxoff) {
  // DTR control on, RTS control on, limits kept.
  Bytes current{0x01, 0, 0, 0, 0x40, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0};
  PtyModes modes;
  modes.rts_cts = true;
  modes.xon_in = true;
  EXPECT_EQ((Bytes{0x09, 0, 0, 0, 0x82, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0}),
            lvdrv::ptybridge::HandflowInput(modes, current));
  modes = {};
  modes.xon_out = true;
  EXPECT_EQ((Bytes{0x01, 0, 0, 0, 0x41, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0}),
            lvdrv::ptybridge::HandflowInput(modes, current));
  PtyModes back;
  ASSERT_TRUE(lvdrv::ptybridge::ModesInForce({0x00, 0xE1, 0, 0}, {2, 0, 8},
                                             lvdrv::ptybridge::HandflowInput(modes, current),
                                             {0, 0, 0, 0, 0x11, 0x13}, back));
  EXPECT_EQ(57600u, back.speed);
  EXPECT_TRUE(back.two_stop_bits);
  EXPECT_TRUE(back.xon_out);
  EXPECT_FALSE(back.rts_cts);
}

// ---- the bridge on a modelled port --------------------------------------------

TEST_F(PtyBridgeTest, EachMappedPortIsLinkedAsAPtyAndFollowsRemoval) {
  START_BRIDGE(1);
  char target[128] = {};
  ASSERT_GT(::readlink(Link().c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(0, std::string(target).rfind("/dev/pts/", 0)) << target;
  ASSERT_EQ(STATUS_SUCCESS, RemovePort(9));
  bridge_->Rescan();
  struct stat st {};
  EXPECT_NE(0, ::lstat(Link().c_str(), &st));
}

TEST_F(PtyBridgeTest, PyserialSets57600AndExchangesData) {
  if (!HavePyserial()) GTEST_SKIP() << "python3-serial (pyserial) is not installed for /usr/bin/python3";
  START_BRIDGE(2);
  int code = 0;
  std::string out = RunPython(EchoProgram(Link(), 57600, 16), code);
  EXPECT_EQ(0, code) << out;
  EXPECT_EQ("echoed\n", out);
  EXPECT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.after.baud_rate == 57600; }));
}

// The program's open of the link reaches a port whose device server
// cannot be reached: it is hung up, and lvdrvd's standard error names the
// device as unreachable, with the open's status (once 0xC000009A, which
// reads as a lack of resources).
TEST_F(PtyBridgeTest, AHangUpForAnUnreachableDeviceNamesTheDeviceUnreachable) {
  START_BRIDGE(4, false);
  ::testing::internal::CaptureStderr();
  const int fd = ::open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  bool hung_up = WaitUntil([&] {
    char byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    return n == 0 || (n < 0 && errno == EIO);
  });
  ::close(fd);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hung_up);
  EXPECT_NE(std::string::npos,
            said.find("COM9: the port did not open: its device server cannot be reached (status 0xC000023D)"))
      << said;
}

TEST_F(PtyBridgeTest, OpeningAnUnreachablePortEndsInAHangUp) {
  if (!HavePyserial()) GTEST_SKIP() << "python3-serial (pyserial) is not installed for /usr/bin/python3";
  START_BRIDGE(3, false);
  int code = 0;
  // The hang-up may come while pyserial still sets the port up (its
  // tcgetattr, tcsetattr or DTR ioctl then fails with EIO, as OSError or
  // termios.error, which pyserial passes on as it is) or at its first read
  // (SerialException): either way the program is told, at once rather
  // than after its 20 s time-out.
  std::string out = RunPython(
      "import serial, termios\n"
      "try:\n"
      "    port = serial.Serial('" + Link() + "', 9600, timeout=20)\n"
      "    data = port.read(1)\n"
      "    print('read %r' % data)\n"
      "except (serial.SerialException, OSError, termios.error) as e:\n"
      "    print('hung up')\n",
      code);
  EXPECT_EQ("hung up\n", out);
  // A fresh pty stands behind the name for the next program.
  char target[128] = {};
  EXPECT_GT(::readlink(Link().c_str(), target, sizeof target - 1), 0);
}

// Without pyserial: termios and tcflush of a program in C.
TEST_F(PtyBridgeTest, RefusedRateIsWrittenBackAndTcflushPurges) {
  START_BRIDGE(4);
  int fd = ::open(Link().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.frame[0] == 44; }));
  PtyModes modes;
  ASSERT_TRUE(lvdrv::ptybridge::ReadPtyModes(fd, modes));
  modes.speed = 38400;
  modes.two_stop_bits = true;
  ASSERT_TRUE(lvdrv::ptybridge::WritePtyModes(fd, modes));
  EXPECT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.after.baud_rate == 38400; }));
  EXPECT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.after.line_byte == 0x07; }));
  // 300000 is refused by the port: the rate in force comes back.
  modes.speed = 300000;
  modes.extproc = false;  // as a program writing a fresh termios would
  ASSERT_TRUE(lvdrv::ptybridge::WritePtyModes(fd, modes));
  auto deadline = Clock::now() + milliseconds(10000);
  PtyModes shown;
  while (Clock::now() < deadline) {
    lvdrv::ptybridge::ReadPtyModes(fd, shown);
    if (shown.speed == 38400 && shown.extproc) break;
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(38400u, shown.speed);
  EXPECT_TRUE(shown.extproc);
  // EXTPROC is set again, so a later change is still seen.
  shown.speed = 19200;
  ASSERT_TRUE(lvdrv::ptybridge::WritePtyModes(fd, shown));
  EXPECT_TRUE(WaitForRecord([](const CommandRecord& r) { return r.after.baud_rate == 19200; }));
  // Data both ways, then tcflush of input and output.
  const char text[] = "through the pty";
  ASSERT_EQ(static_cast<ssize_t>(sizeof text), ::write(fd, text, sizeof text));
  char back[sizeof text] = {};
  std::size_t got = 0;
  while (got < sizeof back && Clock::now() < deadline + milliseconds(10000)) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) == 1) got += static_cast<std::size_t>(::read(fd, back + got, sizeof back - got));
  }
  EXPECT_EQ(std::string(text, sizeof text), std::string(back, got));
  std::size_t before = server_->Serial(1)->Records().size();
  ASSERT_EQ(0, ::tcflush(fd, TCIOFLUSH));
  bool purged = false;
  for (auto limit = Clock::now() + milliseconds(10000); !purged && Clock::now() < limit;) {
    auto records = server_->Serial(1)->Records();
    for (std::size_t i = before; i < records.size(); ++i) purged |= records[i].frame[0] == 53;
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_TRUE(purged) << "no clean-buffer command after tcflush";
  ::close(fd);
}

}  // namespace
}  // namespace lvdrvtest
