#include "lvdrv/ptybridge/pty_port.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "lvdrv/ptybridge/pty_session.h"

namespace lvdrv::ptybridge {

PtyPort::PtyPort(kernel::DriverObject& driver, int com, std::string link_dir, bool recovery)
    : driver_(driver), com_(com), link_dir_(std::move(link_dir)), recovery_(recovery) {}

std::string PtyPort::LinkPath() const { return link_dir_ + "/COM" + std::to_string(com_); }

bool PtyPort::Start(std::string& error) {
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  inotify_fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (wake_fd_ < 0 || inotify_fd_ < 0) {
    error = std::string("no eventfd or inotify: ") + std::strerror(errno);
    return false;
  }
  if (!MakePty(error)) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void PtyPort::RequestStop() {
  {
    std::lock_guard lock(active_mutex_);
    stop_.store(true);
    if (active_ != nullptr) active_->CancelAll();
  }
  if (wake_fd_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  }
}

void PtyPort::Stop() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
  ClosePty();
  for (int* fd : {&inotify_fd_, &wake_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool PtyPort::MakePty(std::string& error) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int packet = 1;
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ioctl(master, TIOCPKT, &packet) != 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return false;
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("no pseudo-terminal name: ") + std::strerror(errno);
    ::close(master);
    return false;
  }
  PtyModes modes;
  modes.speed = ReadIniLine(com_).baud;
  modes.extproc = true;
  MakeRawPty(master, modes.speed);
  WritePtyModes(master, modes);
  int watch = ::inotify_add_watch(inotify_fd_, name, IN_OPEN);
  if (watch < 0) {
    error = std::string("cannot watch ") + name + ": " + std::strerror(errno);
    ::close(master);
    return false;
  }
  // The link changes in one step: a program never finds it missing.
  std::string link = LinkPath();
  std::string temporary = link + ".new";
  ::unlink(temporary.c_str());
  bool linked = ::symlink(name, temporary.c_str()) == 0;
  if (!linked || ::rename(temporary.c_str(), link.c_str()) != 0) {
    int why = errno;
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      error = "cannot link " + link + ": a directory stands there";
    } else {
      error = "cannot link " + link + ": " + std::strerror(why);
    }
    if (linked) ::unlink(temporary.c_str());
    ::inotify_rm_watch(inotify_fd_, watch);
    ::close(master);
    return false;
  }
  master_fd_ = master;
  slave_path_ = name;
  return true;
}

void PtyPort::ClosePty() {
  if (master_fd_ < 0) return;
  ::unlink(LinkPath().c_str());
  ::close(master_fd_);
  master_fd_ = -1;
  TakeOpenEvents();  // the closed watch's last events
}

void PtyPort::HangUp(const std::string& why) {
  std::fprintf(stderr, "lvdrvd: COM%d: %s; the program's %s is hung up\n", com_, why.c_str(), slave_path_.c_str());
  // Closing the master hangs the slave up: reads end, writes fail, SIGHUP.
  ::close(master_fd_);
  master_fd_ = -1;
  TakeOpenEvents();
  std::string error;
  if (!MakePty(error)) std::fprintf(stderr, "lvdrvd: COM%d: %s\n", com_, error.c_str());
}

bool PtyPort::TakeOpenEvents() {
  bool opened = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = ::read(inotify_fd_, buffer, sizeof buffer);
    if (n <= 0) return opened;
    for (char* at = buffer; at < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      if (event->mask & IN_OPEN) opened = true;
      at += sizeof(inotify_event) + event->len;
    }
  }
}

bool PtyPort::MasterHungUp() const {
  pollfd fd{master_fd_, 0, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP) != 0;
}

void PtyPort::Run() {
  while (!stop_.load()) {
    pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
    }
    if (stop_.load() || master_fd_ < 0) continue;
    // An open whose program has closed the slave again is over already.
    if (TakeOpenEvents() && !MasterHungUp()) ServeOpenedSlave();
  }
}

void PtyPort::ServeOpenedSlave() {
  // A program that opened the slave while the previous one's session was
  // closing holds it now: the master shows no hang-up. Serve it too.
  while (!stop_.load() && ServeOnce() == Served::kSlaveClosed && master_fd_ >= 0 && !MasterHungUp()) {
  }
}

PtyPort::Served PtyPort::ServeOnce() {
  PortHandle port(driver_);
  {
    std::lock_guard lock(active_mutex_);
    if (stop_.load()) return Served::kStopped;
    active_ = &port;
  }
  std::string name = "\\\\.\\COM" + std::to_string(com_);
  NTSTATUS status = port.Open(name);
  PtySession::End end = PtySession::End::kPortLost;
  if (NT_SUCCESS(status)) {
    PtySession session(port, com_, master_fd_, wake_fd_, recovery_, stop_);
    if (session.Begin()) end = session.Run();
  }
  port.Close();
  {
    std::lock_guard lock(active_mutex_);
    active_ = nullptr;
  }
  TakeOpenEvents();  // opens so far belong to this session (or to the next, seen by the master)
  if (stop_.load()) return Served::kStopped;
  if (!NT_SUCCESS(status)) {
    char why[96];
    std::snprintf(why, sizeof why, "the port did not open (status 0x%08X)", static_cast<unsigned>(status));
    HangUp(why);
    return Served::kHungUp;
  }
  if (end == PtySession::End::kPortLost) {
    HangUp("the connection to the device is lost for good");
    return Served::kHungUp;
  }
  return Served::kSlaveClosed;
}

}  // namespace lvdrv::ptybridge
