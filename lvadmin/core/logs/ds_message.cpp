#include "lvadmin/core/logs/ds_message.h"

#include <algorithm>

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
  entry.arg[1] = arg2;
  entry.arg[2] = arg3;
  Add(entry);
}

void TDsMessage::Add(DsMessageEntry entry) {
  if (!enabled_.load()) return;
  entry.time = LogClock::now();
  std::lock_guard<std::mutex> guard(lock_);
  entry.sequence = counter_++;
  queue_.push_back(entry);
}

std::size_t TDsMessage::QueueLength() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size();
}

std::uint32_t TDsMessage::Counter() const {
  std::lock_guard<std::mutex> guard(lock_);
  return counter_;
}

void TDsMessage::ShowNewEntries() {
  std::vector<DsMessageEntry> fresh;
  std::uint32_t counter = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the latest 100 can stay shown: older new entries are skipped.
    std::size_t first = queue_.size() > kLogKeptEntries ? queue_.size() - kLogKeptEntries : 0;
    for (std::size_t i = first; i < queue_.size(); ++i) {
      if (queue_[i].sequence >= next_to_show_) fresh.push_back(queue_[i]);
    }
    next_to_show_ = counter_;
    while (queue_.size() > kLogKeptEntries) queue_.pop_front();
    counter = counter_;
  }
  std::vector<LogRow> rows;
  rows.reserve(fresh.size());
  for (const DsMessageEntry& entry : fresh) {
    rows.push_back({entry.sequence, std::to_string(entry.sequence + 1), time_text_(entry.time),
                    FormatLogEntry(entry, texts_)});
  }
  shown_.Append(std::move(rows));
  shown_.SetCaption(texts_.GetTagStringText(kTagMessageLog) + " - " + std::to_string(counter));
}

void TDsMessage::Clear() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.clear();
    counter_ = 0;
    next_to_show_ = 0;
  }
  shown_.Clear();
}

TDsMessage& ProcessMessageLog() {
  static TDsMessage log;
  return log;
}

}  // namespace lv::core
