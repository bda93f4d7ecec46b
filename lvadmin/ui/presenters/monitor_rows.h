// The rows of the Server Monitor and Port Monitor views: what each row
// shows, how it is drawn, how two rows compare, and which polls one timer
// tick queues. Toolkit-free; the commands and the timer are in
// monitor_controller.h.
//
// A Server Monitor row stands for entry `data` of the Server Monitor list;
// a Port Monitor row for Port Monitor row `data` of the device list. Row
// texts are read from the device records, the identity under the record
// store's lock and the monitor figures and port settings under each
// record's own lock, which the device workers hold while they write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

inline constexpr const char* kNoComMapping = "---";

// Server items (SvrMonItemTable) and port items (PortMonItemTable) the
// rows treat apart.
inline constexpr std::int32_t kServerItemAddress = 1;
inline constexpr std::int32_t kServerItemAlive = 3;
inline constexpr std::int32_t kServerItemCom = 4;
inline constexpr std::int32_t kPortItemAddress = 1;
inline constexpr std::int32_t kPortItemPort = 3;
inline constexpr std::int32_t kPortItemFirstTraffic = 10;
inline constexpr std::int32_t kPortItemLastTraffic = 13;
inline constexpr std::int32_t kPortItemCom = 14;

// How a row is drawn: grey (RGB 128, 128, 128) while its monitor is
// stopped or its port unchecked, black while its device answers, bold red
// (RGB 255, 0, 0) while it does not.
enum class RowStyle { kGrey, kBlack, kBoldRed };

RowStyle ServerRowStyle(bool running, bool alive);
RowStyle PortRowStyle(bool running, bool checked, bool alive);

// The item ids a view shows as columns, in column order: the item list
// without the ids its table does not know.
std::vector<std::int32_t> ShownItems(MonitorKind kind, const std::vector<std::int32_t>& items);

// One poll job of a timer tick, queued with the release flag set (merged
// with an equal job still waiting).
struct MonitorPoll {
  core::DevicePos pos;
  std::uint32_t code;
  std::int32_t arg1;
  bool operator==(const MonitorPoll&) const = default;
};

// Server Monitor: the kernel information (0x16, the alive test) of every
// target while "Alive" (item 3) is an item; nothing otherwise.
std::vector<MonitorPoll> ServerPollPlan(const std::vector<std::int32_t>& items,
                                        const std::vector<core::DevicePos>& targets);

struct PortPollRow {
  core::DevicePos pos;
  std::int32_t port;  // from 0
  bool checked;
};
// Port Monitor, per checked row: 0x16, then per item 4: 0x41; 6 or 7:
// 0x14, 0x41, 0x47, 0x48 (argument: the port counted from 1), 0x49;
// 8: 0x31, 0x32, 0x34, 0x37; 9: 0x35; 10 to 13: 0x36; other arguments 0
// (all ports). An unchecked row is not polled. A job already in the plan
// (another item, another port of the same device) is not repeated: the
// queue would merge it anyway.
std::vector<MonitorPoll> PortPollPlan(const std::vector<std::int32_t>& items,
                                      const std::vector<PortPollRow>& rows);

// The committed COM mapping as the rows read it, taken under the mapping
// lock once per refresh: the entry of each server address (the first one
// when two share an address).
class ComMappingSnapshot {
 public:
  static ComMappingSnapshot Take(commap::ComMappingLists& com);

  // Server item 4: "COMn," for each port of the device's entry whose
  // mapping is enabled, in port order ("" when none is); "---" without an
  // entry.
  std::string ServerText(const core::MessageTexts& texts, std::uint32_t reach_ip) const;
  // Port item 14: "COMn" when the port's mapping is enabled, "(Disabled)"
  // when it is not; "---" without an entry.
  std::string PortText(const core::MessageTexts& texts, std::uint32_t reach_ip, int port) const;
  // Sort keys: the COM index of the device's first enabled port, or of
  // the row's port when it is enabled; 0 otherwise.
  std::int32_t ServerKey(std::uint32_t reach_ip) const;
  std::int32_t PortKey(std::uint32_t reach_ip, int port) const;

  // For tests and the views' callers that build a snapshot by hand.
  void Add(const _SVRCOMINFO& entry);

 private:
  const _SVRCOMINFO* Find(std::uint32_t reach_ip) const;
  std::unordered_map<std::uint32_t, _SVRCOMINFO> entries_;
};

// What one row shows and the keys it sorts by.
struct MonitorRow {
  int data = 0;
  std::vector<std::string> texts;  // the caption ("No"), then one text per shown item
  RowStyle style = RowStyle::kGrey;
  bool alive = false;
  bool checked = true;             // the Port Monitor row's check box
  std::uint32_t reach_host = 0;    // reach address, host byte order
  std::int32_t port = 0;
  std::int32_t com_key = 0;
  double traffic[4] = {};          // items 10..13: counter 1, total A, average and current rate A
};

struct MonitorRowSources {
  const core::TDsList& list;
  const core::MessageTexts& texts;
  const ComMappingSnapshot& com;
};

// The row of Server Monitor entry `index`, or nothing when the entry has
// no record. `shown_items` are the view's columns after "No".
std::optional<MonitorRow> BuildServerRow(const MonitorRowSources& sources,
                                         const std::vector<std::int32_t>& shown_items,
                                         std::size_t index, bool running);
// The row of Port Monitor row `index`, or nothing when its device has no
// record.
std::optional<MonitorRow> BuildPortRow(const MonitorRowSources& sources,
                                       const std::vector<std::int32_t>& shown_items, std::size_t index,
                                       bool running);

// The three-way compare of two rows by a column, before the sort
// direction: 0 for equal keys, so that the view's stable sort keeps such
// rows in their order. Column 0 ("No") by the rows' data; the address
// items by the addresses as numbers; the port item by port; the four
// traffic items by their first value; the COM item by its COM index; any
// other item by the cell texts in the locale's order, case-sensitive.
int CompareMonitorRows(MonitorKind kind, const std::vector<std::int32_t>& shown_items, const MonitorRow& a,
                       const MonitorRow& b, int column);

// A period text as a whole decimal number (an optional sign, digits), or
// nothing.
std::optional<std::int32_t> DecimalNumber(std::string_view text);

}  // namespace lv::ui
