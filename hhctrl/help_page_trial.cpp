/*
 * Runs one trial of a help page in a child process and watches it until it ends. Start spawns the
 * helper with one end of a socket pair as its standard input and output. Run queues the request
 * and loops on Exchange, which sends, receives and answers each part asked for through the reader,
 * while processor time comes from the helper's CPU clock and memory from /proc. The loop ends in
 * Finish, which kills and reaps the helper and settles the result, or in Broken, which first waits
 * briefly for the helper to end on its own.
 */
#include "hhctrl/help_page_trial.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "hhctrl/chm_structure.h"

extern char** environ;

namespace hhctrl {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSanitizerFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kSanitizerFactor = 4;
#else
constexpr int kSanitizerFactor = 1;
#endif
#else
constexpr int kSanitizerFactor = 1;
#endif

// How often the helper is looked at while it works.
constexpr int kWatchMs = 5;

// Low byte first: 261 (0x105) gives the bytes 05 01 00 00.
std::string LittleEndian32Bytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The helper's environment: the caller's, drawn offscreen and without the
// desktop's theme (the font it lays out with comes with the request).
std::vector<std::string> HelperEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("QT_QPA_PLATFORMTHEME=") ||
        entry.starts_with("QT_STYLE_OVERRIDE=")) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.emplace_back("QT_QPA_PLATFORM=offscreen");
  return env;
}

std::uint64_t ResidentBytes(pid_t pid) {
  // The second field of statm is the resident size in pages: 1000 pages of 4096 bytes give
  // 4096000. A file that cannot be read yields zero.
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::uint64_t pages = 0;
  std::uint64_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::chrono::microseconds CpuOf(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return std::chrono::microseconds(0);
  return std::chrono::seconds(t.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::nanoseconds(t.tv_nsec));
}

// One run of the helper, from its start to its end.
class Trial {
 public:
  Trial(const HelpPageParts::Reader& reader, const PageTrialBounds& bounds) : reader_(reader), bounds_(bounds) {}
  ~Trial() {
    if (pid_ > 0) Stop();
    if (socket_ >= 0) close(socket_);
  }

  PageTrialResult Run(const std::string& helper, const PageTrialRequest& request) {
    if (!Start(helper)) return result_;
    // All the request's frames are queued at once, and kHtml goes last, since the helper starts on
    // it.
    outgoing_ = trial::Frame(trial::kWidth, std::to_string(request.width)) +
                trial::Frame(trial::kFont, request.font.toStdString()) +
                trial::Frame(trial::kPage, request.page.toString().toStdString()) +
                trial::Frame(trial::kSheets, request.style_sheets ? "1" : "0") +
                trial::Frame(trial::kHtml, request.html);
    const Clock::time_point deadline = Clock::now() + bounds_.wall;
    for (;;) {
      if (!Exchange()) return Broken("it broke off its conversation");
      if (done_) return Finish(PageTrialResult::End::kFits);
      const std::chrono::microseconds cpu = CpuOf(cpu_clock_);
      // Before kReady the helper's time is its own start, bounded by start_cpu. After kReady, the
      // page's time is counted from cpu_at_ready_.
      if (!ready_ && cpu > bounds_.start_cpu) return Broken("it takes too long to start");
      result_.cpu = ready_ ? cpu - cpu_at_ready_ : std::chrono::microseconds(0);
      const std::uint64_t resident = ResidentBytes(pid_);
      // Processor time is checked before memory, and both before the clock, so kNoTime is given
      // only within the other bounds.
      if (result_.cpu > bounds_.cpu) return Finish(PageTrialResult::End::kTooSlow);
      if (resident > bounds_.memory_bytes) return Finish(PageTrialResult::End::kTooLarge);
      if (Clock::now() > deadline) return Finish(PageTrialResult::End::kNoTime);
    }
  }

 private:
  bool Start(const std::string& helper) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return Cannot(std::strerror(errno));
    socket_ = pair[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both standard input and standard output become the helper's end of the pair, and dup2 clears
    // close-on-exec on them, while descriptors from 3 on are closed.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The helper's own guard, for when this side is gone: beyond its start
    // and the trial, and a little more.
    const std::string cpu_seconds = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(bounds_.start_cpu + bounds_.cpu).count() + 2);
    std::vector<std::string> args = {helper, cpu_seconds};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = HelperEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, helper.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Once this process's copy of the helper's end is closed, the helper's exit makes recv return
    // 0.
    close(pair[1]);
    if (spawned != 0) {
      pid_ = 0;
      return Cannot(helper + ": " + std::strerror(spawned));
    }
    if (clock_getcpuclockid(pid_, &cpu_clock_) != 0) return Cannot("its processor time cannot be watched");
    // Non-blocking, so that send and recv in Exchange never wait beyond poll's kWatchMs.
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // Sends what waits, takes what came, and answers each part asked for;
  // false when the conversation broke.
  bool Exchange() {
    // POLLOUT is asked for only while something waits to be sent; otherwise poll would return at
    // once on every round.
    pollfd p{socket_, static_cast<short>(POLLIN | (outgoing_.empty() ? 0 : POLLOUT)), 0};
    if (poll(&p, 1, kWatchMs) < 0 && errno != EINTR) return false;
    if ((p.revents & POLLOUT) != 0) {
      // MSG_NOSIGNAL turns a closed peer into an EPIPE error, which ends the conversation, rather
      // than a SIGPIPE to this process.
      const ssize_t sent = send(socket_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (sent > 0) outgoing_.erase(0, static_cast<std::size_t>(sent));
    }
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return true;
    char buffer[65536];
    // One receive of up to 64 KiB per round: a frame near kMaxFrame arrives over several rounds,
    // and its start is kept in incoming_ until it is whole.
    const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
    if (got == 0) return false;
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    incoming_.append(buffer, static_cast<std::size_t>(got));
    bool broken = false;
    while (std::optional<trial::Parsed> frame = trial::TakeFrame(incoming_, &broken)) {
      incoming_.erase(0, frame->taken);
      // A second kReady, a kDone before kReady, or any other kind ends the conversation as broken.
      if (frame->kind == trial::kReady && !ready_) {
        ready_ = true;
        cpu_at_ready_ = CpuOf(cpu_clock_);
      } else if (frame->kind == trial::kDone && ready_) {
        done_ = true;
      } else if (frame->kind == trial::kRead || frame->kind == trial::kReadSheet) {
        result_.asked_style_sheets = result_.asked_style_sheets || frame->kind == trial::kReadSheet;
        if (!Answer(frame->payload)) return false;
      } else {
        return false;
      }
    }
    return !broken;
  }

  bool Answer(const std::string& ask) {
    const std::size_t line = ask.find('\n');
    // The ask must begin with one to ten characters and a new line. For example,
    // "2000000\nimg/a.png" asks for img/a.png with at most 1048576 bytes, as most is capped at 1
    // MiB to stay within kMaxFrame.
    if (line == std::string::npos || line == 0 || line > 10) return false;
    const std::uint64_t most = std::strtoull(ask.substr(0, line).c_str(), nullptr, 10);
    const HelpPageParts::Object object = reader_(ask.substr(line + 1), std::min<std::uint64_t>(most, 1u << 20));
    if (!object.found) {
      outgoing_ += trial::Frame(trial::kNotFound, "");
    } else if (!object.bytes) {
      outgoing_ += trial::Frame(trial::kTooLong, "");
    } else {
      outgoing_ += trial::Frame(trial::kBytes, *object.bytes);
    }
    return true;
  }

  void Stop() {
    // The helper gets SIGKILL and is then reaped, with wait4 retried on EINTR. ru_maxrss is in
    // kilobytes, so 393216 gives 402653184 bytes, exactly 384 MiB.
    kill(pid_, SIGKILL);
    rusage usage{};
    while (wait4(pid_, nullptr, 0, &usage) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    result_.peak_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  }

  PageTrialResult Finish(PageTrialResult::End end) {
    // Its time up to here is its trial's; its end is not.
    if (end == PageTrialResult::End::kFits) result_.cpu = CpuOf(cpu_clock_) - cpu_at_ready_;
    // Stop reaps the helper, so the kFits time above is read first. Stop also fills peak_bytes
    // over the helper's whole life.
    Stop();
    result_.end = end;
    // A kFits end is checked again against the peak the kernel recorded, which sampling every
    // kWatchMs can miss. Memory wins when both bounds are over.
    if (end == PageTrialResult::End::kFits) {
      if (result_.cpu > bounds_.cpu) result_.end = PageTrialResult::End::kTooSlow;
      if (result_.peak_bytes > bounds_.memory_bytes) result_.end = PageTrialResult::End::kTooLarge;
    }
    return result_;
  }

  PageTrialResult Broken(const std::string& why) {
    if (ready_) result_.cpu = CpuOf(cpu_clock_) - cpu_at_ready_;
    // A helper that ended by a fault has ended by now, or soon.
    bool crashed = false;
    // The helper gets up to 20 looks 5 ms apart, about 100 ms, to end on its own. A signal other
    // than SIGXCPU, which the processor-time limit sends, counts as a crash.
    for (int i = 0; i < 20 && pid_ > 0; ++i) {
      int status = 0;
      rusage usage{};
      const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
      if (ended == pid_) {
        pid_ = 0;
        result_.peak_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
        crashed = WIFSIGNALED(status) && WTERMSIG(status) != SIGXCPU;
      } else {
        usleep(5000);
      }
    }
    if (pid_ > 0) Stop();
    // A helper stopped by its own bound of processor time (a guard for
    // when this side is gone) went beyond the trial's.
    if (result_.cpu > bounds_.cpu) {
      result_.end = PageTrialResult::End::kTooSlow;
    } else if (result_.peak_bytes > bounds_.memory_bytes) {
      result_.end = PageTrialResult::End::kTooLarge;
    } else if (crashed) {
      result_.end = PageTrialResult::End::kCrashed;
    } else {
      result_.end = PageTrialResult::End::kCannotRun;
      result_.detail = why;
    }
    return result_;
  }

  bool Cannot(const std::string& why) {
    result_.end = PageTrialResult::End::kCannotRun;
    result_.detail = why;
    return false;
  }

  const HelpPageParts::Reader& reader_;
  PageTrialBounds bounds_;
  pid_t pid_ = 0;
  clockid_t cpu_clock_{};
  int socket_ = -1;
  std::string outgoing_;
  std::string incoming_;
  bool ready_ = false;
  // The helper's processor time at kReady is taken off later readings, so the page's time leaves
  // out the helper's start.
  std::chrono::microseconds cpu_at_ready_{0};
  bool done_ = false;
  PageTrialResult result_;
};

}  // namespace

PageTrialBounds HelpPageBounds() {
  // In field order: 500 ms of processor time, 384 MiB, 3000 ms on the clock and 2000 ms to start.
  // With sanitizers, each is four times as much.
  return {std::chrono::milliseconds(500 * kSanitizerFactor), std::uint64_t{384u << 20} * kSanitizerFactor,
          std::chrono::milliseconds(3000 * kSanitizerFactor), std::chrono::milliseconds(2000 * kSanitizerFactor)};
}

PageTrialResult TryPage(const std::string& helper, const PageTrialRequest& request,
                        const HelpPageParts::Reader& reader, const PageTrialBounds& bounds) {
  // The trial is a temporary, so its destructor kills the helper and closes the socket whatever
  // Run returns.
  return Trial(reader, bounds).Run(helper, request);
}

std::optional<std::string> TrialFault(const PageTrialResult& result) {
  switch (result.end) {
    case PageTrialResult::End::kFits: return std::nullopt;
    case PageTrialResult::End::kTooSlow: return "it asks more of the viewer than a help page may";
    case PageTrialResult::End::kTooLarge: return "it takes more memory than a help page may";
    case PageTrialResult::End::kNoTime: return "the computer is too busy to try it now";
    case PageTrialResult::End::kCrashed: return "reading it breaks the viewer";
    case PageTrialResult::End::kCannotRun: return "the viewer cannot try it (" + result.detail + ")";
  }
  return "the viewer cannot try it";
}

bool IsLasting(const PageTrialResult& result) {
  return result.end != PageTrialResult::End::kNoTime && result.end != PageTrialResult::End::kCannotRun;
}

std::string PageTrialHelper() {
  Dl_info info{};
  // dladdr on this function's own address names the library or program it was loaded from.
  // realpath resolves links, so /opt/a/lib/libx.so gives /opt/a/lib/hh_page_trial. If either call
  // fails, the path is empty.
  if (dladdr(reinterpret_cast<void*>(&PageTrialHelper), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return {};
  std::string path(resolved);
  path.erase(path.find_last_of('/') + 1);
  return path + "hh_page_trial";
}

namespace trial {

std::string Frame(char kind, std::string_view payload) {
  // Frame('W', "800") is 'W', then 03 00 00 00, then "800": eight bytes.
  return std::string(1, kind) + LittleEndian32Bytes(static_cast<std::uint32_t>(payload.size())) + std::string(payload);
}

std::uint32_t FrameLength(std::string_view head) { return LittleEndian32(head, 1); }

std::optional<Parsed> TakeFrame(std::string_view buffer, bool* broken) {
  if (buffer.size() < 5) return std::nullopt;
  const std::uint32_t length = FrameLength(buffer);
  // A length over kMaxFrame breaks the conversation from the head alone, before any of its payload
  // is waited for.
  if (length > kMaxFrame) {
    *broken = true;
    return std::nullopt;
  }
  // A frame still arriving is left in the buffer, and taken counts the five head bytes plus the
  // payload.
  if (buffer.size() - 5 < length) return std::nullopt;
  return Parsed{buffer[0], std::string(buffer.substr(5, length)), 5 + std::size_t{length}};
}

}  // namespace trial
}  // namespace hhctrl
