/*
 * Runs one background thread that owns every listener, session and queued reply, and waits on all
 * of them with poll plus an eventfd that other threads write to wake it. Each pass first turns
 * offline requests into restarts and, when plans or restart times changed, reopens listeners to
 * match. It then accepts connections and feeds received bytes to Receive, which frames requests
 * with 4-byte headers and routes them through Handle and Answer. Replies wait in a queue ordered
 * by due time, so delays, flash times and split segments are sent by SendDue, which may then close
 * the session. State that callers touch sits under lock_, and changed_ is signalled after each
 * update so SetFaults can block until its plan generation is applied.
 */
#include "devsim/session/session_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "devsim/model/setting_decoders.h"
#include "devsim/session/device_files.h"
#include "platform/os/clock.h"

namespace devsim::session {

namespace {

// Every request and reply starts with command, status and a big-endian 16-bit payload length.
constexpr std::size_t kHeader = 4;
constexpr std::size_t kMaxPayload = 4096;  // larger declared payloads end the session
// Delay of a split reply's second segment after its first two bytes.
constexpr int kSplitGapMs = 30;
constexpr std::size_t kReceiveChunk = 65536;

// An upload command is treated as an announcement only when its payload is exactly 4 bytes (see
// Answer).
bool IsUploadCommand(std::uint8_t command) {
  return command == 5 || command == 6 || command == 8 || command == 11;
}
constexpr std::uint8_t kUserConfigUpload = 11;
constexpr std::uint8_t kUserConfigRead = 12;
constexpr std::uint8_t kLogRead = 13;
constexpr std::uint8_t kLogClear = 0x54;

// The address is in network order; ntohl puts the first octet in the top byte, so 127.x.y.z yields
// 127.
bool IsLoopback(std::uint32_t addr) { return (ntohl(addr) >> 24) == 127; }

constexpr std::uint8_t kSetAddress = 0x21;
constexpr std::uint16_t kFirstInterface = 255;

sockaddr_in SessionAddress(std::uint32_t addr) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = addr;
  address.sin_port = htons(kSessionPort);
  return address;
}

// The length is written big-endian in bytes 2 and 3, so a 300-byte payload (0x012C) gives 0x01
// then 0x2C. Only the low 16 bits are stored.
std::vector<std::uint8_t> Reply(std::uint8_t command, std::uint8_t status,
                                const std::vector<std::uint8_t>& payload = {}) {
  std::vector<std::uint8_t> reply(kHeader + payload.size(), 0);
  reply[0] = command;
  reply[1] = status;
  reply[2] = static_cast<std::uint8_t>(payload.size() >> 8);
  reply[3] = static_cast<std::uint8_t>(payload.size());
  std::copy(payload.begin(), payload.end(), reply.begin() + kHeader);
  return reply;
}

std::uint32_t RandomChallenge() {
  // One generator per thread, seeded once from random_device.
  static thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<std::uint32_t>(generator());
}

}  // namespace

SessionServer::SessionServer(Engine& engine, SessionOptions options)
    : engine_(engine), options_(std::move(options)) {}

SessionServer::~SessionServer() { Stop(); }

// Checks the address and opens each listed device's listener before the thread exists. A bind or
// listen failure closes what was opened through Stop and returns the errno text.
std::string SessionServer::Start() {
  for (int device : options_.devices) {
    const std::uint32_t addr = engine_.AddressOf(device);
    if (!IsLoopback(addr)) return "device address outside 127.0.0.0/8";
    Listener& listener = listeners_[device];
    OpenListener(device, listener, ConnectFault::kNone);
    if (listener.fd < 0) {
      std::string error = "listen on " + AddressText(addr) + ":4900: " + std::strerror(errno);
      Stop();
      return error;
    }
  }
  // Other threads write to this counter to break the thread out of poll; Run reads it back to
  // zero.
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Reset before the thread starts, so a stop_ left set by an earlier Stop does not end the new
  // loop at once.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return {};
}

// Sets stop_ under the lock, then wakes poll so Run sees it at the top of its next pass.
// Descriptors are closed only after the join, since until then the thread owns them.
void SessionServer::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(lock_);
      stop_ = true;
    }
    std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) { /* the poll ends by itself */ }
    thread_.join();
  }
  for (auto& [fd, session] : sessions_) close(fd);
  sessions_.clear();
  for (auto& [device, listener] : listeners_) CloseListener(listener);
  listeners_.clear();
  if (wake_fd_ >= 0) close(wake_fd_);
  wake_fd_ = -1;
}

// Bumps plan_generation_ and waits on changed_ until Reconcile records that generation as applied,
// so the listener already reflects the plan when this returns. It also returns once stop_ is seen.
void SessionServer::SetFaults(int device, SessionFaultPlan plan) {
  std::unique_lock lock(lock_);
  plans_[device] = std::move(plan);
  const std::uint64_t wanted = ++plan_generation_;
  std::uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) < 0) { /* the idle poll picks it up */ }
  changed_.wait(lock, [&] { return applied_generation_ >= wanted || stop_; });
}

void SessionServer::TakeOffline(int device, int ms) {
  {
    std::lock_guard lock(lock_);
    // Negative durations count as 0. This only records the deadline on the same tick clock the
    // thread uses; the thread applies it on its next pass after the wake.
    offline_requests_[device] = lv::os::TickCount64() + static_cast<std::uint64_t>(std::max(ms, 0));
  }
  std::uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) < 0) { /* the thread is gone */ }
}

std::vector<LoggedRequest> SessionServer::Requests() const {
  std::lock_guard lock(lock_);
  return requests_;
}

std::vector<ReceivedUpload> SessionServer::Uploads() const {
  std::lock_guard lock(lock_);
  return uploads_;
}

void SessionServer::SetEventLog(int device, std::vector<std::uint8_t> log) {
  std::lock_guard lock(lock_);
  event_logs_[device] = std::move(log);
}

void SessionServer::SetUserConfig(int device, std::vector<std::uint8_t> config) {
  std::lock_guard lock(lock_);
  user_configs_[device] = std::move(config);
}

std::vector<std::uint8_t> SessionServer::UserConfig(int device) const {
  std::lock_guard lock(lock_);
  auto found = user_configs_.find(device);
  // Falls back to the factory text when neither an upload nor SetUserConfig stored one.
  return found == user_configs_.end() ? FactoryUserConfig(device) : found->second;
}

int SessionServer::OpenSessions(int device) const {
  std::lock_guard lock(lock_);
  auto found = open_sessions_.find(device);
  return found == open_sessions_.end() ? 0 : found->second;
}

// Checks ready every 5 ms rather than waiting on changed_. Returns true as soon as it holds and
// false once the limit has passed.
bool SessionServer::WaitUntil(const std::function<bool()>& ready,
                              std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void SessionServer::Changed() { changed_.notify_all(); }

// Returns a copy, so callers use the plan without holding the lock; a device without a plan gets
// the default plan with every fault off.
SessionFaultPlan SessionServer::PlanOf(int device) {
  std::lock_guard lock(lock_);
  auto found = plans_.find(device);
  return found == plans_.end() ? SessionFaultPlan{} : found->second;
}

// Always closes the old socket and fillers first, then records mode even when no socket follows.
// With kRefuse no socket exists, so connects to that address are refused. On a bind or listen
// failure, errno is restored after close so Start can report it.
void SessionServer::OpenListener(int device, Listener& listener, ConnectFault mode) {
  CloseListener(listener);
  listener.state = mode;
  if (mode == ConnectFault::kRefuse) return;
  const sockaddr_in address = SessionAddress(engine_.AddressOf(device));
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool never_complete = mode == ConnectFault::kNeverComplete;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, never_complete ? 0 : 16) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return;
  }
  listener.fd = fd;
  if (!never_complete) return;
  // Linux completes handshakes without accept: fill the queue of length one
  // (backlog 0) with our own connects; later ones stay unanswered.
  for (int i = 0; i < 2; ++i) {
    int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (filler < 0) return;
    listener.fillers.push_back(filler);
    if (connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      /* in progress: the kernel finishes the handshake */
    }
  }
  // Gives the kernel time to complete the fillers' handshakes before real clients connect, so
  // theirs find the queue full.
  usleep(50 * 1000);
}

void SessionServer::CloseListener(Listener& listener) {
  for (int fd : listener.fillers) close(fd);
  listener.fillers.clear();
  if (listener.fd >= 0) close(listener.fd);
  listener.fd = -1;
}

// Offline requests become restarts: the device's sessions end at once.
void SessionServer::TakeOfflineRequests() {
  std::map<int, std::uint64_t> requests;
  {
    std::lock_guard lock(lock_);
    // Swapping under the lock empties the shared map in one step. The rest runs unlocked because
    // restart_until_ and sessions_ belong to the thread.
    requests.swap(offline_requests_);
  }
  for (const auto& [device, until] : requests) {
    // A later request for the same device replaces its earlier deadline.
    restart_until_[device] = until;
    restarts_changed_ = true;
    engine_.DeviceFaults().SetOfflineUntil(device, until);
    // Descriptors are gathered first because CloseSession erases from sessions_, which would
    // invalidate the loop's iterator.
    std::vector<int> ending;
    for (const auto& [fd, session] : sessions_) {
      if (session.device == device) ending.push_back(fd);
    }
    for (int fd : ending) CloseSession(fd);
  }
}

// True when the listeners may have to change: new plans, a restart begun
// or one whose time is over.
bool SessionServer::ReconcileWanted() {
  if (restarts_changed_) return true;
  const std::uint64_t now = lv::os::TickCount64();
  for (const auto& [device, until] : restart_until_) {
    // A restart that has expired counts, so the listener reopens once the device is back.
    if (until <= now) return true;
  }
  // Only the generation counters need the lock; the restart state above belongs to the thread.
  std::lock_guard lock(lock_);
  return plan_generation_ != applied_generation_;
}

// Brings every listener in line with its plan and the device's restart.
void SessionServer::Reconcile() {
  const std::uint64_t now = lv::os::TickCount64();
  std::uint64_t generation;
  {
    std::lock_guard lock(lock_);
    // The generation is read before the listeners change, so a plan set during this pass stays
    // unapplied and triggers another reconcile.
    generation = plan_generation_;
  }
  // Ended restarts are dropped first, so their devices return to their planned mode in the loop
  // below.
  std::erase_if(restart_until_, [now](const auto& entry) { return entry.second <= now; });
  restarts_changed_ = false;
  for (auto& [device, listener] : listeners_) {
    ConnectFault wanted = PlanOf(device).connect;
    if (restart_until_.count(device) != 0) wanted = ConnectFault::kRefuse;
    // kReset is carried out per connection in Accept; the listener itself listens normally.
    if (wanted == ConnectFault::kReset) wanted = ConnectFault::kNone;  // reset after accept
    // A listener opened as kReset counts as normal, so switching between kNone and kReset never
    // reopens the socket.
    const ConnectFault listening = listener.state == ConnectFault::kReset ? ConnectFault::kNone
                                                                          : listener.state;
    if (wanted != listening) OpenListener(device, listener, wanted);
  }
  std::lock_guard lock(lock_);
  // Published only after the listeners have changed; this is what SetFaults waits for.
  applied_generation_ = generation;
  Changed();
}

int SessionServer::NextWaitMs() const {
  std::uint64_t next = UINT64_MAX;
  // Only the front is checked, because outgoing_ is sorted by due time.
  if (!outgoing_.empty()) next = outgoing_.front().due_ms;
  for (const auto& [device, until] : restart_until_) next = std::min(next, until);
  if (next == UINT64_MAX) return -1;
  const std::uint64_t now = lv::os::TickCount64();
  // Waits are capped at 60 s. For example, a reply due in 120 ms and a restart ending in 2 s give
  // 120.
  return next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 60'000));
}

void SessionServer::Run() {
  for (;;) {
    {
      std::lock_guard lock(lock_);
      if (stop_) return;
    }
    // Offline requests go first, so the restart they start is reconciled (listener refused) in the
    // same pass.
    TakeOfflineRequests();
    if (ReconcileWanted()) Reconcile();
    // Slot 0 is always the wake counter; owners maps each listener slot to its device, with -1 for
    // the wake slot.
    std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}};
    std::vector<int> owners{-1};
    for (auto& [device, listener] : listeners_) {
      // Never-complete listeners are not polled, so nothing accepts from their queue and it stays
      // full.
      if (listener.fd < 0 || listener.state == ConnectFault::kNeverComplete) continue;
      fds.push_back({listener.fd, POLLIN, 0});
      owners.push_back(device);
    }
    const std::size_t first_session = fds.size();
    for (auto& [fd, session] : sessions_) fds.push_back({fd, POLLIN, 0});
    // EINTR just starts another pass; any other poll error ends the loop.
    if (poll(fds.data(), fds.size(), NextWaitMs()) < 0 && errno != EINTR) return;
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t count;
      // Draining resets the eventfd to zero, so the next poll does not return at once.
      if (read(wake_fd_, &count, sizeof count) < 0) { /* nothing to take */ }
    }
    for (std::size_t i = 1; i < first_session; ++i) {
      if ((fds[i].revents & POLLIN) != 0) Accept(owners[i], listeners_[owners[i]]);
    }
    for (std::size_t i = first_session; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // Looked up again because an earlier Receive in this pass, through SendDue, may already have
      // closed this descriptor.
      auto found = sessions_.find(fds[i].fd);
      if (found != sessions_.end()) Receive(found->second);
    }
    // Sends replies whose time has come, whatever woke the poll.
    SendDue();
  }
}

void SessionServer::Accept(int device, Listener& listener) {
  int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  // The reset fault is checked per connection. A linger of zero seconds makes close send a RST
  // instead of a normal shutdown.
  if (PlanOf(device).connect == ConnectFault::kReset) {
    linger abortive{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(fd);
    return;
  }
  Session session;
  session.fd = fd;
  session.device = device;
  sessions_[fd] = session;
  // open_sessions_ is shared with callers, so it is counted under the lock and waiters are woken.
  std::lock_guard lock(lock_);
  ++open_sessions_[device];
  Changed();
}

void SessionServer::CloseSession(int fd) {
  auto found = sessions_.find(fd);
  if (found == sessions_.end()) return;
  const int device = found->second.device;
  close(fd);
  sessions_.erase(found);
  // Queued bytes for this descriptor are dropped, so a later session that reuses the number never
  // receives them.
  outgoing_.erase(std::remove_if(outgoing_.begin(), outgoing_.end(),
                                 [&](const Outgoing& o) { return o.fd == fd; }),
                  outgoing_.end());
  std::lock_guard lock(lock_);
  --open_sessions_[device];
  Changed();
}

void SessionServer::Receive(Session& session) {
  // Reads at most 64 KiB per wake; anything more stays in the socket and poll reports it again.
  std::vector<std::uint8_t> buffer(kReceiveChunk);
  ssize_t n = recv(session.fd, buffer.data(), buffer.size(), 0);
  if (n <= 0) {
    // EAGAIN and EINTR leave the session open; 0 (peer closed) or any other error closes it.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    CloseSession(session.fd);
    return;
  }
  session.pending.insert(session.pending.end(), buffer.begin(), buffer.begin() + n);
  for (;;) {
    // During an upload its bytes come first. Only once the announced length is used up are the
    // remaining bytes parsed as requests.
    if (session.uploading && !TakeUploadData(session)) return;
    if (session.pending.size() < kHeader) return;
    // Big-endian length from bytes 2 and 3: 0x01, 0x00 means 256 payload bytes.
    const std::size_t payload = static_cast<std::size_t>((session.pending[2] << 8) |
                                                         session.pending[3]);
    // Checked before waiting for the rest, so an oversized header ends the session at once.
    if (payload > kMaxPayload) {
      CloseSession(session.fd);
      return;
    }
    if (session.pending.size() < kHeader + payload) return;
    std::vector<std::uint8_t> request(session.pending.begin(),
                                      session.pending.begin() + static_cast<long>(kHeader + payload));
    session.pending.erase(session.pending.begin(),
                          session.pending.begin() + static_cast<long>(kHeader + payload));
    // Saved because Handle may close the session and leave the reference dangling.
    const int fd = session.fd;
    Handle(session, request);
    if (sessions_.find(fd) == sessions_.end()) return;  // closed by the command
  }
}

bool SessionServer::TakeUploadData(Session& session) {
  // Consumes up to the remaining count. For example, 10 remaining with 25 pending takes 10 and
  // leaves 15 for request parsing. A refused upload's bytes are consumed but not kept.
  const auto take = static_cast<std::size_t>(
      std::min<std::uint64_t>(session.remaining, session.pending.size()));
  if (!session.refused) {
    session.data.insert(session.data.end(), session.pending.begin(),
                        session.pending.begin() + static_cast<long>(take));
  }
  session.pending.erase(session.pending.begin(), session.pending.begin() + static_cast<long>(take));
  session.remaining -= take;
  if (session.remaining > 0) return false;
  FinishUpload(session);
  return true;
}

// The last byte is in: the device writes its flash, then answers.
void SessionServer::FinishUpload(Session& session) {
  session.uploading = false;
  // Announcement and data are moved out so the session is ready for the next upload; the clear
  // gives the moved-from vector a known empty state.
  const std::vector<std::uint8_t> announcement = std::move(session.announcement);
  std::vector<std::uint8_t> data = std::move(session.data);
  session.data.clear();
  const std::uint8_t command = announcement[0];
  const SessionFaultPlan plan = PlanOf(session.device);
  std::vector<std::uint8_t> reply =
      Reply(command, session.refused ? model::kStatusBadArgument : model::kStatusOk);
  if (!session.refused) {
    if (command == kUserConfigUpload) SetUserConfig(session.device, data);
    std::lock_guard lock(lock_);
    // Equals the announced length, since an accepted upload finishes only when remaining reaches
    // 0.
    const std::uint32_t announced = static_cast<std::uint32_t>(data.size());
    if (options_.record) uploads_.push_back(ReceivedUpload{session.device, command, announced, std::move(data)});
    Changed();
  }
  session.refused = false;
  // silent or never_flash send nothing, and the session stays open.
  if (plan.silent || plan.never_flash) return;
  if (plan.status_for) {
    const int status = plan.status_for(announcement);
    if (status >= 0) reply[1] = static_cast<std::uint8_t>(status);
  }
  // A plan's flash time of 0 or more wins. A plan of -1 with the options at 1500 delays the reply
  // 1500 ms, on top of delay_ms.
  const int flash = plan.flash_ms >= 0 ? plan.flash_ms : options_.flash_ms;
  Queue(session, std::move(reply), false, static_cast<std::uint64_t>(std::max(0, flash)));
}

void SessionServer::Handle(Session& session, const std::vector<std::uint8_t>& request) {
  {
    std::lock_guard lock(lock_);
    // Every framed request is recorded before it is answered, including ones that never get a
    // reply.
    if (options_.record) requests_.push_back(LoggedRequest{session.device, request});
    Changed();
  }
  const SessionFaultPlan plan = PlanOf(session.device);
  bool restart = false;
  std::vector<std::uint8_t> reply = Answer(session, request, &restart);
  // An empty reply means the command answers later (command 11) or not at all.
  if (plan.silent || reply.empty()) return;
  if (plan.status_for) {
    const int status = plan.status_for(request);
    if (status >= 0) reply[1] = static_cast<std::uint8_t>(status);
  }
  const auto cut = static_cast<std::size_t>(plan.cut_reply_after);
  // A limit of 0 or more shortens longer replies; a limit of 3 on a 20-byte reply sends 3 bytes
  // and then closes the session. Replies no longer than the limit go out whole.
  if (plan.cut_reply_after >= 0 && reply.size() > cut) {
    reply.resize(cut);
    Queue(session, std::move(reply), true);
    return;
  }
  // A restart reply both closes the session after it is sent and starts the device's restart.
  Queue(session, std::move(reply), restart, 0, restart);
}

std::vector<std::uint8_t> SessionServer::Answer(Session& session,
                                                const std::vector<std::uint8_t>& request,
                                                bool* restart) {
  const std::uint8_t command = request[0];
  // Command 0 needs no login. Each call draws a new challenge and logs the session out until
  // command 1 matches it.
  if (command == 0) {
    const std::uint32_t challenge = RandomChallenge();
    std::memcpy(session.challenge, &challenge, 4);
    session.challenged = true;
    session.logged_in = false;
    return Reply(0, model::kStatusOk, {session.challenge, session.challenge + 4});
  }
  const model::DeviceSettings settings = engine_.Settings(session.device);
  if (command == 1) {
    // Login needs an earlier challenge and exactly 16 payload bytes equal to Md5With of the
    // device's current password and that challenge.
    const std::vector<std::uint8_t> expected = model::Md5With(settings.password, session.challenge);
    const bool match = session.challenged && request.size() == kHeader + 16 &&
                       std::equal(expected.begin(), expected.end(), request.begin() + kHeader);
    session.logged_in = match;
    // The password used at login is kept and passed to ApplySetting for later commands.
    if (match) session.password = settings.password;
    return Reply(1, match ? model::kStatusOk : model::kStatusRefused);
  }
  // Every command from here on requires a successful login.
  if (!session.logged_in) return Reply(command, model::kStatusRefused);
  if (command == 2) {
    *restart = true;
    return Reply(2, model::kStatusOk);
  }
  // Address changes are checked before the engine sees them; a refused one never reaches
  // ApplySetting.
  if (command == kSetAddress && !AddressAcceptable(session.device, request)) {
    return Reply(command, model::kStatusBadArgument);
  }
  // With any other payload length an upload command falls through to ApplySetting.
  if (IsUploadCommand(command) && request.size() == kHeader + 4) return Announce(session, request);
  // Bulk reads carry no payload; with one, they also go to ApplySetting.
  if ((command == kLogRead || command == kUserConfigRead) && request.size() == kHeader) {
    return BulkReply(session.device, command);
  }
  model::CommandOutcome outcome;
  // Settings change inside the engine's ModifySettings callback, and outcome carries the status
  // and payload back out.
  engine_.ModifySettings(session.device, [&](model::DeviceSettings& s) {
    outcome = model::ApplySetting(s, request.data(), request.size(), session.password,
                                  lv::os::TickCount());
  });
  // The log is cleared only when the engine accepted the command. The empty entry then remains, so
  // later reads serve an empty log rather than the factory one.
  if (command == kLogClear && outcome.status == model::kStatusOk) {
    std::lock_guard lock(lock_);
    event_logs_[session.device].clear();
  }
  return Reply(command, outcome.status, outcome.payload);
}

// The address of the device's first interface is the address it takes at
// its next restart: it must stay in 127.0.0.0/8 and be no other device's.
bool SessionServer::AddressAcceptable(int device, const std::vector<std::uint8_t>& request) const {
  // Read as the setting's decoder reads it: bytes past the end are 0.
  std::uint8_t payload[6] = {};
  std::copy_n(request.begin() + kHeader, std::min<std::size_t>(6, request.size() - kHeader), payload);
  // Interface number is little-endian in bytes 4 and 5, and 255 and 0 both mean the first
  // interface: bytes FF 00 give 255.
  const std::uint16_t iface = static_cast<std::uint16_t>(payload[4] | (payload[5] << 8));
  if (iface != kFirstInterface && iface != 0) return true;  // another interface: no address of the device
  std::uint32_t addr = 0;
  // Copied in wire order, the same order as the addresses this file takes from AddressOf.
  std::memcpy(&addr, payload, 4);
  // An empty refusal text means the address is acceptable.
  return engine_.AddressRefusal(device, addr).empty();
}

// An upload's announcement: the data that follows is taken as data. A
// length of 0 or above the limit is refused; for command 11, which sends
// its data without waiting, the data is taken in and dropped and the
// final reply refuses it.
std::vector<std::uint8_t> SessionServer::Announce(Session& session,
                                                  const std::vector<std::uint8_t>& request) {
  const std::uint8_t command = request[0];
  // Big-endian 32-bit length in payload bytes 0 to 3: 00 01 00 00 announces 65536 bytes.
  const std::uint32_t length = static_cast<std::uint32_t>(request[4]) << 24 |
                               static_cast<std::uint32_t>(request[5]) << 16 |
                               static_cast<std::uint32_t>(request[6]) << 8 | request[7];
  // 0 and anything over max_upload are refused; with the default 64 MiB limit, 67108864 passes and
  // 67108865 does not.
  const bool acceptable = length > 0 && length <= options_.max_upload;
  // Other upload commands are refused at once and never enter upload mode, so the bytes after them
  // are parsed as requests.
  if (!acceptable && command != kUserConfigUpload) return Reply(command, model::kStatusBadArgument);
  session.uploading = true;
  session.refused = !acceptable;
  session.announcement = request;
  session.remaining = length;
  session.data.clear();
  // Memory is reserved only for accepted lengths, so a refused large announcement allocates
  // nothing.
  if (acceptable) session.data.reserve(length);
  if (command == kUserConfigUpload) {
    // A zero-length command 11 has no data to wait for, so it is finished, and refused, right
    // away.
    if (length == 0) FinishUpload(session);
    return {};  // only the final reply
  }
  return Reply(command, model::kStatusOk);
}

// A bulk read's reply: the header, the total length (big-endian), then
// the data itself.
std::vector<std::uint8_t> SessionServer::BulkReply(int device, std::uint8_t command) {
  std::vector<std::uint8_t> data;
  {
    std::lock_guard lock(lock_);
    // Both stores share one type, so a single reference picks the log map or the config map by
    // command.
    auto& store = command == kLogRead ? event_logs_ : user_configs_;
    auto found = store.find(device);
    if (found != store.end()) {
      data = found->second;
    } else {
      // Factory data is served without being stored.
      data = command == kLogRead ? FactoryEventLog() : FactoryUserConfig(device);
    }
  }
  // The 4-byte total is the header's payload, so the length field says 4 and the data follows
  // beyond it. A 192-byte log gives 00 00 00 C0, then 192 bytes.
  const auto total = static_cast<std::uint32_t>(data.size());
  std::vector<std::uint8_t> reply = Reply(command, model::kStatusOk,
                                          {static_cast<std::uint8_t>(total >> 24),
                                           static_cast<std::uint8_t>(total >> 16),
                                           static_cast<std::uint8_t>(total >> 8),
                                           static_cast<std::uint8_t>(total)});
  reply.insert(reply.end(), data.begin(), data.end());
  return reply;
}

void SessionServer::Queue(Session& session, std::vector<std::uint8_t> reply, bool close_after,
                          std::uint64_t extra_ms, bool restart) {
  const SessionFaultPlan plan = PlanOf(session.device);
  // Due time is now plus the plan's delay plus extra_ms (the flash time for uploads).
  const std::uint64_t due =
      lv::os::TickCount64() + static_cast<std::uint64_t>(plan.delay_ms) + extra_ms;
  auto add = [&](Outgoing out) {
    // upper_bound keeps the queue ordered by due time, with equal times in insertion order, so a
    // session's replies leave in the order queued.
    auto at = std::upper_bound(outgoing_.begin(), outgoing_.end(), out.due_ms,
                               [](std::uint64_t d, const Outgoing& o) { return d < o.due_ms; });
    outgoing_.insert(at, std::move(out));
  };
  // With split, a 10-byte reply due at 1000 becomes 2 bytes at 1000 and 8 bytes at 1030;
  // close_after goes only on the second part.
  if (plan.split && reply.size() > 2) {
    // The first two bytes now, the rest in a later segment.
    std::vector<std::uint8_t> rest(reply.begin() + 2, reply.end());
    reply.resize(2);
    add(Outgoing{due, session.fd, std::move(reply), false});
    add(Outgoing{due + kSplitGapMs, session.fd, std::move(rest), close_after});
  } else {
    add(Outgoing{due, session.fd, std::move(reply), close_after});
  }
  if (restart) {
    // The restart time counts from now, when the reply is queued.
    restart_until_[session.device] = lv::os::TickCount64() + static_cast<std::uint64_t>(options_.restart_ms);
    restarts_changed_ = true;
    engine_.DeviceFaults().SetOfflineUntil(session.device, restart_until_[session.device]);
    // The device comes back at its address setting: its listener opens
    // there once the restart is over.
    engine_.TakeAddressSetting(session.device);
  }
  // Anything already due leaves at once, so undelayed replies need no further poll pass.
  SendDue();
}

void SessionServer::SendDue() {
  const std::uint64_t now = lv::os::TickCount64();
  while (!outgoing_.empty() && outgoing_.front().due_ms <= now) {
    Outgoing out = std::move(outgoing_.front());
    outgoing_.erase(outgoing_.begin());
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE, and
    // MSG_DONTWAIT keeps the thread from blocking.
    if (send(out.fd, out.bytes.data(), out.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
      /* the requester went away; its close is seen on the next poll */
    }
    // CloseSession also drops the descriptor's other queued entries. The loop reads the front
    // afresh each time, so those erasures do not disturb it.
    if (out.close_after) CloseSession(out.fd);
  }
}

}  // namespace devsim::session
