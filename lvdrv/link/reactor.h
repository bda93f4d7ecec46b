// The one reactor thread standing in for the transport's event handlers.
//
// Connections register a socket with a handler; the thread calls it when
// the socket is readable or the peer went away. Remove() returns only when
// no call of that handler is still running, so its owner may close the
// socket and free the handler's state right after.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <thread>

namespace lvdrv::link {

class Reactor {
 public:
  // events: EPOLLIN / EPOLLRDHUP / EPOLLHUP / EPOLLERR bits as reported.
  using Handler = std::function<void(std::uint32_t events)>;

  Reactor() = default;
  ~Reactor() { Stop(); }
  Reactor(const Reactor&) = delete;
  Reactor& operator=(const Reactor&) = delete;

  bool Start();
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // Watches the socket for `events` (EPOLL* bits); the id names it for Remove.
  std::uint64_t Add(int fd, std::uint32_t events, Handler handler);
  // Watches another set of events from now on; false when the id is gone.
  bool Modify(std::uint64_t id, std::uint32_t events);
  void Remove(std::uint64_t id);

 private:
  struct Entry {
    int fd;
    Handler handler;
  };
  void Run();

  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::uint64_t, std::shared_ptr<Entry>> entries_;
  std::uint64_t next_id_ = 1;
  std::uint64_t in_call_ = 0;
  bool stop_ = false;
};

}  // namespace lvdrv::link
