// The logic of the configuration dialog's small sub-dialogs: the port
// alerts of a serial port (Tm_portalert_form), one digital I/O channel
// (Tm_dioset_form) and one accessible-IP rule (Tm_ipfilterform), and the
// spreading of the port dialogs' results over the selected ports.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/opmode_edit.h"
#include "lvadmin/ui/presenters/port_settings_edit.h"

namespace lv::ui {

// Port alert word: byte 0 events, byte 1 mail, byte 2 trap; in each byte
// bit value 2 is "DSR Changed" and 1 "DCD Changed".
using PortAlertWord = std::array<std::uint8_t, 4>;
inline constexpr std::uint8_t kDsrChangedBit = 2, kDcdChangedBit = 1;

struct PortAlertFields {
  std::string caption;               // m_grp
  std::array<bool, 2> mail{}, trap{};  // m_mail1/m_trap1 (DSR), m_mail2/m_trap2 (DCD)
};
PortAlertFields ShowPortAlert(const core::MessageTexts& texts, const core::DeviceSettings& s, int port,
                              int selected_count);
// OK: the event, mail and trap bytes rebuilt from the boxes; byte 3 kept.
PortAlertWord PortAlertFromFields(const std::uint8_t current[4], const PortAlertFields& f);
// The text of one change column of the port alert list: "Mail," when the
// bit is set in the mail byte, then "Trap" when it is set in the trap byte.
std::string PortAlertCellText(const core::MessageTexts& texts, const std::uint8_t word[4], std::uint8_t bit);

struct DioFields {
  std::string caption;  // m_dio: "DIO_" and the channel number from 0
  int mode_item = 0;    // dio_mode: 0 "Input", 1 "Output"
  int state_item = 0;   // dio_state: 0 "Low", 1 "High"
};
DioFields ShowDio(const core::MessageTexts& texts, const core::DeviceSettings& s, int channel);
void ApplyDio(core::DeviceSettings& s, int channel, const DioFields& f);

struct IpRuleFields {
  std::string caption;  // m_rule: "Rule" and the rule number from 1
  std::string ip;       // 0 and 255.255.255.255 empty
  std::string netmask;  // 255.255.255.255 as it is, 0 as "0.0.0.0"
};
// Rule IP and netmask of the record (network order).
std::uint32_t RuleIp(const core::DeviceSettings& s, int rule);
std::uint32_t RuleNetmask(const core::DeviceSettings& s, int rule);
std::string RuleNetmaskText(std::uint32_t netmask);
IpRuleFields ShowIpRule(const core::MessageTexts& texts, const core::DeviceSettings& s, int rule);
// The rule dialog's OK may close only when each address is left as shown,
// empty, or an address the one strict reader reads: the first field that
// is none of these ("999.1.1.1"), or kNone.
enum class IpRuleField { kNone, kIp, kNetmask };
IpRuleField InvalidIpRuleField(const IpRuleFields& shown, const IpRuleFields& typed);
// Its label in the rule dialog ("IP Address", "Netmask").
const char* IpRuleFieldLabel(IpRuleField field);
// OK: the IP typed (0 and empty as 255.255.255.255), the netmask typed
// (empty as 255.255.255.255); a text left as it was shown keeps the stored
// address. The active flag is the list row's check mark.
void ApplyIpRule(core::DeviceSettings& s, int rule, const IpRuleFields& f);

// The serial port dialog's entries on the first selected port, copied to
// the other selected ports: line settings and FIFO always, the interface
// unless the model kind has bit value 4 (interfaces differ between its
// ports), the alias only with apply_alias.
void SpreadSerial(core::DeviceSettings& s, const std::vector<int>& ports, const PortSerialEntry& first,
                  int model_kind, bool apply_alias);
// The operating-mode dialog's entries on the first selected port p0, and
// by its mode to every other selected port p: mode and packing always;
// Virtual COM alive timeout and connections; TCP server timeouts,
// connections and the command and local port p0's + (p - p0); TCP client
// timeouts and the whole client entry; UDP the whole entry with the local
// listen port p0's + (p - p0). False, and nothing changed, when a port
// number would pass 65535.
bool SpreadOpMode(core::DeviceSettings& s, const std::vector<int>& ports, const OpModeEntry& first);
void SpreadPortAlert(core::DeviceSettings& s, const std::vector<int>& ports, const PortAlertWord& word);

}  // namespace lv::ui
