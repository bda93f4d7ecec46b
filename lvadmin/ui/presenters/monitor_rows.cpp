/*
 * Builds what the Server Monitor and Port Monitor views show and poll. BuildServerRow and
 * BuildPortRow read one list entry each: the identity as a copy from the record store, the live
 * figures under the record's own runtime lock, and the COM cells from a ComMappingSnapshot taken
 * once under the mapping lock. Each row carries numeric sort keys beside its texts, which
 * CompareMonitorRows prefers before falling back to the cell texts. ServerPollPlan and
 * PortPollPlan turn the item list and the targets into one tick's jobs, dropping duplicates as
 * they go. DecimalNumber parses the period text.
 */
#include "lvadmin/ui/presenters/monitor_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/settings/monitor_items.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/port_texts.h"
#include "lvadmin/core/texts/name_tables.h"

namespace lv::ui {
namespace {

namespace op = core::op;

bool Contains(const std::vector<std::int32_t>& items, std::int32_t item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Packs the four stored bytes with the first as most significant, whatever the host's byte order.
// Stored bytes 10, 0, 0, 2 give 0x0A000002, so addresses compare numerically in dotted order.
std::uint32_t HostOrder(std::uint32_t network_order) {
  std::uint8_t b[4];
  std::memcpy(b, &network_order, 4);
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

template <typename T>
int ThreeWay(T a, T b) {
  // Uses only <, so equal keys, and values that do not order at all such as a NaN traffic figure,
  // give 0.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A rate as the view shows it: truncated to a whole number.
std::string RateText(float rate) {
  // A NaN or infinite rate would make the cast below undefined, so it shows as "0". The cast
  // truncates toward zero: 12.9 shows "12" and -3.7 shows "-3".
  if (!std::isfinite(rate)) return "0";
  return std::to_string(static_cast<long long>(rate));
}

std::string Pair(const std::string& a, const std::string& b) { return a + "/" + b; }

// The cells of the identity items, shared by both views.
bool IdentityText(std::int32_t item, const _DS_INFO& info, std::string& out) {
  switch (item) {
    case 0: out = core::ModelName(info.dev_id, info.dev_type); return true;
    case 1: out = core::IpText(info.reach_ip, false); return true;
    case 2: out = core::MacText(info.mac); return true;
    default: return false;
  }
}

std::string AliveText(const core::MessageTexts& texts, bool alive) {
  return texts.GetTagStringText(alive ? kTagAlive : kTagNotAlive);
}

void AddPoll(std::vector<MonitorPoll>& plan, MonitorPoll poll) {
  // The linear search keeps jobs in first-seen order and drops an equal job already planned.
  if (std::find(plan.begin(), plan.end(), poll) == plan.end()) plan.push_back(poll);
}

}  // namespace

RowStyle ServerRowStyle(bool running, bool alive) {
  // A stopped monitor greys every row, whether its device answers or not.
  if (!running) return RowStyle::kGrey;
  return alive ? RowStyle::kBlack : RowStyle::kBoldRed;
}

RowStyle PortRowStyle(bool running, bool checked, bool alive) {
  // An unchecked port stays grey even while the monitor runs.
  if (!running || !checked) return RowStyle::kGrey;
  return alive ? RowStyle::kBlack : RowStyle::kBoldRed;
}

std::vector<std::int32_t> ShownItems(MonitorKind kind, const std::vector<std::int32_t>& items) {
  // Drops negative ids and ids past the end of this kind's item table; the rest keep their order
  // and duplicates. With a five-row table, {0, 3, 99, -1} gives {0, 3}.
  const std::size_t rows =
      kind == MonitorKind::kServerMonitor ? core::kSvrMonItemTable.size() : core::kPortMonItemTable.size();
  std::vector<std::int32_t> shown;
  for (std::int32_t item : items) {
    if (item >= 0 && static_cast<std::size_t>(item) < rows) shown.push_back(item);
  }
  return shown;
}

std::vector<MonitorPoll> ServerPollPlan(const std::vector<std::int32_t>& items,
                                        const std::vector<core::DevicePos>& targets) {
  std::vector<MonitorPoll> plan;
  // Without the Alive item the Server Monitor polls nothing at all, so its alive figures are not
  // refreshed.
  if (!Contains(items, kServerItemAlive)) return plan;
  for (core::DevicePos pos : targets) AddPoll(plan, {pos, op::kGetKernelInfo, 0});
  return plan;
}

std::vector<MonitorPoll> PortPollPlan(const std::vector<std::int32_t>& items,
                                      const std::vector<PortPollRow>& rows) {
  std::vector<MonitorPoll> plan;
  for (const PortPollRow& row : rows) {
    // An unchecked row adds no jobs, not even the kernel information.
    if (!row.checked) continue;
    const core::DevicePos d = row.pos;
    AddPoll(plan, {d, op::kGetKernelInfo, 0});
    for (std::int32_t item : items) {
      switch (item) {
        case 4: AddPoll(plan, {d, op::kGetOpMode, 0}); break;
        case 6:
        case 7:
          for (std::uint32_t code : {op::kGetNetstat, op::kGetOpMode, op::kGetTcpServer}) AddPoll(plan, {d, code, 0});
          // The TCP client job carries the port counted from 1, so ports 0 and 2 of one device
          // give two jobs (arguments 1 and 3) where the other codes collapse into one.
          AddPoll(plan, {d, op::kGetTcpClient, row.port + 1});
          AddPoll(plan, {d, op::kGetUdpMode, 0});
          break;
        case 8:
          for (std::uint32_t code : {op::kGetSerialIoCtl, op::kGetSerialFifo, op::kGetSerialInterface, op::kGetPortName}) {
            AddPoll(plan, {d, code, 0});
          }
          break;
        case 9: AddPoll(plan, {d, op::kGetLineStatus, 0}); break;
        case 10:
        case 11:
        case 12:
        // The four traffic items share one data-count job.
        case 13: AddPoll(plan, {d, op::kGetDataCount, 0}); break;
        default: break;
      }
    }
  }
  return plan;
}

ComMappingSnapshot ComMappingSnapshot::Take(commap::ComMappingLists& com) {
  ComMappingSnapshot snapshot;
  // The lock is held only while the committed entries are copied; the rows then read the copy
  // without taking it.
  std::lock_guard<std::mutex> guard(com.MappingLock());
  for (const auto& entry : com.Committed()) snapshot.Add(*entry);
  return snapshot;
}

// emplace leaves an existing key alone, so the first committed entry for an address wins.
void ComMappingSnapshot::Add(const _SVRCOMINFO& entry) { entries_.emplace(entry.info.reach_ip, entry); }

const _SVRCOMINFO* ComMappingSnapshot::Find(std::uint32_t reach_ip) const {
  auto found = entries_.find(reach_ip);
  return found == entries_.end() ? nullptr : &found->second;
}

std::string ComMappingSnapshot::ServerText(const core::MessageTexts& texts, std::uint32_t reach_ip) const {
  const _SVRCOMINFO* entry = Find(reach_ip);
  if (entry == nullptr) return kNoComMapping;
  std::string text;
  // Only ports below UsablePorts count. Each enabled port adds the kTagCom text, com_index + 1 and
  // a comma: indices 0 and 3 give tag "1," then tag "4,". The trailing comma stays, and the result
  // is empty when no port is enabled.
  for (int p = 0; p < commap::UsablePorts(*entry); ++p) {
    if (entry->ports[p].enabled == 0) continue;
    text += texts.GetTagStringText(kTagCom) + std::to_string(entry->ports[p].com_index + 1) + ",";
  }
  return text;
}

std::string ComMappingSnapshot::PortText(const core::MessageTexts& texts, std::uint32_t reach_ip, int port) const {
  const _SVRCOMINFO* entry = Find(reach_ip);
  if (entry == nullptr) return kNoComMapping;
  // A port out of range or with its mapping disabled shows the disabled tag; "---" is kept for an
  // address with no entry.
  if (port >= 0 && port < commap::UsablePorts(*entry) && entry->ports[port].enabled != 0) {
    return texts.GetTagStringText(kTagCom) + std::to_string(entry->ports[port].com_index + 1);
  }
  return texts.GetTagStringText(kTagComDisabled);
}

std::int32_t ComMappingSnapshot::ServerKey(std::uint32_t reach_ip) const {
  const _SVRCOMINFO* entry = Find(reach_ip);
  if (entry == nullptr) return 0;
  // The key is the COM index of the first enabled port in port order. No entry, no enabled port
  // and an index of 0 all give 0, so those rows sort together.
  for (int p = 0; p < commap::UsablePorts(*entry); ++p) {
    if (entry->ports[p].enabled != 0) return entry->ports[p].com_index;
  }
  return 0;
}

std::int32_t ComMappingSnapshot::PortKey(std::uint32_t reach_ip, int port) const {
  const _SVRCOMINFO* entry = Find(reach_ip);
  if (entry == nullptr || port < 0 || port >= commap::UsablePorts(*entry)) return 0;
  return entry->ports[port].enabled != 0 ? entry->ports[port].com_index : 0;
}

std::optional<MonitorRow> BuildServerRow(const MonitorRowSources& s, const std::vector<std::int32_t>& shown_items,
                                         std::size_t index, bool running) {
  const std::vector<core::DevicePos>& targets = s.list.MonitorList();
  // An index past the list or a target with no record gives no row.
  if (index >= targets.size()) return std::nullopt;
  const core::DevicePos pos = targets[index];
  core::DeviceRecord* record = s.list.Records().At(pos);
  if (record == nullptr) return std::nullopt;
  // A copy of the identity, so building the texts keeps no reference into the store.
  const _DS_INFO info = s.list.Records().InfoAt(pos);

  MonitorRow row;
  // data is the position in the Server Monitor list, which column 0 sorts by.
  row.data = static_cast<int>(index);
  row.reach_host = HostOrder(info.reach_ip);
  row.com_key = s.com.ServerKey(info.reach_ip);
  {
    // Workers write the alive figure under this lock; the lock is held only for this one read.
    std::lock_guard<std::mutex> guard(record->runtime.lock);
    row.alive = record->runtime.monitor.last_server_alive != 0;
  }
  // texts[0] is the 1-based number and texts[k] belongs to shown_items[k - 1], the same indexing
  // CompareMonitorRows uses.
  row.texts.push_back(std::to_string(index + 1));
  for (std::int32_t item : shown_items) {
    std::string text;
    if (!IdentityText(item, info, text)) {
      // An item that is neither identity, Alive nor COM still pushes an empty text, so the columns
      // stay aligned.
      if (item == kServerItemAlive) text = AliveText(s.texts, row.alive);
      if (item == kServerItemCom) text = s.com.ServerText(s.texts, info.reach_ip);
    }
    row.texts.push_back(std::move(text));
  }
  row.style = ServerRowStyle(running, row.alive);
  return row;
}

std::optional<MonitorRow> BuildPortRow(const MonitorRowSources& s, const std::vector<std::int32_t>& shown_items,
                                       std::size_t index, bool running) {
  const auto& port_rows = s.list.PortMonitorRows();
  if (index >= port_rows.size()) return std::nullopt;
  const core::PortMonitorRow& entry = *port_rows[index];
  core::DeviceRecord* record = s.list.Records().At(entry.pos);
  // A port outside 0..kMaxPorts-1 also gives no row, which keeps the per-port array reads below in
  // range.
  if (record == nullptr || entry.port < 0 || entry.port >= core::kMaxPorts) return std::nullopt;
  const _DS_INFO info = s.list.Records().InfoAt(entry.pos);
  const int p = entry.port;

  MonitorRow row;
  row.data = static_cast<int>(index);
  row.checked = entry.checked != 0;
  row.reach_host = HostOrder(info.reach_ip);
  row.port = p;
  row.com_key = s.com.PortKey(info.reach_ip, p);
  row.texts.push_back(std::to_string(index + 1));
  {
    // Every cell is built under one hold of the record lock, so a row's keys, texts and settings
    // come from the same moment of the workers' writes.
    std::lock_guard<std::mutex> guard(record->runtime.lock);
    const core::DeviceSettings& set = record->settings;
    const core::MonitorFigures& m = record->runtime.monitor;
    row.alive = m.last_port_alive[p] != 0;
    // The four keys follow items 10 to 13 in order, taking the first value of each pair, so the
    // compare can index traffic[item - 10].
    row.traffic[0] = m.counters[p][0];
    row.traffic[1] = m.total_a[p];
    row.traffic[2] = m.average_rate_a[p];
    row.traffic[3] = m.current_rate_a[p];
    for (std::int32_t item : shown_items) {
      std::string text;
      if (!IdentityText(item, info, text)) {
        switch (item) {
          case kPortItemPort: text = std::to_string(p + 1); break;
          case 4: text = std::string(core::OpModeName(set.op_mode[p])); break;
          case 5: text = AliveText(s.texts, row.alive); break;
          case 6: text = core::PortStateText(set, m, p); break;
          case 7: text = core::ConnectedIpText(set, m, p); break;
          case 8: text = core::SerialParamText(set, p); break;
          case 9: text = core::LineSignalText(m, p); break;
          case 10: text = Pair(std::to_string(m.counters[p][0]), std::to_string(m.counters[p][1])); break;
          case 11: text = Pair(std::to_string(m.total_a[p]), std::to_string(m.total_b[p])); break;
          case 12: text = Pair(RateText(m.average_rate_a[p]), RateText(m.average_rate_b[p])); break;
          case 13: text = Pair(RateText(m.current_rate_a[p]), RateText(m.current_rate_b[p])); break;
          case kPortItemCom: text = s.com.PortText(s.texts, info.reach_ip, p); break;
          default: break;
        }
      }
      row.texts.push_back(std::move(text));
    }
  }
  row.style = PortRowStyle(running, row.checked, row.alive);
  return row;
}

int CompareMonitorRows(MonitorKind kind, const std::vector<std::int32_t>& shown_items, const MonitorRow& a,
                       const MonitorRow& b, int column) {
  // Column 0 and any negative column compare by list position.
  if (column <= 0) return ThreeWay(a.data, b.data);
  const auto at = static_cast<std::size_t>(column - 1);
  // A column past the shown items compares equal.
  if (at >= shown_items.size()) return 0;
  const std::int32_t item = shown_items[at];
  if (kind == MonitorKind::kServerMonitor) {
    if (item == kServerItemAddress) return ThreeWay(a.reach_host, b.reach_host);
    if (item == kServerItemCom) return ThreeWay(a.com_key, b.com_key);
  } else {
    if (item == kPortItemAddress) return ThreeWay(a.reach_host, b.reach_host);
    if (item == kPortItemPort) return ThreeWay(a.port, b.port);
    if (item >= kPortItemFirstTraffic && item <= kPortItemLastTraffic) {
      // Item 12, for example, gives k = 2, the average rate A.
      const auto k = static_cast<std::size_t>(item - kPortItemFirstTraffic);
      return ThreeWay(a.traffic[k], b.traffic[k]);
    }
    if (item == kPortItemCom) return ThreeWay(a.com_key, b.com_key);
  }
  const std::string empty;
  // A row without that cell compares as an empty text.
  const std::string& ta = static_cast<std::size_t>(column) < a.texts.size() ? a.texts[static_cast<std::size_t>(column)] : empty;
  const std::string& tb = static_cast<std::size_t>(column) < b.texts.size() ? b.texts[static_cast<std::size_t>(column)] : empty;
  // strcoll may return any magnitude; comparing it with 0 reduces it to -1, 0 or 1.
  return ThreeWay(std::strcoll(ta.c_str(), tb.c_str()), 0);
}

// Accepts "+12" as 12 and "-5" as -5. It refuses "", a lone "+", "+-5", text with spaces or a
// trailing unit such as "12s", and numbers outside int32, which from_chars reports as an error.
std::optional<std::int32_t> DecimalNumber(std::string_view text) {
  std::size_t start = 0;
  if (!text.empty() && text[0] == '+') start = 1;  // from_chars takes '-' only
  // start == size covers both the empty text and a lone "+".
  if (start == text.size() || (start == 1 && text[1] == '-')) return std::nullopt;
  std::int32_t value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace lv::ui
