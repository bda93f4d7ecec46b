/*
 * Reads and writes the per-port and per-rule parts of a DeviceSettings record for the
 * configuration dialog's sub-dialogs: port alert words, digital I/O channels and IP filter rules.
 * It also spreads the first selected port's serial or operating-mode settings onto the other
 * selected ports. The Show functions turn record bytes into field structs, and the Apply,
 * FromFields and Spread functions write edited fields back. The spreads take the first entry of
 * the port list as the source port, and they skip any port outside the record's arrays.
 */
#include "lvadmin/ui/presenters/cfg_small_edits.h"

#include <cstring>

#include "lvadmin/core/cfgfile/record_fields.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/presenters/cfg_tables.h"

namespace lv::ui {
namespace {

namespace cfg = core::cfg;

// Index n pairs with mail[n] and trap[n]: 0 is the DSR-changed bit and 1 the DCD-changed bit, and
// the same bit is used in the mail byte and in the trap byte.
constexpr std::uint8_t kAlertBits[2] = {kDsrChangedBit, kDcdChangedBit};
constexpr std::size_t kMailByte = cfg::kPortAlertMail, kTrapByte = cfg::kPortAlertTrap;

// The four bytes are copied as they are stored, with no byte-order change, and memcpy avoids any
// alignment need on the byte pointer.
std::uint32_t Address(const std::uint8_t* p) {
  std::uint32_t a;
  std::memcpy(&a, p, 4);
  return a;
}
void SetAddress(std::uint8_t* p, std::uint32_t a) { std::memcpy(p, &a, 4); }

// The ports the spread writes: those within the record's arrays.
bool ValidPort(int p) { return p >= 0 && p < core::kMaxPorts; }

}  // namespace

PortAlertFields ShowPortAlert(const core::MessageTexts& texts, const core::DeviceSettings& s, int port,
                              int selected_count) {
  PortAlertFields f;
  f.caption = core::PortSelectionText(texts, selected_count, port);
  const std::uint8_t* word = s.port_alert[port];
  for (std::size_t n = 0; n < 2; ++n) {
    f.mail[n] = (word[kMailByte] & kAlertBits[n]) != 0;
    f.trap[n] = (word[kTrapByte] & kAlertBits[n]) != 0;
  }
  return f;
}

PortAlertWord PortAlertFromFields(const std::uint8_t current[4], const PortAlertFields& f) {
  // The event byte is cleared too: this dialog has no event boxes.
  PortAlertWord word = {0, 0, 0, current[3]};
  for (std::size_t n = 0; n < 2; ++n) {
    if (f.mail[n]) word[kMailByte] = static_cast<std::uint8_t>(word[kMailByte] | kAlertBits[n]);
    if (f.trap[n]) word[kTrapByte] = static_cast<std::uint8_t>(word[kTrapByte] | kAlertBits[n]);
  }
  return word;
}

// With both bits set the cell reads the mail text, a comma, then the trap text; with the mail bit
// alone the text keeps its trailing comma.
std::string PortAlertCellText(const core::MessageTexts& texts, const std::uint8_t word[4], std::uint8_t bit) {
  std::string text;
  if ((word[kMailByte] & bit) != 0) text += texts.GetTagStringText(kTagMailText) + ",";
  if ((word[kTrapByte] & bit) != 0) text += texts.GetTagStringText(kTagTrapText);
  return text;
}

DioFields ShowDio(const core::MessageTexts& texts, const core::DeviceSettings& s, int channel) {
  DioFields f;
  // The caption uses the channel index as it is, while rule captions add 1.
  f.caption = texts.GetTagStringText(kTagDioText) + std::to_string(channel);
  // Any nonzero stored mode or state shows as item 1.
  f.mode_item = s.dio_mode[channel] != 0 ? 1 : 0;
  f.state_item = s.dio_state[channel] != 0 ? 1 : 0;
  return f;
}

void ApplyDio(core::DeviceSettings& s, int channel, const DioFields& f) {
  s.dio_mode[channel] = f.mode_item != 0 ? 1 : 0;
  s.dio_state[channel] = f.state_item != 0 ? 1 : 0;
}

std::uint32_t RuleIp(const core::DeviceSettings& s, int rule) { return Address(s.ip_filter[rule] + cfg::kRuleIp); }
std::uint32_t RuleNetmask(const core::DeviceSettings& s, int rule) {
  return Address(s.ip_filter[rule] + cfg::kRuleNetmask);
}

std::string RuleNetmaskText(std::uint32_t netmask) {
  // A 0 mask (every address) must not look like an empty field, which
  // reads back as 255.255.255.255 (one host).
  return netmask == 0 ? "0.0.0.0" : core::IpText(netmask, false);
}

IpRuleFields ShowIpRule(const core::MessageTexts& texts, const core::DeviceSettings& s, int rule) {
  IpRuleFields f;
  // Rule 0 is captioned with number 1.
  f.caption = texts.GetTagStringText(kTagRuleText) + " " + std::to_string(rule + 1);
  f.ip = core::IpText(RuleIp(s, rule), true);
  f.netmask = RuleNetmaskText(RuleNetmask(s, rule));
  return f;
}

IpRuleField InvalidIpRuleField(const IpRuleFields& shown, const IpRuleFields& typed) {
  // A field left as it was shown passes even if its text would not parse. The IP is checked first,
  // so only the first bad field is reported.
  if (typed.ip != shown.ip && !core::IsTypedIpOrEmpty(typed.ip)) return IpRuleField::kIp;
  if (typed.netmask != shown.netmask && !core::IsTypedIpOrEmpty(typed.netmask)) return IpRuleField::kNetmask;
  return IpRuleField::kNone;
}

const char* IpRuleFieldLabel(IpRuleField field) {
  switch (field) {
    case IpRuleField::kIp: return "IP Address";
    case IpRuleField::kNetmask: return "Netmask";
    case IpRuleField::kNone: break;
  }
  return "";
}

void ApplyIpRule(core::DeviceSettings& s, int rule, const IpRuleFields& f) {
  std::uint8_t* entry = s.ip_filter[rule];
  // Only fields whose text differs from what the record would show are written, so an untouched
  // value keeps its exact stored bytes. The IP is read with the flag true and the netmask with
  // false.
  if (f.ip != core::IpText(RuleIp(s, rule), true)) SetAddress(entry + cfg::kRuleIp, core::IpFromTypedText(f.ip, true));
  if (f.netmask != RuleNetmaskText(RuleNetmask(s, rule))) {
    SetAddress(entry + cfg::kRuleNetmask, core::IpFromTypedText(f.netmask, false));
  }
}

void SpreadSerial(core::DeviceSettings& s, const std::vector<int>& ports, const PortSerialEntry& first,
                  int model_kind, bool apply_alias) {
  if (ports.empty() || !ValidPort(ports.front())) return;
  const int p0 = ports.front();
  // Only the first port receives the interface type unconditionally. Its alias is cut at byte 15
  // so that the copies made below are terminated.
  s.serial[p0] = first.serial;
  s.fifo[p0] = first.fifo;
  s.interface_type[p0] = first.interface_type;
  std::memcpy(s.port_name[p0], first.alias, sizeof first.alias);
  s.port_name[p0][15] = 0;
  for (int p : ports) {
    if (p == p0 || !ValidPort(p)) continue;
    s.serial[p] = first.serial;
    s.fifo[p] = first.fifo;
    // When bit 4 of model_kind is set, the other ports keep their own interface type.
    if ((model_kind & 4) == 0) s.interface_type[p] = first.interface_type;
    // The alias is copied from the first port's name that was just written, not from the entry.
    if (apply_alias) std::memcpy(s.port_name[p], s.port_name[p0], sizeof s.port_name[p]);
  }
}

bool SpreadOpMode(core::DeviceSettings& s, const std::vector<int>& ports, const OpModeEntry& first) {
  if (ports.empty() || !ValidPort(ports.front())) return false;
  const int p0 = ports.front();
  // Only TCP server and UDP number their ports, and each port's number steps by its distance from
  // the first port. For example, a command port of 950 on port 2 becomes 953 on port 5.
  const bool numbered = first.mode == core::kModeTcpServer || first.mode == core::kModeUdp;
  const std::uint32_t command = core::ReadLe16(first.tcp_server + cfg::kServerCommandPort);
  const std::uint32_t local = core::ReadLe16(first.tcp_server + cfg::kServerLocalPort);
  const std::uint32_t listen = core::ReadLe16(first.udp + cfg::kUdpLocalPort);
  for (int p : ports) {
    // Every port is checked before anything is written, so a false result leaves the record
    // unchanged. For example, a local port of 65534 with ports {0,3} gives 65537 and is refused.
    if (!numbered || p < p0) continue;
    const auto d = static_cast<std::uint32_t>(p - p0);
    const std::uint32_t highest = first.mode == core::kModeUdp ? listen : std::max(command, local);
    if (highest + d > 65535) return false;
  }
  WriteOpModeEntry(s, p0, first);
  // The other ports get the mode, the packing and only the members of the chosen mode; the other
  // modes' blocks keep their values.
  for (int p : ports) {
    if (p == p0 || !ValidPort(p)) continue;
    const auto d = static_cast<std::uint16_t>(p - p0);
    s.op_mode[p] = first.mode;
    std::memcpy(s.data_packing[p], first.packing, sizeof first.packing);
    switch (first.mode) {
      case core::kModeVirtualCom:
        s.tcp_alive_time[p] = first.tcp_alive;
        s.driver_mode[p] = first.max_connections;
        break;
      case core::kModeTcpServer:
        s.tcp_alive_time[p] = first.tcp_alive;
        s.inactivity_time[p] = first.inactivity;
        std::memcpy(s.tcp_server_mode[p], first.tcp_server, sizeof first.tcp_server);
        // These 16-bit casts cannot wrap, because the loop above refused any sum over 65535.
        core::WriteLe16(s.tcp_server_mode[p] + cfg::kServerCommandPort, static_cast<std::uint16_t>(command + d));
        core::WriteLe16(s.tcp_server_mode[p] + cfg::kServerLocalPort, static_cast<std::uint16_t>(local + d));
        break;
      case core::kModeTcpClient:
        s.tcp_alive_time[p] = first.tcp_alive;
        s.inactivity_time[p] = first.inactivity;
        std::memcpy(s.tcp_client_mode[p], first.tcp_client, sizeof first.tcp_client);
        break;
      case core::kModeUdp:
        std::memcpy(s.udp_mode[p], first.udp, sizeof first.udp);
        core::WriteLe16(s.udp_mode[p] + cfg::kUdpLocalPort, static_cast<std::uint16_t>(listen + d));
        break;
      default:
        break;
    }
  }
  return true;
}

void SpreadPortAlert(core::DeviceSettings& s, const std::vector<int>& ports, const PortAlertWord& word) {
  for (int p : ports) {
    // The whole 4-byte word is copied, including the byte 3 that PortAlertFromFields carried over.
    if (ValidPort(p)) std::memcpy(s.port_alert[p], word.data(), word.size());
  }
}

}  // namespace lv::ui
