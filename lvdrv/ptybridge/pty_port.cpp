#include "lvdrv/ptybridge/pty_port.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "lvdrv/ptybridge/link_folder.h"
#include "lvdrv/ptybridge/port_settings.h"
#include "lvdrv/ptybridge/pty_modes.h"

namespace lvdrv::ptybridge {

PtyPort::PtyPort(const PtyPortContext& context, int com) : context_(context), com_(com) {}

std::string PtyPort::LinkPath() const { return context_.link_dir + "/COM" + std::to_string(com_); }

bool PtyPort::MakePty(std::string& error) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int packet = 1;
  out_of_files_ = master < 0 && (errno == EMFILE || errno == ENFILE);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ioctl(master, TIOCPKT, &packet) != 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    failure_ = error;
    return false;
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("no pseudo-terminal name: ") + std::strerror(errno);
    ::close(master);
    failure_ = error;
    return false;
  }
  PtyModes modes;
  modes.speed = ReadIniLine(com_).baud;
  modes.extproc = true;
  MakeRawPty(master, modes.speed);
  WritePtyModes(master, modes);
  int watch = context_.watcher.Watch(name, com_, master);
  if (watch < 0) {
    error = std::string("cannot watch ") + name + ": " + std::strerror(errno);
    ::close(master);
    failure_ = error;
    return false;
  }
  if (!ReplaceLink(LinkPath(), name, error)) {
    context_.watcher.Forget(watch);
    ::close(master);
    failure_ = error;
    return false;
  }
  master_fd_ = master;
  watch_ = watch;
  next_epoch_ = 0;
  carried_status_ = 0;
  slave_path_ = name;
  failure_.clear();
  return true;
}

void PtyPort::ClosePty() {
  if (master_fd_ < 0) return;
  // A port of the same number made since has linked its own pty.
  RemoveLinkTo(LinkPath(), slave_path_);
  context_.watcher.Forget(watch_);
  context_.retired.Retire(master_fd_, false);
  master_fd_ = -1;
  watch_ = -1;
}

void PtyPort::HangUp(const std::string& why) {
  context_.log.SayOfPort(com_, "hang-up " + why, why + "; the program's " + slave_path_ + " is hung up");
  // For a moment the port holds two ptys, and then the old one's number
  // for a while: ports hanging up at once (more programs than descriptors)
  // do it one after the other, each once its number can be kept, so that
  // this costs one descriptor at most beyond the numbers kept. Programs
  // that open the old pty meanwhile are hung up with it.
  std::lock_guard one_at_a_time(context_.hang_up_lock);
  // Stopped meanwhile: the pty goes with the port (ClosePty).
  if (!context_.retired.AwaitRoom(stop_)) return;
  const int old_master = master_fd_, old_watch = watch_;
  master_fd_ = -1;
  watch_ = -1;
  // The fresh pty takes the link first: while the old master lives, its
  // pty number cannot go to another pty, so the link never names one.
  std::string error;
  if (!MakePty(error)) {
    // No link rather than one that names a pty number about to be freed;
    // the bridge tries again every second.
    RemoveLinkTo(LinkPath(), slave_path_);
    context_.log.SayOfPort(com_, "no fresh pty " + error, "no fresh pty: " + error + "; tried again every second");
  }
  context_.watcher.Forget(old_watch);
  // The old pty hangs up; its number stays taken for an open that read
  // the link just before it moved (RetiredPtys).
  context_.retired.Retire(old_master, true);
}

bool PtyPort::EpochDue(SlaveWatch& slave) {
  for (;;) {
    SlaveTimeline::View view = slave.Look(next_epoch_);
    if (!view.end) return view.holders > 0;
    if (view.end->wrote) return true;
    slave.Served(++next_epoch_);
  }
}

void PtyPort::ServeIfDue() {
  if (!HasPty() || stop_.load()) return;
  SlaveWatch slave(context_.watcher, watch_, slave_path_);
  if (EpochDue(slave)) StartSession();
}

void PtyPort::WakeSession() {
  std::lock_guard lock(active_mutex_);
  if (!wake_) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_->fd, &one, sizeof one);
}

void PtyPort::OnSlaveEvents(int watch) {
  if (Serving()) {
    WakeSession();  // it looks itself (a hang-up may have put another pty in place)
  } else if (watch == watch_) {
    ServeIfDue();
  }
}

void PtyPort::ReapSession() {
  if (!Serving() || !session_done_.load()) return;
  session_.join();
  session_done_.store(false);
  ServeIfDue();
}

void PtyPort::StartSession() {
  session_ = std::thread([this] {
    Serve();
    session_done_.store(true);
    context_.session_ended();
  });
}

void PtyPort::RequestStop() {
  {
    std::lock_guard lock(active_mutex_);
    stop_.store(true);
    if (active_ != nullptr) active_->CancelAll();
  }
  WakeSession();
  context_.retired.WakeWaiters();  // a hang-up waiting to keep a number
}

void PtyPort::AwaitSession() {
  if (session_.joinable()) session_.join();
}

void PtyPort::Stop() {
  RequestStop();
  AwaitSession();
  ClosePty();
}

void PtyPort::Serve() {
  // A program that opened the slave while the previous one's session was
  // closing is served next, with a port session of its own.
  SlaveWatch slave(context_.watcher, watch_, slave_path_);
  std::unique_ptr<Turn> turn;
  for (;;) {
    if (!turn) turn = NextTurn(slave);
    std::unique_ptr<Turn> next;
    const Served end = stop_.load() ? Served::kStopped : ServeOnce(slave, *turn, next);
    turn = std::move(next);
    if (end != Served::kSlaveClosed || stop_.load() || !HasPty()) return;
    if (turn) continue;
    // The slave goes back to the bridge's watcher once nothing is due and
    // nothing came meanwhile.
    bool due = EpochDue(slave);
    while (!due && !slave.GiveBack()) due = EpochDue(slave);
    if (!due) return;
  }
}

std::unique_ptr<PtyPort::Turn> PtyPort::NextTurn(SlaveWatch& slave) {
  auto turn = std::make_unique<Turn>(context_.driver);
  turn->session = std::make_unique<PtySession>(turn->port, com_, master_fd_, context_.recovery, stop_, context_.log,
                                               slave, next_epoch_, std::exchange(carried_status_, 0));
  turn->session->Gather();
  return turn;
}

std::shared_ptr<SessionWake> PtyPort::MakeSessionWake(PortHandle& port, int& error) {
  auto wake = std::make_shared<SessionWake>();
  wake->fd = port.MakeSessionFile([] { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); });
  error = wake->fd < 0 ? errno : 0;
  if (wake->fd < 0) return nullptr;
  std::lock_guard lock(active_mutex_);
  wake_ = wake;
  return wake;
}

void PtyPort::CloseSessionWake() {
  std::lock_guard lock(active_mutex_);
  wake_.reset();
}

PtyPort::Served PtyPort::ServeOnce(SlaveWatch& slave, Turn& turn, std::unique_ptr<Turn>& next) {
  PortHandle& port = turn.port;
  PtySession& session = *turn.session;
  {
    std::lock_guard lock(active_mutex_);
    if (stop_.load()) return Served::kStopped;
    active_ = &port;
  }
  std::string name = "\\\\.\\COM" + std::to_string(com_);
  NTSTATUS status = port.Open(name);
  PtySession::End end = PtySession::End::kPortLost;
  int no_wake = 0;  // why the session has no eventfd (errno)
  if (NT_SUCCESS(status)) {
    // The session's descriptors come once the port is open, within what
    // the driver's open promised them: a program whose port does not open
    // (there is no room for it, say) costs none.
    std::shared_ptr<SessionWake> wake = MakeSessionWake(port, no_wake);
    if (wake) {
      // Its second descriptor: without it the slave stays with the bridge's
      // watcher.
      slave.TakeOver([&port] { return port.MakeSessionFile(NewWatchInstance); });
      if (session.Begin(std::move(wake))) end = session.Run();
      carried_status_ = session.CarriedStatus();
    }
    CloseSessionWake();
  }
  if (end == PtySession::End::kSlaveClosed && !stop_.load()) {
    // The epoch is served. The next one, when one is due, takes the bytes
    // already in the pty while this port closes (a few round trips to the
    // device).
    slave.Served(++next_epoch_);
    if (EpochDue(slave)) next = NextTurn(slave);
  }
  port.Close();
  {
    std::lock_guard lock(active_mutex_);
    active_ = nullptr;
  }
  if (stop_.load()) return Served::kStopped;
  if (no_wake != 0) {
    HangUp(std::string("no descriptor for the session: ") + std::strerror(no_wake));
    return Served::kHungUp;
  }
  if (!NT_SUCCESS(status)) {
    char why[128];
    std::snprintf(why, sizeof why, "the port did not open%s (status 0x%08X)",
                  status == STATUS_HOST_UNREACHABLE ? ": its device server cannot be reached" : "",
                  static_cast<unsigned>(status));
    HangUp(why);
    return Served::kHungUp;
  }
  if (end == PtySession::End::kPortLost) {
    HangUp("the connection to the device is lost for good");
    return Served::kHungUp;
  }
  if (end == PtySession::End::kMixed) {
    HangUp("a program opened the port as the last one closed it and wrote before that one's last bytes were "
           "read: its bytes went out with them");
    return Served::kHungUp;
  }
  return Served::kSlaveClosed;
}

}  // namespace lvdrv::ptybridge
