// The stop signals turned into bytes on a pipe.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/os/stop_signals.h"

namespace {

bool Readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 2000) == 1;
}

TEST(StopSignalsTest, CaughtSignalsArriveInOrderAndAnIgnoredOneStaysIgnored) {
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGHUP, SIG_IGN);  // as under nohup
  const int fd = lv::os::CatchStopSignals();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lv::os::CatchStopSignals(), fd);
  EXPECT_TRUE(lv::os::TakeCaughtStopSignals().empty());

  errno = EDOM;
  ::raise(SIGTERM);
  ::raise(SIGHUP);
  ::raise(SIGINT);
  EXPECT_EQ(errno, EDOM);  // the handler keeps the interrupted code's errno
  ASSERT_TRUE(Readable(fd));
  EXPECT_EQ(lv::os::TakeCaughtStopSignals(), (std::vector<int>{SIGTERM, SIGINT}));
  EXPECT_TRUE(lv::os::TakeCaughtStopSignals().empty());
  struct sigaction hup {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &hup), 0);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);

  // A signal taken by another thread reaches the same pipe.
  std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
  ASSERT_TRUE(Readable(fd));
  EXPECT_EQ(lv::os::TakeCaughtStopSignals(), std::vector<int>{SIGTERM});
}

}  // namespace
