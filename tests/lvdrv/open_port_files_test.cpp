// An open port's descriptors under the open-file limit, as the pty bridge
// opens ports: the open promises the bridge session's own descriptors
// until the bridge attaches, so that another port opening meanwhile never
// counts them as free and the store keeps its share.
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "devsim/channels/channel_server.h"
#include "lvdrv/config/port_files.h"
#include "lvdrv/kernel/open_files.h"
#include "lvdrv/ptybridge/port_handle.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/scoped_file_limit.h"

namespace lvdrvtest {
namespace {

class OpenPortFilesTest : public DriverFixture {
 protected:
  void TearDown() override {
    DriverFixture::TearDown();
    server_.reset();
  }

  std::unique_ptr<devsim::channels::ChannelServer> server_;
};

// The first port is open and its bridge has not made its session's
// descriptors yet; the limit leaves room for one more open port beside the
// store, but not for that session too: the second port does not open. Once
// the first session attached, its descriptors count as open instead, and
// once it closed, the second port opens.
TEST_F(OpenPortFilesTest, AnOpenKeepsTheBridgeSessionsDescriptorsPromisedUntilItAttaches) {
  devsim::channels::SerialOptions serial;
  serial.paced = false;
  server_ = std::make_unique<devsim::channels::ChannelServer>(
      devsim::channels::ChannelOptions{Loopback(47, 1), false, {}, false, serial});
  std::string skipped;
  if (!StartChannels(*server_, skipped)) GTEST_SKIP() << "devsim: " << skipped;
  WriteParameters(0, 0, 1, 1);
  StartDriver();
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(47, 1), 1, 5));
  ASSERT_EQ(STATUS_SUCCESS, AddPort(Loopback(47, 1), 2, 6));

  lvdrv::ptybridge::PortHandle first(*driver_), second(*driver_);
  ASSERT_EQ(STATUS_SUCCESS, first.Open("\\\\.\\COM5"));
  const long open_now = lvdrv::kernel::OpenFileCount();
  ASSERT_GT(open_now, 0);
  ScopedFileLimit limit(open_now + lvdrv::kStoreFiles + lvdrv::kOpenPortFiles + lvdrv::kBridgeSessionFiles - 1);
  ASSERT_TRUE(limit.Set());
  EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, second.Open("\\\\.\\COM6"))
      << "the first port's session descriptors were counted as free";

  const int wake = ::eventfd(0, EFD_CLOEXEC), copy = ::dup(wake);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(STATUS_SUCCESS, first.Ioctl(lvdrv::serial::IOCTL_LVDRV_BRIDGE_ATTACH, {}, 4).status);
  EXPECT_EQ(STATUS_INSUFFICIENT_RESOURCES, second.Open("\\\\.\\COM6"));

  ::close(copy);
  ::close(wake);
  first.Close();
  // The device's ends of the first port's connections close a moment later.
  ASSERT_TRUE(WaitUntil([&] { return lvdrv::kernel::OpenFileCount() <= open_now - 2; }));
  EXPECT_EQ(STATUS_SUCCESS, second.Open("\\\\.\\COM6")) << "the promise outlived the port's session";
}

}  // namespace
}  // namespace lvdrvtest
