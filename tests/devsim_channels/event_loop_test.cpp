// The event loop the driver channels run on: callbacks only when a
// descriptor is ready, calls between batches, and many servers on one
// thread that sleeps while they are idle.
#include "devsim/channels/event_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "tests/devsim_channels/channel_test_support.h"

namespace {

using devsim::channels::ChannelOptions;
using devsim::channels::ChannelServer;
using devsim::channels::EventLoop;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

void Signal(int fd) {
  std::uint64_t one = 1;
  ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
}

TEST(EventLoop, CallsBackForReadyDescriptorsOnlyAndSleepsOtherwise) {
  EventLoop loop;
  std::string error;
  ASSERT_TRUE(loop.Start(error)) << error;
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::atomic<int> calls{0};
  std::thread::id caller;
  EventLoop::Watch watch{[&](std::uint32_t events) {
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0) {
    }
    caller = std::this_thread::get_id();
    if ((events & EPOLLIN) != 0) ++calls;
  }};
  ASSERT_TRUE(loop.Add(fd, EPOLLIN, &watch));
  std::this_thread::sleep_for(milliseconds(100));
  const std::uint64_t idle_rounds = loop.Rounds();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(loop.Rounds(), idle_rounds) << "the loop woke up with nothing to do";
  EXPECT_EQ(calls.load(), 0);

  Signal(fd);
  for (int i = 0; i < 200 && calls.load() == 0; ++i) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_NE(caller, std::this_thread::get_id());

  // A call runs on the loop's thread and is over when Call returns.
  std::thread::id ran_on;
  loop.Call([&] { ran_on = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, caller);

  loop.Remove(fd);
  Signal(fd);
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(calls.load(), 1);
  loop.Stop();
  ::close(fd);
}

// The devsim program's way: many channel servers on one loop. Each serves
// its own driver, one stops while the other goes on, and idle servers make
// the loop sleep.
TEST(EventLoop, ChannelServersShareOneLoop) {
  EventLoop loop;
  std::string error;
  ASSERT_TRUE(loop.Start(error)) << error;
  std::vector<std::unique_ptr<ChannelServer>> servers;
  for (int i = 0; i < 3; ++i) {
    ChannelOptions options;
    options.address = channeltest::Address(41, 1 + i);
    options.serial = devsim::channels::SerialOptions{};
    options.loop = &loop;
    servers.push_back(std::make_unique<ChannelServer>(options));
    if (!servers.back()->Start(error)) GTEST_SKIP() << "cannot bind: " << error;
  }
  // Port init (44) on port 1 of every server: each answers its own driver.
  const Bytes init = {44, 8, 6, 3, 1, 1, 0, 0, 0, 0};
  std::vector<int> drivers;
  for (int i = 0; i < 3; ++i) {
    int fd = channeltest::Connect(channeltest::Address(41, 1 + i), 966);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::send(fd, init.data(), init.size(), 0), static_cast<ssize_t>(init.size()));
    drivers.push_back(fd);
  }
  for (int fd : drivers) {
    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    std::uint8_t reply[16];
    ASSERT_GE(::recv(fd, reply, sizeof reply, 0), 5);
    EXPECT_EQ(reply[0], 44);
  }
  EXPECT_TRUE(servers[0]->Serial(1)->WaitForCommand(44, milliseconds(1000)));

  servers[1]->Stop();
  EXPECT_LT(channeltest::Connect(channeltest::Address(41, 2), 966), 0);
  const Bytes status = {19, 0};
  ASSERT_EQ(::send(drivers[2], status.data(), status.size(), 0), 2);
  EXPECT_TRUE(servers[2]->Serial(1)->WaitForCommand(19, milliseconds(2000)));

  // Connected, idle, with nothing in flight: the loop sleeps.
  std::this_thread::sleep_for(milliseconds(200));
  const std::uint64_t idle_rounds = loop.Rounds();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(loop.Rounds(), idle_rounds) << "idle servers woke the loop";
  for (int fd : drivers) ::close(fd);
  servers.clear();
  loop.Stop();
}

}  // namespace
