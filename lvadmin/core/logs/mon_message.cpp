#include "lvadmin/core/logs/mon_message.h"

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::core {
namespace {

constexpr int kTagMonitorLog = 69;
constexpr int kTagEvents = 72;
constexpr int kTagPort = 80;
constexpr int kMiscAliveAgain = 215;
constexpr int kMiscLostConnection = 216;

}  // namespace

TMonMessage::TMonMessage(const ProgramSettings& switches, const MessageTexts& texts,
                         DateTimeText time_text)
    : switches_(switches), texts_(texts), time_text_(std::move(time_text)) {}

bool TMonMessage::SwitchOn(int kind) const {
  return kind == kEventKindPort ? switches_.PortMonAliveLog.load() : switches_.SvrMonAliveLog.load();
}

void TMonMessage::AddAliveEvent(const _DS_INFO& device, int kind, int event, int port_index,
                                bool alive) {
  // A closed log takes nothing and reads no text (a worker may still call
  // here once the program has ended its close).
  if (!enabled_.load()) return;
  const bool port = kind == kEventKindPort;
  if (port ? event != kEventPortAlive : (kind != kEventKindServer || event != kEventServerAlive)) {
    return;
  }
  if (!SwitchOn(kind)) return;
  std::string text =
      ModelName(device.dev_id, device.dev_type) + " (" + IpText(device.reach_ip, true) + ")";
  if (port) text += " " + texts_.GetTagStringText(kTagPort) + std::to_string(port_index + 1);
  text += texts_.GetMiscMessageText(alive ? kMiscAliveAgain : kMiscLostConnection);
  AddEvent(std::move(text), kind);
}

void TMonMessage::AddEvent(std::string text, int kind) {
  if (!enabled_.load()) return;
  queue_.Push(MonMessageEntry{0, kind, LogClock::now(), std::move(text)});
}

void TMonMessage::AttachView(LogView* view, AlertBoxView* alert_box) {
  shown_.SetView(view);
  alert_box_ = alert_box;
  enabled_.store(true);
  if (alert_box_ != nullptr) alert_box_->Hide();
}

bool TMonMessage::Echo(const std::string& line) {
  if (alert_box_ == nullptr) return false;
  alert_box_->AppendLine(line);
  if (alert_box_->LineCount() > kLogKeptEntries) alert_box_->RemoveFirstLine();
  alert_box_->SetEventCount(std::to_string(alert_box_->LineCount()) + " " +
                            texts_.GetTagStringText(kTagEvents));
  if (alert_box_->IsShown()) return false;
  alert_box_->Show();
  return true;
}

void TMonMessage::FlushToView() {
  std::vector<LogRow> rows;
  for (const MonMessageEntry& entry : queue_.PeekNew()) {
    queue_.MarkTakenBefore(entry.sequence + 1);
    // An event whose switch was turned off after it was queued is neither
    // listed nor echoed.
    if (!SwitchOn(entry.kind)) continue;
    std::string time_text = time_text_(entry.time);
    rows.push_back({entry.sequence, std::to_string(entry.sequence + 1), time_text, entry.text});
    if (switches_.MonEventWindow && Echo(time_text + " " + entry.text)) {
      shown_.Append(std::move(rows));
      return;  // the rest at the next tick
    }
  }
  shown_.Append(std::move(rows));
  queue_.TrimTaken(kLogKeptEntries);
  shown_.SetCaption(texts_.GetTagStringText(kTagMonitorLog) + " - " + std::to_string(Counter()));
}

void TMonMessage::Clear() {
  queue_.Clear();
  shown_.Clear();
}

TMonMessage& ProcessEventLog() {
  // Never destroyed: a device worker that missed its bound at program end
  // may still report here while static objects are destroyed.
  static TMonMessage* log = new TMonMessage;
  return *log;
}

}  // namespace lv::core
