/*
 * Message-log entries are filled from any thread and turned into shown rows on the GUI thread.
 * Each Add call drops the entry while the log is disabled; otherwise it stamps the time and pushes
 * the entry onto a sequenced queue. ShowNewEntries takes the entries not yet shown, formats each
 * with FormatLogEntry, appends them to the shown rows and refreshes the tab caption with the
 * queue's counter.
 */
#include "lvadmin/core/logs/ds_message.h"


namespace lv::core {

namespace {
constexpr int kTagMessageLog = 68;
}

TDsMessage::TDsMessage(const MessageTexts& texts, DateTimeText time_text)
    : texts_(texts), time_text_(std::move(time_text)) {}

void TDsMessage::AddMessage(int number, std::uint32_t arg1, std::uint32_t arg2,
                            std::uint32_t arg3) {
  DsMessageEntry entry;
  entry.number = number;
  entry.arg[0] = arg1;
  entry.arg[1] = arg2;
  entry.arg[2] = arg3;
  Add(entry);
}

void TDsMessage::AddDeviceMessage(int number, const _DS_INFO& device, std::uint32_t arg2,
                                  std::uint32_t arg3) {
  DsMessageEntry entry;
  entry.number = number;
  entry.device = device;
  // arg[0] stays 0 for device messages; arg2 and arg3 land in arg[1] and arg[2], where
  // FormatLogEntry reads the operation code and result of 1002.
  entry.arg[1] = arg2;
  entry.arg[2] = arg3;
  Add(entry);
}

void TDsMessage::AddText(std::string text) {
  DsMessageEntry entry;
  entry.text = std::move(text);
  Add(std::move(entry));
}

void TDsMessage::Add(DsMessageEntry entry) {
  if (!enabled_.load()) return;
  // The time is taken when the entry is added, not when the timer shows it.
  entry.time = LogClock::now();
  queue_.Push(std::move(entry));
}

void TDsMessage::ShowNewEntries() {
  // Only the latest 100 can stay shown: older new entries are skipped.
  std::vector<DsMessageEntry> fresh = queue_.TakeNew(kLogKeptEntries);
  // Keeps at most 100 already-taken entries in the queue.
  queue_.TrimTaken(kLogKeptEntries);
  std::vector<LogRow> rows;
  rows.reserve(fresh.size());
  for (const DsMessageEntry& entry : fresh) {
    // The caption is the sequence number plus one: the entry with sequence 0 is shown as "1".
    rows.push_back({entry.sequence, std::to_string(entry.sequence + 1), time_text_(entry.time),
                    FormatLogEntry(entry, texts_)});
  }
  shown_.Append(std::move(rows));
  // Counter is the next sequence number, so after entries 0 to 4 the caption ends in "- 5".
  shown_.SetCaption(texts_.GetTagStringText(kTagMessageLog) + " - " +
                    std::to_string(queue_.Counter()));
}

void TDsMessage::Clear() {
  queue_.Clear();
  shown_.Clear();
}

TDsMessage& ProcessMessageLog() {
  // Never destroyed: a device worker that missed its bound at program end
  // may still report here while static objects are destroyed.
  static TDsMessage* log = new TDsMessage;
  return *log;
}

}  // namespace lv::core
