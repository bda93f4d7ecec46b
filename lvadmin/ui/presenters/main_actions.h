// The main window's function actions: their names, captions and
// categories, which menu, popup menu and tool bar show them, and the rule
// that enables each one. The window runs every rule in one update pass (on
// its message timer, on selection changes and after each command), since
// the toolkit has no idle-time update.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lv::ui {

enum class EnableRule {
  kAlways,
  kDeviceSelected,        // a row of the device view is selected
  kMessageLogEntries,     // the message log holds an entry
  kEventLogEntries,       // the event log holds an entry
  kServerMonSelected,     // a row of the Server Monitor view is selected
  kServerMonGo,           // its timer is off and it has a row
  kServerMonStop,         // its timer runs
  kPortMonSelected,
  kPortMonGo,
  kPortMonStop,
  kComSelected,           // a row of the COM Mapping view is selected
  kIpReportIdle,          // the IP report timer is off
  kIpReportRunning,
  kLogDevice,             // a log device is chosen
};

struct FunctionAction {
  const char* name;
  const char* caption;
  const char* category;
  int function;            // 0..4; -1 for the log commands and the device log view
  EnableRule rule;
  const char* tool_button; // its tool-bar twin, or nullptr
  bool separator_before;   // a separator line before it in its menus
};

// In menu order within each function.
const std::vector<FunctionAction>& FunctionActions();
const FunctionAction* FindFunctionAction(std::string_view name);

// The window's state that the rules read.
struct ActionState {
  bool device_selected = false;
  bool message_log_entries = false;
  bool event_log_entries = false;
  bool server_mon_selected = false;
  bool server_mon_rows = false;
  bool server_mon_running = false;
  bool port_mon_selected = false;
  bool port_mon_rows = false;
  bool port_mon_running = false;
  bool com_selected = false;
  bool ip_report_running = false;
  bool log_device = false;
  bool operator==(const ActionState&) const = default;
};

bool RuleHolds(EnableRule rule, const ActionState& state);

// The columns of a monitor view: column 10 "No", then the "Column String"
// number of each item of the item list that the item table knows, in the
// list's order; unknown item ids are skipped.
std::vector<int> ServerMonitorColumns(const std::vector<int>& items);
std::vector<int> PortMonitorColumns(const std::vector<int>& items);

}  // namespace lv::ui
