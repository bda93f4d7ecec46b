// The driver channels of one emulated device server: the command ports
// 966..981 and the data ports 950..965 on the device's own loopback
// address.
//
// Each port takes one session at a time; a new connection replaces the
// old one. Every connect, command frame ([cmd][n][n bytes]), data chunk
// and close is logged for tests. In black-hole mode the ports listen but
// never accept and their accept queues are kept full, so that a driver's
// connect gets no answer and runs into its timeout.
//
// With `serial` set, each port pair p is a modelled serial port
// (SerialPort, reached with Serial(p)) that answers the driver's commands,
// sends reports and polls, and loops back or plays the far end of the data.
//
// The server runs on an event loop (its own, or one shared by many
// servers): it does work only when a socket is ready, a test asks for
// something, or a serial port has bytes or answers in flight (then it
// ticks every 2 ms to pace them). An idle server costs no CPU.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/event_loop.h"
#include "devsim/channels/serial_port.h"

namespace devsim::channels {

inline constexpr std::uint16_t kFirstDataPort = 950;
inline constexpr std::uint16_t kFirstCommandPort = 966;
inline constexpr int kSerialPorts = 16;

struct ChannelOptions {
  std::uint32_t address = 0x7F000001;  // host order; must lie in 127.0.0.0/8
  bool black_hole = false;
  // Ports not listened on at all: connects to them are refused.
  std::vector<std::uint16_t> closed_ports;
  // Data sessions are accepted but never read, so senders stall.
  bool stall_data = false;
  // Model a serial port behind every port pair; none: log frames only.
  std::optional<SerialOptions> serial{};
  // The loop the server runs on, shared with other servers and started by
  // the caller (it must outlive the server); none: the server runs its own.
  EventLoop* loop = nullptr;
  // Keep every event for Events() and WaitFor() (tests). A long-running
  // program turns this off, so that nothing grows with the traffic.
  bool record_events = true;
};

// kClosed: the peer ended with a FIN (or Drop); kReset: with a reset.
// kSent: bytes the server sent on a command channel (serial ports only).
enum class ChannelEventKind { kAccepted, kCommandFrame, kData, kClosed, kReset, kReplaced, kSent };

struct ChannelEvent {
  ChannelEventKind kind;
  std::uint16_t port;  // the TCP port of the channel
  std::vector<std::uint8_t> bytes;
};

class ChannelServer {
 public:
  explicit ChannelServer(ChannelOptions options);
  ~ChannelServer() { Stop(); }
  ChannelServer(const ChannelServer&) = delete;
  ChannelServer& operator=(const ChannelServer&) = delete;

  // Binds all 32 ports; false with a message (a port in use, no right to
  // bind below 1024, an address outside loopback).
  bool Start(std::string& error);
  void Stop();

  std::vector<ChannelEvent> Events() const;
  // Waits until an event matches; false when the limit passed.
  bool WaitFor(const std::function<bool(const ChannelEvent&)>& match, std::chrono::milliseconds limit) const;
  // Sends bytes on the port's current session; false without one.
  bool Send(std::uint16_t port, const std::vector<std::uint8_t>& bytes);
  // Ends the port's current session: a reset (abortive) or a FIN.
  void Drop(std::uint16_t port, bool abortive);
  // Ends several sessions at one moment, so that nothing connects in between
  // (a driver that reconnects at the first loss finds all of them gone).
  void Drop(const std::vector<std::uint16_t>& ports, bool abortive);
  // Data sessions are read (false) or left unread (true) from now on;
  // starts as the `stall_data` option says.
  void StallData(bool stall);

  // Serial port p (1..16); null without the `serial` option.
  SerialPort* Serial(int p);
  // Refuses connects to a port (its listener closes; a session already
  // there goes on), or listens again. Returns once the loop's thread has
  // done it: false when the port is unknown or could not listen again.
  bool Refuse(std::uint16_t port, bool refuse);

  // Lifts the process's descriptor limit to what `devices` servers need
  // (32 listeners and their sessions each); false when it stays lower.
  static bool RaiseFileLimit(std::size_t devices);

 private:
  struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    int session = -1;
    std::vector<std::uint8_t> pending;  // a command frame not yet whole
    std::vector<int> fillers;           // black hole: connects that fill the queue
    bool refused = false;               // wanted state, applied on the loop's thread
    bool refusal_pending = false;       // `refused` changed and is not applied yet
    SerialPort* serial = nullptr;
    EventLoop::Watch listen_watch;
    EventLoop::Watch session_watch;
    bool session_watched = false;       // the session's reads are wanted now
  };

  // Everything after an event, on the loop's thread, under mutex_: refusals,
  // the serial ports' ticks and output, read interest and the tick timer.
  void Pump();
  void WatchListener(Listener& listener);
  void UpdateReadInterest(Listener& listener);
  void SetTicking(bool on);
  void Accept(Listener& listener);
  // Reads once from a session; false when nothing was read.
  bool Receive(Listener& listener);
  void ReadArrivedData(int serial_port);
  void CloseSession(Listener& listener, ChannelEventKind why);
  void Log(ChannelEventKind kind, std::uint16_t port, std::vector<std::uint8_t> bytes = {});
  void FillAcceptQueue(Listener& listener);
  Listener* Find(std::uint16_t port);
  bool Listen(Listener& listener, std::string& error);
  void ApplyRefusals();
  bool WantsRead(const Listener& listener) const;
  void ServeSerial(Listener& listener);
  void SendToDriver(Listener& listener);
  void EndPortSessions(int p, bool abortive);
  void EndSession(std::uint16_t port, bool abortive);
  void Wake();

  ChannelOptions options_;
  std::vector<Listener> listeners_;  // never reallocated once started: the watches stay put
  std::atomic<int> wake_fd_{-1};
  std::atomic<bool> stall_data_{false};
  int timer_fd_ = -1;
  bool ticking_ = false;
  bool started_ = false;
  std::unique_ptr<EventLoop> own_loop_;
  EventLoop* loop_ = nullptr;
  EventLoop::Watch wake_watch_;
  EventLoop::Watch timer_watch_;
  mutable std::mutex mutex_;  // guards events_, the listeners and the sessions
  mutable std::condition_variable changed_;
  std::vector<ChannelEvent> events_;
  std::vector<std::unique_ptr<SerialPort>> serial_ports_;  // index p - 1
};

}  // namespace devsim::channels
