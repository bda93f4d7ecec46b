/*
 * Runs one epoll thread that passes ready descriptors to the Watch callbacks registered with Add,
 * and runs tasks that other threads hand over through Call. An eventfd, registered under the
 * loop's own wake_watch_, wakes the thread both for Stop and for queued calls. Each pass through
 * Run takes a batch of events, drains the eventfd, fires the callbacks and then runs the queued
 * tasks. Call blocks its caller on a promise until the task has run, so a queued task can live on
 * the caller's stack. Add needs the epoll descriptor that Start creates.
 */
#include "devsim/channels/event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>

namespace devsim::channels {

// A queued call. It points at the caller's function instead of copying it, which works because
// Call waits on done until the task has run.
struct EventLoop::Task {
  const std::function<void()>* work;
  std::promise<void> done;
};

bool EventLoop::Start(std::string& error) {
  // Calling Start on a loop that is already running changes nothing and reports success.
  if (thread_.joinable()) return true;
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_fd_ < 0 || wake_fd_ < 0) {
    error = std::string("cannot make the event loop: ") + std::strerror(errno);
    // Stop closes whichever of the two descriptors did open and resets both to -1.
    Stop();
    return false;
  }
  if (!Add(wake_fd_, EPOLLIN, &wake_watch_)) {
    error = std::string("cannot watch the event loop's wake-up: ") + std::strerror(errno);
    Stop();
    return false;
  }
  stop_.store(false);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void EventLoop::Stop() {
  if (thread_.joinable()) {
    stop_.store(true);
    std::uint64_t one = 1;
    ssize_t written = ::write(wake_fd_, &one, sizeof one);
    (void)written;
    thread_.join();
  }
  // Each such caller is still blocked on its promise, so running the tasks here releases it.
  RunTasks();  // calls that came too late for the thread
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
  epoll_fd_ = wake_fd_ = -1;
}

bool EventLoop::Add(int fd, std::uint32_t events, Watch* watch) {
  registrations_.fetch_add(1, std::memory_order_release);
  epoll_event event{};
  event.events = events;
  event.data.ptr = watch;
  if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0) return true;
  // If the fd is already in the set (EEXIST), MOD replaces both its events and its Watch pointer.
  return errno == EEXIST && ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event) == 0;
}

void EventLoop::Remove(int fd) {
  if (epoll_fd_ >= 0 && fd >= 0) ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
}

void EventLoop::Call(const std::function<void()>& task) {
  // Running inline on the loop thread keeps the thread from waiting on itself; with no thread,
  // there is nothing else to run the task.
  if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  Task call{&task, {}};
  std::future<void> done = call.done.get_future();
  {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(&call);
  }
  std::uint64_t one = 1;
  ssize_t written = ::write(wake_fd_, &one, sizeof one);
  (void)written;
  // Blocks until RunTasks calls set_value, so call and task stay valid for as long as they are
  // queued.
  done.wait();
}

void EventLoop::RunTasks() {
  for (;;) {
    Task* task = nullptr;
    {
      std::lock_guard lock(tasks_mutex_);
      // The lock is released before each task runs, so other threads can keep queuing; tasks run
      // in the order they were queued.
      if (tasks_.empty()) return;
      task = tasks_.front();
      tasks_.pop_front();
    }
    (*task->work)();
    task->done.set_value();
  }
}

void EventLoop::Run() {
  epoll_event events[64];
  while (!stop_.load()) {
    // A timeout of -1 sleeps until a descriptor is ready, so an idle loop does not wake and
    // rounds_ stays still.
    int count = ::epoll_wait(epoll_fd_, events, 64, -1);
    rounds_.fetch_add(1);
    (void)registrations_.load(std::memory_order_acquire);
    if (count < 0) {
      if (errno == EINTR) continue;
      // Any other epoll_wait error ends the loop, and the queued tasks still run after it.
      break;
    }
    for (int i = 0; i < count; ++i) {
      auto* watch = static_cast<Watch*>(events[i].data.ptr);
      if (watch == &wake_watch_) {
        std::uint64_t value = 0;
        // Reads until the non-blocking eventfd is empty; otherwise level-triggered epoll would
        // report it again at once.
        while (::read(wake_fd_, &value, sizeof value) > 0) {
        }
      } else if (watch->callback) {
        watch->callback(events[i].events);
      }
    }
    RunTasks();
  }
  RunTasks();
}

}  // namespace devsim::channels
