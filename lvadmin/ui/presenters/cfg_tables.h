// The built-in tables of the configuration dialog and its sub-dialogs:
// groups and their Modify boxes, pages, time zones, IP configurations, the
// serial line choices, interfaces, list columns and message numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lv::ui {

// Changed-group tags.
inline constexpr int kTagCount = 17;
inline constexpr int kTagName = 1, kTagTime = 2, kTagConsole = 3, kTagIp = 4, kTagNetwork = 5,
                     kTagSnmp = 6, kTagSerial = 7, kTagOpMode = 8, kTagIpFilter = 9, kTagMail = 10,
                     kTagMailAccount = 11, kTagTrap = 12, kTagAlert = 13, kTagPortAlert = 14,
                     kTagIpReport = 15, kTagPassword = 16, kTagDio = 17;

// Pages of m_cfg_page, in tab order, and the inner pages of "Auto Warning".
enum CfgPage : int {
  kPageBasic = 0,
  kPageNetwork,
  kPageSerial,
  kPageOpMode,
  kPageIpFilter,
  kPageAutoWarning,
  kPageIpReport,
  kPagePassword,
  kPageDio,
  kPageCount
};
enum AutoWarningPage : int { kPageMailTrap = 0, kPageEvent = 1, kPagePortEvent = 2 };

struct GroupRow {
  int tag;
  std::string_view modify_box;  // the group's Modify box
  std::string_view group_box;   // empty: the unnamed group box of the Digital IO page
  CfgPage page;
  int inner_page;  // the inner page of "Auto Warning", -1 elsewhere
};
extern const std::array<GroupRow, kTagCount> kGroupTable;  // by tag - 1

// Seconds east of UTC of the 63 zones of m_tm_zone, in item order, and the
// items' texts. The record keeps the zone number as item index + 1.
inline constexpr int kZoneCount = 63;
extern const std::array<std::int32_t, kZoneCount> kZoneOffsets;
extern const std::array<std::string_view, kZoneCount> kZoneNames;

// m_ipcfg: the item index is the IP configuration id.
inline constexpr std::array<std::string_view, 4> kIpConfigNames = {"Static", "DHCP", "DHCP/BOOTP",
                                                                   "BOOTP"};

// The serial port dialog's lists.
inline constexpr std::array<std::uint32_t, 17> kBaudRates = {
    50, 75, 110, 134, 150, 300, 600, 1200, 1800, 2400, 4800, 7200, 9600, 19200, 38400, 57600, 115200};
inline constexpr std::array<std::uint8_t, 5> kParityCodes = {0x00, 0x08, 0x18, 0x28, 0x38};
inline constexpr std::uint8_t kParityBits = 0x38;
inline constexpr std::uint8_t kDataBitsMask = 0x03;
inline constexpr std::uint8_t kExtraStopBit = 0x04;
inline constexpr std::array<std::string_view, 4> kDataBitNames = {"5", "6", "7", "8"};
// The interface byte's Tag String texts, by interface byte 0..3.
inline constexpr std::array<int, 4> kInterfaceTextIds = {64, 65, 67, 66};
inline constexpr int kFifoDisableText = 63, kFifoEnableText = 62;

// The operating-mode dialog's connect modes and connection counts.
struct ConnectModeRow {
  std::uint16_t id;
  std::string_view name;
};
inline constexpr std::array<ConnectModeRow, 2> kConnectModes = {{{0, "Startup"}, {1, "Any Character"}}};
inline constexpr int kMaxConnectionItems = 4;  // "1".."4"

// Columns of the five list views (Column String numbers).
inline constexpr std::array<int, 3> kSerialColumns = {25, 26, 27};
inline constexpr std::array<int, 3> kOpModeColumns = {25, 26, 16};
inline constexpr std::array<int, 3> kIpFilterColumns = {10, 13, 28};
inline constexpr std::array<int, 4> kPortAlertColumns = {25, 26, 29, 30};
inline constexpr std::array<int, 3> kDioColumns = {1019, 1020, 1021};

inline constexpr int kDioRows = 4;
inline constexpr std::array<std::string_view, 2> kDioModeNames = {"Input", "Output"};
inline constexpr std::array<std::string_view, 2> kDioStateNames = {"Low", "High"};

// Messages.
inline constexpr int kErrInvalidIpAddress = 204;
inline constexpr int kErrPasswordsDiffer = 209;
inline constexpr int kMsgDifferentInterfaces = 210;
inline constexpr int kErrLoadConfigFail = 224;
inline constexpr int kErrProcessAborted = 225;
inline constexpr int kErrInvalidPort = 228;
inline constexpr int kErrInvalidSettings = 229;
inline constexpr int kMiscSeveralDevices = 112;
inline constexpr int kDlgPortsSelected = 602;
inline constexpr int kTagMailText = 58, kTagTrapText = 59, kTagRuleText = 81;
inline constexpr int kTagMultipleSelected = 87, kTagModifyTip = 88, kTagImportTip = 89;
inline constexpr int kTagDioText = 1022;

// Help context of the configuration dialog.
inline constexpr int kContextCfgDialog = 2001;

}  // namespace lv::ui
