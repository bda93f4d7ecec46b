// The devices' management sessions: a TCP listener on port 4900 of each
// device's own address, a random challenge per connection, the login
// check against the device's password, and every later command applied to
// the device's settings in the engine. Save-and-restart ends the session
// and keeps the device unreachable (TCP and UDP) for the restart time; the
// device then answers at its address setting when that changed (an address
// in 127.0.0.0/8 that no other device holds: other addresses are refused
// when they are set).
//
// Uploads (commands 5, 6, 8 and 11): the announced length is checked, the
// data kept as received, and the final reply sent after the flash time;
// command 11 is answered only by its final reply. Bulk reads serve the
// device's event log (command 13, emptied by command 0x54) and its user
// program's configuration (command 12, the one a command-11 upload stored).
//
// Faults per device: refuse connections, never complete them (a full
// accept queue), reset them, never answer, answer late, split replies
// across segments, or answer with a chosen status byte.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devsim/engine.h"
#include "platform/time/time_constants.h"

namespace devsim::session {

inline constexpr std::uint16_t kSessionPort = 4900;

enum class ConnectFault { kNone, kRefuse, kNeverComplete, kReset };

struct SessionFaultPlan {
  ConnectFault connect = ConnectFault::kNone;
  bool silent = false;  // commands are read but never answered
  int delay_ms = 0;     // every reply leaves this much later
  bool split = false;   // every reply in two segments, the second later
  // A status byte for a request (whole request bytes); -1 keeps the
  // device's own. Lets a test refuse one particular command.
  std::function<int(const std::vector<std::uint8_t>&)> status_for;
  int flash_ms = -1;         // an upload's flash time; -1: the server's
  bool never_flash = false;  // an upload's final reply never comes
  // Replies longer than this are cut after this many bytes and the session
  // closed (a device that goes away mid-transfer); -1: whole replies.
  int cut_reply_after = -1;
};

inline int ScaledMs(const lv::timing::TimeConstant& constant) {
  return static_cast<int>(lv::timing::Scaled(constant).count());
}

struct SessionOptions {
  std::vector<int> devices;  // engine device indices given a listener
  // Unreachable this long after save-and-restart.
  int restart_ms = ScaledMs(lv::timing::kDevsimRestart);
  // An upload's final reply comes this long after its last byte.
  int flash_ms = ScaledMs(lv::timing::kDevsimFlashTime);
  // Announced lengths of 0 or above this are refused (status 0xFB).
  std::uint32_t max_upload = 64u << 20;
  // Keep every request and upload for Requests() and Uploads() (tests). A
  // long-running program turns this off, so nothing grows with the traffic.
  bool record = true;
};

struct ReceivedUpload {
  int device;
  std::uint8_t command;
  std::uint32_t announced;
  std::vector<std::uint8_t> bytes;  // as received
};

struct LoggedRequest {
  int device;
  std::vector<std::uint8_t> bytes;  // the whole request, header included
};

class SessionServer {
 public:
  SessionServer(Engine& engine, SessionOptions options);
  ~SessionServer();
  SessionServer(const SessionServer&) = delete;
  SessionServer& operator=(const SessionServer&) = delete;

  // Binds every device's listener and starts the thread; an error text,
  // empty on success.
  std::string Start();
  void Stop();

  // Takes effect before it returns (listeners are opened or closed).
  void SetFaults(int device, SessionFaultPlan plan);
  // The device goes away for `ms` as after save-and-restart: its sessions
  // end, connects are refused and its UDP queries go unanswered until then.
  void TakeOffline(int device, int ms);

  std::vector<LoggedRequest> Requests() const;
  // Every upload received in full, in order.
  std::vector<ReceivedUpload> Uploads() const;
  // The device's event log (64-byte entries) and user program
  // configuration, as the bulk reads serve them.
  void SetEventLog(int device, std::vector<std::uint8_t> log);
  void SetUserConfig(int device, std::vector<std::uint8_t> config);
  std::vector<std::uint8_t> UserConfig(int device) const;
  // Connections of the device that are open on the device's side.
  int OpenSessions(int device) const;
  // Waits until `ready` holds (checked on every change); false after limit.
  bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) const;

 private:
  struct Listener {
    int fd = -1;
    std::vector<int> fillers;  // connects that keep a full accept queue
    ConnectFault state = ConnectFault::kNone;
    bool offline = false;
  };
  struct Session {
    int fd = -1;
    int device = 0;
    std::uint8_t challenge[4] = {};
    bool challenged = false;
    bool logged_in = false;
    std::string password;  // of this session's login
    std::vector<std::uint8_t> pending;
    // An upload whose data is coming in.
    bool uploading = false;
    bool refused = false;  // taken in but dropped, then refused
    std::vector<std::uint8_t> announcement;
    std::uint64_t remaining = 0;
    std::vector<std::uint8_t> data;
  };
  struct Outgoing {
    std::uint64_t due_ms;
    int fd;
    std::vector<std::uint8_t> bytes;
    bool close_after;  // save-and-restart: the session ends after it
  };

  void Run();
  // Milliseconds until the thread has something to do by the clock: a
  // reply due or a restart over; -1 for none.
  int NextWaitMs() const;
  void TakeOfflineRequests();
  bool ReconcileWanted();
  void Reconcile();
  void OpenListener(int device, Listener& listener, ConnectFault mode);
  void CloseListener(Listener& listener);
  void Accept(int device, Listener& listener);
  void Receive(Session& session);
  void Handle(Session& session, const std::vector<std::uint8_t>& request);
  std::vector<std::uint8_t> Answer(Session& session, const std::vector<std::uint8_t>& request,
                                   bool* restart);
  std::vector<std::uint8_t> Announce(Session& session, const std::vector<std::uint8_t>& request);
  bool AddressAcceptable(int device, const std::vector<std::uint8_t>& request) const;
  std::vector<std::uint8_t> BulkReply(int device, std::uint8_t command);
  // Takes upload data from the session's pending bytes; false while more
  // is to come.
  bool TakeUploadData(Session& session);
  void FinishUpload(Session& session);
  // close_after: the session ends once the reply is out; restart: and the
  // device is away for its restart time.
  void Queue(Session& session, std::vector<std::uint8_t> reply, bool close_after,
             std::uint64_t extra_ms = 0, bool restart = false);
  void SendDue();
  void CloseSession(int fd);
  SessionFaultPlan PlanOf(int device);
  void Changed();

  Engine& engine_;
  SessionOptions options_;
  std::map<int, Listener> listeners_;      // the thread's
  std::map<int, Session> sessions_;        // by descriptor; the thread's
  std::vector<Outgoing> outgoing_;         // the thread's
  std::map<int, std::uint64_t> restart_until_;  // the thread's
  bool restarts_changed_ = false;               // the thread's
  int wake_fd_ = -1;
  std::thread thread_;

  mutable std::mutex lock_;  // guards what follows
  mutable std::condition_variable changed_;
  bool stop_ = false;
  std::map<int, SessionFaultPlan> plans_;
  std::map<int, std::uint64_t> offline_requests_;  // device -> offline until
  std::uint64_t plan_generation_ = 0;
  std::uint64_t applied_generation_ = 0;
  std::vector<LoggedRequest> requests_;
  std::vector<ReceivedUpload> uploads_;
  std::map<int, std::vector<std::uint8_t>> event_logs_;
  std::map<int, std::vector<std::uint8_t>> user_configs_;
  std::map<int, int> open_sessions_;
};

}  // namespace devsim::session
