/*
 * Holds the static table of named actions, a lookup by name, the check of each EnableRule against
 * an ActionState, and the column lists of the two monitor views. The table is built on the first
 * call to FunctionActions and lives for the rest of the program, so FindFunctionAction can return
 * pointers into it. RuleHolds reads only the flags passed to it.
 */
#include "lvadmin/ui/presenters/main_actions.h"

#include "lvadmin/core/settings/monitor_items.h"

namespace lv::ui {

const std::vector<FunctionAction>& FunctionActions() {
  using R = EnableRule;
  // A function-local static is initialised once, on first use. Rows sharing a group name also
  // share the same integer, and the sixth field is nullptr where a row has no second object name.
  static const std::vector<FunctionAction> actions = {
      // Configuration
      {"m_addsvr_action", "&Broadcast Search", "Configuration", 0, R::kAlways, "m_broadcastSearch", false},
      {"m_addip_action", "Specify by IP Address", "Configuration", 0, R::kAlways, "m_searchByIP", false},
      {"m_locate_action", "Locate", "Configuration", 0, R::kDeviceSelected, nullptr, true},
      {"m_unlock_action", "Unlock", "Configuration", 0, R::kDeviceSelected, "m_unlock", false},
      {"m_cfg_action", "Configure", "Configuration", 0, R::kDeviceSelected, nullptr, false},
      {"m_upgrade_action", "Upgrade Firmware", "Configuration", 0, R::kDeviceSelected, nullptr, true},
      // Upgrade Kernel needs a selection like the other upgrades: without one
      // it would do nothing.
      {"m_upgrade_kernel", "Upgrade Kernel", "Configuration", 0, R::kDeviceSelected, nullptr, false},
      {"m_upgrad_web", "Upgrade Web", "Configuration", 0, R::kDeviceSelected, nullptr, false},
      {"m_export_action", "Export Configuration", "Configuration", 0, R::kDeviceSelected, nullptr, true},
      {"m_import_action", "Import Configuration", "Configuration", 0, R::kDeviceSelected, nullptr, false},
      {"m_assignip_action", "Assign IP Address", "Configuration", 0, R::kDeviceSelected, nullptr, true},
      // The web console has no menu item, only its tool button.
      {"cfg_web_console", "", "Configuration", 0, R::kDeviceSelected, "m_webConsole", false},
      // Server Monitor
      {"m_mon_add", "Add Target", "Monitor", 1, R::kAlways, "m_monAdd", false},
      {"m_mon_del", "Remove Target", "Monitor", 1, R::kServerMonSelected, "m_svrm_del", false},
      {"m_mon_com", "Load Configured COM Port", "Monitor", 1, R::kAlways, nullptr, false},
      {"m_mon_set", "Settings", "Monitor", 1, R::kAlways, nullptr, true},
      {"m_mon_go", "Go", "Monitor", 1, R::kServerMonGo, "m_svrm_go", true},
      {"m_mon_stop", "Stop", "Monitor", 1, R::kServerMonStop, "m_svrm_stop", false},
      // Port Monitor
      {"m_monp_add", "Add Target", "Port Monitor", 2, R::kAlways, "m_monpAdd", false},
      {"m_monp_del", "Remove Target", "Port Monitor", 2, R::kPortMonSelected, "m_clt_del", false},
      {"m_monp_com", "Load Configured COM Port", "Port Monitor", 2, R::kAlways, nullptr, false},
      {"m_monp_set", "Settings", "Port Monitor", 2, R::kAlways, nullptr, true},
      {"m_monp_go", "Go", "Port Monitor", 2, R::kPortMonGo, "m_clt_go", true},
      {"m_monp_stop", "Stop", "Port Monitor", 2, R::kPortMonStop, "m_clt_stop", false},
      // COM Mapping
      {"m_com_add", "Add", "COM Mapping", 3, R::kAlways, "m_comAdd", false},
      {"m_com_del", "Delete", "COM Mapping", 3, R::kComSelected, "m_comp_del", false},
      {"m_com_set", "Settings", "COM Mapping", 3, R::kComSelected, nullptr, false},
      {"m_com_enable", "Enable", "COM Mapping", 3, R::kComSelected, nullptr, true},
      {"m_com_disable", "Disable", "COM Mapping", 3, R::kComSelected, nullptr, false},
      {"m_com_apply", "Apply Change", "COM Mapping", 3, R::kAlways, "m_comp_apply", true},
      {"m_com_active", "Active", "COM Mapping", 3, R::kAlways, nullptr, false},
      {"m_com_restore", "Restore", "COM Mapping", 3, R::kAlways, nullptr, false},
      {"m_com_export", "Export COM Settings", "COM Mapping", 3, R::kAlways, nullptr, true},
      {"m_com_import", "Import COM Settings", "COM Mapping", 3, R::kAlways, nullptr, false},
      // IP Address Report
      {"m_iploc_set", "Settings", "IP Location", 4, R::kIpReportIdle, nullptr, false},
      {"m_iploc_go", "Go", "IP Location", 4, R::kIpReportIdle, "m_iplocGo_", true},
      {"m_iploc_stop", "Stop", "IP Location", 4, R::kIpReportRunning, nullptr, false},
      {"m_iploc_clear", "Clear", "IP Location", 4, R::kAlways, "m_iplocClear_", false},
      // The device event log view (its own popup menu only)
      {"m_log_conn", "Connect", "Log Managment", -1, R::kAlways, nullptr, false},
      {"m_log_clear", "Clear", "Log Managment", -1, R::kLogDevice, nullptr, false},
      // The log tabs
      {"m_msg_clear", "Clear", "Message-Log", -1, R::kMessageLogEntries, nullptr, false},
      {"m_msg_save", "Save to File", "Message-Log", -1, R::kMessageLogEntries, nullptr, false},
      {"m_monmsg_clear", "Clear", "Monitor-Log", -1, R::kEventLogEntries, nullptr, false},
      {"m_monmsg_save", "Save to File", "Monitor-Log", -1, R::kEventLogEntries, nullptr, false},
  };
  return actions;
}

// Scans the table in order and returns the first row whose name matches, or nullptr when none
// does. The comparison is by content, since the C string is viewed as a string_view.
const FunctionAction* FindFunctionAction(std::string_view name) {
  for (const FunctionAction& a : FunctionActions()) {
    if (name == a.name) return &a;
  }
  return nullptr;
}

bool RuleHolds(EnableRule rule, const ActionState& s) {
  switch (rule) {
    case EnableRule::kAlways: return true;
    case EnableRule::kDeviceSelected: return s.device_selected;
    case EnableRule::kMessageLogEntries: return s.message_log_entries;
    case EnableRule::kEventLogEntries: return s.event_log_entries;
    case EnableRule::kServerMonSelected: return s.server_mon_selected;
    // A Go rule needs the monitor stopped and holding rows, and its Stop rule needs it running, so
    // Go and Stop are never enabled together.
    case EnableRule::kServerMonGo: return !s.server_mon_running && s.server_mon_rows;
    case EnableRule::kServerMonStop: return s.server_mon_running;
    case EnableRule::kPortMonSelected: return s.port_mon_selected;
    case EnableRule::kPortMonGo: return !s.port_mon_running && s.port_mon_rows;
    case EnableRule::kPortMonStop: return s.port_mon_running;
    case EnableRule::kComSelected: return s.com_selected;
    // Idle and Running are opposites, so exactly one of them holds for the IP report.
    case EnableRule::kIpReportIdle: return !s.ip_report_running;
    case EnableRule::kIpReportRunning: return s.ip_report_running;
    case EnableRule::kLogDevice: return s.log_device;
  }
  // This line is reached only for a value outside the listed enumerators, and that value enables
  // nothing.
  return false;
}


namespace {
template <std::size_t N>
std::vector<int> MonitorColumns(const std::vector<int>& items,
                                const std::array<core::MonitorItem, N>& table) {
  // The result always starts with the fixed value 10, then adds one column per item in the given
  // order. Out-of-range indices are skipped and duplicates are kept, so {1, 99, -1, 1} yields {10,
  // table[1].column, table[1].column}.
  std::vector<int> columns{10};
  for (int item : items) {
    if (item >= 0 && static_cast<std::size_t>(item) < N) {
      columns.push_back(table[static_cast<std::size_t>(item)].column);
    }
  }
  return columns;
}
}  // namespace

std::vector<int> ServerMonitorColumns(const std::vector<int>& items) {
  // This is the same builder applied to the server monitor's item table; PortMonitorColumns
  // applies it to the port monitor's.
  return MonitorColumns(items, core::kSvrMonItemTable);
}

std::vector<int> PortMonitorColumns(const std::vector<int>& items) {
  return MonitorColumns(items, core::kPortMonItemTable);
}

}  // namespace lv::ui
