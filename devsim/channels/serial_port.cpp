/*
 * Wraps a SerialModel with one mutex so that the channel server's thread and a test can share it.
 * Driver command bytes go through OnCommandBytes into the reassembler and HandleFrameLocked. Its
 * replies, reports and deferred answers all pass through EmitLocked, which applies the fault rules
 * and keeps outgoing_ ordered by due time for TakeDueCommandOutput. Tick drains the model's output
 * queue into the receive buffer (loopback) or into peer_received_ (scripted peer), then answers
 * the deferred commands that fell due. The test-side methods call wake_ after releasing the lock,
 * and changed_ wakes the waits on records and peer data.
 */
#include "devsim/channels/serial_port.h"

#include <algorithm>
#include <utility>

namespace devsim::channels {

SerialPort::SerialPort(int number, SerialOptions options, std::function<void()> wake)
    : number_(number),
      options_(std::move(options)),
      wake_(std::move(wake)),
      model_(options_.output_limit, options_.paced) {}

ModelTime SerialPort::Now() const {
  // A configured clock takes precedence; otherwise the time is the steady clock's time since its
  // epoch, in nanoseconds.
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<ModelTime>(std::chrono::steady_clock::now().time_since_epoch());
}

SerialSettings SerialPort::Settings() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller gets a consistent snapshot.
  return model_.Settings();
}

std::size_t SerialPort::OutputQueued() const {
  std::lock_guard lock(mutex_);
  return model_.OutputQueued();
}

std::size_t SerialPort::ReceiveQueued() const {
  std::lock_guard lock(mutex_);
  return model_.ReceiveQueued();
}

std::vector<CommandRecord> SerialPort::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

bool SerialPort::WaitForRecord(const std::function<bool(const CommandRecord&)>& match,
                               std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // The predicate scans every record each time it is checked, so a record that arrived before the
  // wait started also counts.
  return changed_.wait_for(lock, limit, [&] { return std::any_of(records_.begin(), records_.end(), match); });
}

bool SerialPort::WaitForCommand(std::uint8_t command, std::chrono::milliseconds limit) const {
  // Matches on the first byte of the frame, which is the command number.
  return WaitForRecord([command](const CommandRecord& record) { return record.frame[0] == command; }, limit);
}

// Queues a frame for the command channel through the faults; false
// without a command session. Once a fault has chosen to end the session,
// nothing more goes out on it.
bool SerialPort::EmitLocked(std::uint8_t command, Bytes frame) {
  if (!connected_) return false;
  if (end_ != SessionEnd::kNone) return true;
  // Fault delays run on the steady clock, not the model clock, which matches the time_point that
  // TakeDueCommandOutput is given.
  FaultedOutput out = faults_.Apply(command, std::move(frame), std::chrono::steady_clock::now());
  if (out.end != SessionEnd::kNone) end_ = out.end;
  for (auto& chunk : out.chunks) outgoing_.push_back(std::move(chunk));
  // A stable sort on due time lets chunks delayed by a fault fall behind later frames, while
  // chunks due at the same moment keep the order they were emitted in.
  std::stable_sort(outgoing_.begin(), outgoing_.end(),
                   [](const TimedChunk& a, const TimedChunk& b) { return a.due < b.due; });
  return true;
}

bool SerialPort::ReportLocked(std::uint8_t b1, std::uint8_t b2) {
  const SerialSettings& settings = model_.Settings();
  // b3 combines the current hold reasons with the clean-buffer flag, so every report carries both.
  auto b3 = static_cast<std::uint8_t>(settings.HoldReasons() |
                                      (options_.supports_clean_buffer ? kReportCleanBufferSupported : 0));
  return EmitLocked(kEventReport, EventReport(b1, b2, b3));
}

bool SerialPort::SetModemLines(const ModemLines& lines) {
  bool sent = false;
  {
    std::lock_guard lock(mutex_);
    ModemLines& now = model_.Settings().lines;
    // Ring counts as changed only when it rises; the other lines count on any change. The
    // comparison uses the old lines, so it must come before they are overwritten.
    ModemChange changed{now.cts != lines.cts, now.dsr != lines.dsr, lines.ring && !now.ring, now.dcd != lines.dcd};
    now = lines;
    sent = ReportLocked(kReportModemStatus, ModemStatusByte(lines, changed));
  }
  // wake_ is called after the lock is released, whether or not a report was queued.
  wake_();
  return sent;
}

bool SerialPort::InjectLineErrors(std::uint8_t errors) {
  bool sent = false;
  {
    std::lock_guard lock(mutex_);
    // Only the low five bits of errors become b1; b2 is 0.
    sent = ReportLocked(static_cast<std::uint8_t>(errors & 0x1F), 0);
  }
  wake_();
  return sent;
}

bool SerialPort::SendReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  bool sent = false;
  {
    std::lock_guard lock(mutex_);
    sent = EmitLocked(kEventReport, EventReport(b1, b2, b3));
  }
  wake_();
  return sent;
}

bool SerialPort::SendPoll(std::uint8_t byte) {
  bool sent = false;
  {
    std::lock_guard lock(mutex_);
    // The poll byte is remembered even without a session, and HandleFrameLocked checks a later 40
    // against it.
    last_poll_ = byte;
    sent = EmitLocked(kPoll, PollRequest(byte));
  }
  wake_();
  return sent;
}

bool SerialPort::SendRaw(const Bytes& bytes) {
  bool sent = false;
  {
    std::lock_guard lock(mutex_);
    // An empty frame has no command byte and is refused before it reaches EmitLocked.
    sent = !bytes.empty() && EmitLocked(bytes[0], bytes);
  }
  wake_();
  return sent;
}

void SerialPort::PushPeerData(const Bytes& bytes) {
  {
    std::lock_guard lock(mutex_);
    model_.QueueReceive(bytes.data(), bytes.size());
  }
  wake_();
}

Bytes SerialPort::TakePeerData() {
  std::lock_guard lock(mutex_);
  // Hands over everything collected so far and leaves the buffer empty.
  return std::exchange(peer_received_, {});
}

bool SerialPort::WaitForPeerData(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return peer_received_.size() >= count; });
}

void SerialPort::AddFault(const FaultRule& rule) {
  std::lock_guard lock(mutex_);
  faults_.Add(rule);
}

void SerialPort::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.Clear();
}

// A new command session starts clean: nothing half-received, no answers
// owed to the old one, no clean-buffer run left over.
void SerialPort::SetCommandConnected(bool connected) {
  std::lock_guard lock(mutex_);
  connected_ = connected;
  reassembler_.Clear();
  deferred_.clear();
  outgoing_.clear();
  faults_.ForgetHeld();
  end_ = SessionEnd::kNone;
  model_.Settings().cleaning_transmit = false;
  model_.Settings().cleaning_receive = false;
}

void SerialPort::OnCommandBytes(const std::uint8_t* bytes, std::size_t count) {
  std::lock_guard lock(mutex_);
  reassembler_.Feed(bytes, count);
  while (auto frame = reassembler_.Next()) HandleFrameLocked(*frame);
  changed_.notify_all();
}

void SerialPort::HandleFrameLocked(const Bytes& frame) {
  // The time is read once, so every step for this frame, including the deferred check, uses the
  // same now.
  ModelTime now = Now();
  CommandOutcome outcome = HandleCommand(frame, model_, {now, options_.supports_clean_buffer});
  // For a poll answer, frame[2] is compared with the byte of the last SendPoll.
  if (frame[0] == kPollAnswer) {
    bool matches = last_poll_ && *last_poll_ == frame[2];
    outcome.meaning += matches ? " (answers the last poll)" : " (no poll sent with that byte)";
  }
  if (options_.record_commands) records_.push_back({frame, outcome.meaning, model_.Settings()});
  if (!outcome.reply.empty()) EmitLocked(frame[0], std::move(outcome.reply));
  if (outcome.report_follows && options_.report_after_init) {
    // This report carries the lines with no change bits set.
    ReportLocked(kReportModemStatus, ModemStatusByte(model_.Settings().lines, {}));
  }
  if (outcome.deferred) {
    deferred_.push_back(*outcome.deferred);
    // Checking at once lets a 53, or a 47 with an empty output queue, be answered without waiting
    // for a Tick.
    AnswerDueLocked(now);
  }
}

std::size_t SerialPort::OutputRoom() const {
  std::lock_guard lock(mutex_);
  return model_.OutputRoom();
}

void SerialPort::OnDriverData(const std::uint8_t* bytes, std::size_t count) {
  std::lock_guard lock(mutex_);
  // Only queues the bytes; they leave the model in Tick.
  model_.QueueOutput(bytes, count, Now());
}

void SerialPort::Tick() {
  std::lock_guard lock(mutex_);
  ModelTime now = Now();
  Bytes sent = model_.Drain(now);
  if (!sent.empty()) {
    // In loopback, the drained bytes become receive data for the driver at the time they would
    // have left the line.
    if (options_.mode == DataMode::kLoopback) {
      model_.QueueReceive(sent.data(), sent.size());
    } else {
      peer_received_.insert(peer_received_.end(), sent.begin(), sent.end());
      changed_.notify_all();
    }
  }
  AnswerDueLocked(now);
}

// 47 is answered once the output queue is empty or its time is up, with
// what is still queued; 53 right after its clean.
void SerialPort::AnswerDueLocked(ModelTime now) {
  for (auto it = deferred_.begin(); it != deferred_.end();) {
    bool is_output_wait = it->command == kWaitOutputQueue;
    // A 47 is kept while output is still queued and its due time has not come: with 100 bytes
    // queued and due still ahead, it stays. Every other deferred command is answered on the first
    // pass.
    if (is_output_wait && model_.OutputQueued() != 0 && now < it->due) {
      ++it;
      continue;
    }
    Bytes answer = is_output_wait ? OutputQueueAnswer(model_.OutputQueued())
                                  : CleanBufferAnswer(model_.OutputQueued(), model_.ReceiveQueued());
    EmitLocked(it->command, std::move(answer));
    it = deferred_.erase(it);
  }
}

std::vector<Bytes> SerialPort::TakeDueCommandOutput(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::vector<Bytes> due;
  auto it = outgoing_.begin();
  // outgoing_ is sorted by due time, so the first chunk that is not yet due ends the run.
  for (; it != outgoing_.end() && it->due <= now; ++it) due.push_back(std::move(it->bytes));
  outgoing_.erase(outgoing_.begin(), it);
  return due;
}

SessionEnd SerialPort::TakeSessionEnd() {
  std::lock_guard lock(mutex_);
  // Taking the end resets it to kNone, so each end is reported only once.
  return std::exchange(end_, SessionEnd::kNone);
}

// Peeking and consuming separately lets a caller remove only the bytes it delivered and leave the
// rest for the next peek.
Bytes SerialPort::PeekToDriver(std::size_t max) const {
  std::lock_guard lock(mutex_);
  return model_.PeekReceive(max);
}

void SerialPort::ConsumeToDriver(std::size_t count) {
  std::lock_guard lock(mutex_);
  model_.ConsumeReceive(count);
}

bool SerialPort::Busy() const {
  std::lock_guard lock(mutex_);
  // The port is busy while either queue holds bytes, an answer is owed or command output is still
  // pending.
  return model_.OutputQueued() != 0 || model_.ReceiveQueued() != 0 || !deferred_.empty() || !outgoing_.empty();
}

}  // namespace devsim::channels
