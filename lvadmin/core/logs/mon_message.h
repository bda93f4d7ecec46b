// TMonMessage, the event log: when a monitored device server, or one of
// its monitored serial ports, stops answering and when it answers again.
//
// Device workers add events (AddAliveEvent); only the GUI thread's message
// timer moves them into the "Monitor-Log" view (FlushToView), echoing them
// into the alert box when the user asked for that. Events are drained by
// sequence number: an event whose switch is off when it is drained is
// skipped without disturbing the rows of the others.
//
// Locking: the log's lock is a leaf, taken after a worker's own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <utility>
#include <string>

#include "lvadmin/core/logs/log_file.h"
#include "lvadmin/core/logs/sequenced_queue.h"
#include "lvadmin/core/logs/shown_rows.h"
#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvapi/lvapi.h"

namespace lv::core {

inline constexpr int kEventKindServer = 0;
inline constexpr int kEventKindPort = 1;
inline constexpr int kEventServerAlive = 3;  // the event numbers workers pass
inline constexpr int kEventPortAlive = 5;

struct MonMessageEntry {
  std::uint32_t sequence = 0;
  int kind = kEventKindServer;
  LogClock::time_point time;
  std::string text;
};

class TMonMessage {
 public:
  // switches: SvrMonAliveLog, PortMonAliveLog and MonEventWindow.
  explicit TMonMessage(const ProgramSettings& switches = ProcessSettings(),
                       const MessageTexts& texts = ProcessTexts(),
                       DateTimeText time_text = DefaultDateTimeText);
  TMonMessage(const TMonMessage&) = delete;
  TMonMessage& operator=(const TMonMessage&) = delete;

  // --- Any thread ---------------------------------------------------------
  // An alive change of a device (kind 0, event 3) or of its port
  // port_index (kind 1, event 5), logged when its switch is on: "LV-7210S
  // (10.0.0.5) Port1 is alive again." / "LV-7210S (10.0.0.5) is lost
  // connection.".
  void AddAliveEvent(const _DS_INFO& device, int kind, int event, int port_index, bool alive);
  // Adds an event when the log is enabled; drops it silently otherwise.
  void AddEvent(std::string text, int kind);
  bool Enabled() const { return enabled_.load(); }
  std::size_t QueueLength() const { return queue_.Size(); }
  std::uint32_t Counter() const { return queue_.Counter(); }

  // --- GUI thread -----------------------------------------------------------
  // Sets the view and the alert box (may be null), enables the log and
  // hides the box.
  void AttachView(LogView* view, AlertBoxView* alert_box);
  void SetEnabled(bool enabled) { enabled_.store(enabled); }
  // The date-and-time text of the rows shown from now on (the user
  // interface gives the locale's forms).
  void SetDateTimeText(DateTimeText time_text) { time_text_ = std::move(time_text); }
  // The message timer's tick. When it echoes an event into a hidden alert
  // box, it shows the box and leaves the remaining events to the next tick.
  void FlushToView();
  void Clear();
  const std::deque<LogRow>& Rows() const { return shown_.Rows(); }
  LogSaveResult SaveToFile(const std::string& path) const { return SaveLogRows(path, Rows()); }
  LogSaveResult SaveToFile(const LogFileChooser& choose) const { return SaveLogRows(choose, Rows()); }

 private:
  bool SwitchOn(int kind) const;
  // Echoes one event into the alert box; true when the box had to be shown.
  bool Echo(const std::string& line);

  const ProgramSettings& switches_;
  const MessageTexts& texts_;
  DateTimeText time_text_;
  std::atomic<bool> enabled_{false};
  SequencedQueue<MonMessageEntry> queue_;

  ShownRows shown_;                    // GUI thread
  AlertBoxView* alert_box_ = nullptr;  // GUI thread
};

// The program's event log.
TMonMessage& ProcessEventLog();

}  // namespace lv::core
