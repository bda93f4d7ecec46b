// TDsMessage, the message log: what the administrator did and what failed.
//
// Any thread adds entries (AddMessage, AddDeviceMessage); only the GUI
// thread's message timer drains them into the "Message-Log" view
// (ShowNewEntries). The log keeps and shows the latest 100 entries and can
// save them as a text file. Entries are drained by sequence number, so the
// view never loses or repeats one whatever the timing.
//
// Locking: the log's lock is a leaf. Writers may hold their own locks (a
// worker holds its request-queue lock) when they add; nothing here calls
// out while holding it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include "lvadmin/core/logs/log_entry_format.h"
#include "lvadmin/core/logs/log_file.h"
#include "lvadmin/core/logs/sequenced_queue.h"
#include "lvadmin/core/logs/shown_rows.h"

namespace lv::core {

class TDsMessage {
 public:
  explicit TDsMessage(const MessageTexts& texts = ProcessTexts(),
                      DateTimeText time_text = DefaultDateTimeText);
  TDsMessage(const TDsMessage&) = delete;
  TDsMessage& operator=(const TDsMessage&) = delete;

  // --- Any thread ---------------------------------------------------------
  // Adds an entry when the log is enabled; drops it silently otherwise.
  void AddMessage(int number, std::uint32_t arg1 = 0, std::uint32_t arg2 = 0,
                  std::uint32_t arg3 = 0);
  // The same for the numbers that name a device (1002, 1004-1008, 1017,
  // 1018): arg2 and arg3 are 1002's operation code and result.
  void AddDeviceMessage(int number, const _DS_INFO& device, std::uint32_t arg2 = 0,
                        std::uint32_t arg3 = 0);
  // An entry worded by the caller, for events that have no message number.
  void AddText(std::string text);
  bool Enabled() const { return enabled_.load(); }
  // Entries waiting or kept, and the sequence number of the next entry.
  std::size_t QueueLength() const { return queue_.Size(); }
  std::uint32_t Counter() const { return queue_.Counter(); }

  // --- GUI thread -----------------------------------------------------------
  void SetEnabled(bool enabled) { enabled_.store(enabled); }
  void SetView(LogView* view) { shown_.SetView(view); }
  // The message timer's tick: new entries become rows, the oldest beyond
  // 100 go, and the tab caption shows "Message Log - <counter>".
  void ShowNewEntries();
  // Forgets every entry and row; the counter starts again from 0.
  void Clear();
  const std::deque<LogRow>& Rows() const { return shown_.Rows(); }
  LogSaveResult SaveToFile(const std::string& path) const { return SaveLogRows(path, Rows()); }
  LogSaveResult SaveToFile(const LogFileChooser& choose) const { return SaveLogRows(choose, Rows()); }

 private:
  void Add(DsMessageEntry entry);

  const MessageTexts& texts_;
  DateTimeText time_text_;
  std::atomic<bool> enabled_{false};
  SequencedQueue<DsMessageEntry> queue_;
  ShownRows shown_;  // GUI thread
};

// The program's message log.
TDsMessage& ProcessMessageLog();

}  // namespace lv::core
