/*
 * Serves the driver's devices over a Unix stream socket. Listen must come first: it prepares the
 * run folder, refuses when another daemon answers on the path, removes a leftover socket file and
 * binds with owner-only permissions. Serve then starts one accept thread running AcceptLoop, which
 * turns each admitted connection into a Session kept in sessions_ under sessions_mutex_. Finished
 * sessions are joined and dropped by ReapFinished on each accept, and every change to the list is
 * written to the driver's front_end_clients, which the descriptor sharing reads. Stop ends
 * accepting first, then interrupts and joins every session.
 */
#include "lvdrv/daemon/endpoint.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lvdrv/daemon/session.h"
#include "platform/os/store_paths.h"
#include "platform/win32/devio_wire.h"

namespace lvdrv::daemon {
namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  // The path must fit with its terminating NUL, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof address.sun_path) return false;
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when another daemon answers on the path.
bool SomeoneListens(const sockaddr_un& address) {
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Only a live listener accepts the connect; a socket file left by a crashed daemon refuses it,
  // and Listen then unlinks that file.
  bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return answered;
}

// Only the user running the daemon (or root) may drive the devices.
bool PeerAllowed(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  // Peers of another user are refused unless they are root.
  return peer.uid == ::geteuid() || peer.uid == 0;
}

}  // namespace

bool Endpoint::Listen(std::string& error) {
  std::string why;
  if (!lv::os::EnsurePrivateDir(lv::os::RunDir(), &why)) {
    error = lv::os::RefusedFolderText("run", lv::os::RunDir(), why);
    return false;
  }
  path_ = lv::devio::SocketPath();
  sockaddr_un address{};
  if (!MakeAddress(path_, address)) {
    error = "socket path too long: " + path_;
    return false;
  }
  if (SomeoneListens(address)) {
    error = "another lvdrvd already serves " + path_;
    return false;
  }
  ::unlink(path_.c_str());  // a socket left by a crashed daemon
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The umask of 077 is in place while bind creates the socket file, so it never exists with group
  // or other permissions before the chmod to 0600.
  mode_t old_mask = ::umask(077);
  bool bound = listen_fd_ >= 0 && ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(old_mask);
  // The backlog of 64 holds connections that arrive before Serve starts accepting.
  if (!bound || ::chmod(path_.c_str(), 0600) != 0 || ::listen(listen_fd_, 64) != 0) {
    error = "cannot listen on " + path_ + ": " + std::strerror(errno);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  stopping_.store(false);
  return true;
}

void Endpoint::Serve() {
  // Does nothing before a successful Listen or when the accept thread is already running.
  if (listen_fd_ < 0 || accept_thread_.joinable()) return;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

void Endpoint::Stop() {
  if (listen_fd_ < 0) return;
  // Set before the shutdown, so AcceptLoop, whose accept then fails, returns instead of retrying.
  stopping_.store(true);
  ::shutdown(listen_fd_, SHUT_RDWR);
  if (accept_thread_.joinable()) accept_thread_.join();
  ::close(listen_fd_);
  listen_fd_ = -1;
  ::unlink(path_.c_str());
  // The list is taken out under the lock and handled outside it; every session is interrupted
  // before any is joined, so all of them wind down at once.
  std::list<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard lock(sessions_mutex_);
    sessions.swap(sessions_);
  }
  for (auto& session : sessions) session->Interrupt();
  for (auto& session : sessions) session->Join();
  // With no sessions left, ClientShareLeft counts the whole client share as free again.
  driver_.front_end_clients.store(0);
}

void Endpoint::AcceptLoop() {
  while (!stopping_.load()) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (stopping_.load()) return;
      // Out of descriptors: it waits 10 ms and retries, since a session that ends frees some.
      if (errno == EMFILE || errno == ENFILE) {
        ::usleep(10000);  // out of descriptors: let sessions end
        continue;
      }
      // Any other accept error ends the loop.
      return;
    }
    ReapFinished();
    std::lock_guard lock(sessions_mutex_);
    // A connection from another user, or one beyond kMaxSessions (1,024), is closed without a
    // session.
    if (!PeerAllowed(fd) || sessions_.size() >= kMaxSessions) {
      ::close(fd);
      continue;
    }
    auto session = std::make_shared<Session>(driver_, fd);
    sessions_.push_back(session);
    // The count of live sessions feeds ClientShareLeft, which takes it off the client share of
    // descriptors.
    driver_.front_end_clients.store(static_cast<int>(sessions_.size()));
    session->Start();
  }
}

// Finished sessions are joined outside sessions_mutex_, so a reader thread that is still ending
// never waits on the accept thread.
void Endpoint::ReapFinished() {
  std::list<std::shared_ptr<Session>> done;
  {
    std::lock_guard lock(sessions_mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if ((*it)->Finished()) {
        done.push_back(*it);
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& session : done) session->Join();
  // Dropping the last references runs each Session's destructor, which closes its socket.
  done.clear();  // their descriptors are closed now
  std::lock_guard lock(sessions_mutex_);
  driver_.front_end_clients.store(static_cast<int>(sessions_.size()));
}

}  // namespace lvdrv::daemon
