/*
 * Runs modelled device servers in a forked child and talks to it over two pipes: the child writes
 * "ok" or its error on the report pipe and closes it, then blocks reading the end pipe until the
 * parent closes its write end. Start succeeds only once the whole report reads "ok". Stop closes
 * the parent's end of the end pipe and reaps the child.
 */
#include "tests/lvdrv/device_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "devsim/channels/channel_server.h"
#include "tests/lvdrv/driver_fixture.h"

namespace lvdrvtest {
namespace {

// The child: the servers, a word to the parent ("ok" or why not), then
// it runs until the parent closes its end (or ends).
[[noreturn]] void ServeDevices(const std::vector<DWORD>& addresses, int report_fd, int end_fd) {
  std::vector<std::unique_ptr<devsim::channels::ChannelServer>> servers;
  std::string said = "ok";
  for (DWORD address : addresses) {
    devsim::channels::SerialOptions serial;
    serial.paced = false;
    servers.push_back(std::make_unique<devsim::channels::ChannelServer>(
        devsim::channels::ChannelOptions{address, false, {}, false, serial}));
    std::string error;
    if (!StartChannels(*servers.back(), error)) {
      said = error.empty() ? "cannot listen" : error;
      break;
    }
  }
  // Closing report_fd right after the write gives the parent end of file, which ends its read loop
  // in Start.
  [[maybe_unused]] auto n = ::write(report_fd, said.data(), said.size());
  ::close(report_fd);
  char byte = 0;
  // read returns 0 once the parent closes end[1] or exits. A failed start skips the wait, so the
  // child exits at once.
  while (said == "ok" && ::read(end_fd, &byte, 1) != 0) {
  }
  servers.clear();
  ::_exit(0);
}

}  // namespace

bool DeviceProcess::Start(const std::vector<DWORD>& addresses, std::string& error) {
  int report[2], end[2];
  // O_CLOEXEC keeps these pipe ends out of any program the process later execs.
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  if (::pipe2(end, O_CLOEXEC) != 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(report[0]);
    ::close(end[1]);
    ServeDevices(addresses, report[1], end[0]);
  }
  ::close(report[1]);
  ::close(end[0]);
  end_fd_ = end[1];
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  // On a failed fork, report[1] is already closed, so the read loop above ends at once with
  // nothing said.
  if (child_ < 0 || said != "ok") {
    error = child_ < 0 ? "no child process" : said;
    // Stop closes end_fd_ and waits for a child that reported an error. That child is exiting
    // without waiting on the end pipe.
    Stop();
    return false;
  }
  return true;
}

void DeviceProcess::Stop() {
  if (end_fd_ >= 0) ::close(end_fd_);
  end_fd_ = -1;
  if (child_ > 0) ::waitpid(child_, nullptr, 0);
  child_ = -1;
}

}  // namespace lvdrvtest
