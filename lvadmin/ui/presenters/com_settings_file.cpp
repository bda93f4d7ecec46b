/*
 * Writes the working mapping as the COM settings ini file and reads such a file back with full
 * checks. ComSettingsPortLine writes a port line and ParsePortLine with PortFromValues reads one
 * back. Both keep the same nine-value order and store COM as index + 1. ReadComSettings walks
 * Server1 up to Total_Server and stops at the first bad value. It then returns only a problem text
 * with ok false, so callers must take entries only when ok is set.
 */
#include "lvadmin/ui/presenters/com_settings_file.h"

#include <array>
#include <optional>

#include "lvadmin/commap/adm_request.h"
#include "lvadmin/core/cfgfile/cfg_numbers.h"
#include "lvadmin/core/shared/address_text.h"

namespace lv::ui {
namespace {

std::string ServerSection(int n) { return "Server" + std::to_string(n); }
std::string PortKey(int k) { return "Port" + std::to_string(k); }

// One value of a port line: its name for the message and its range.
struct PortField {
  const char* name;
  int low;
  // COM uses 0 here because its upper bound is max_com_ports, known only when the file is read.
  int high;  // 0 for "up to the highest COM number"
};

// The order must match the values ComSettingsPortLine writes and the indexes PortFromValues reads.
constexpr std::array<PortField, 9> kPortFields = {{
    {"enabled", 0, 1},
    {"COM", 1, 0},
    {"FIFO", 0, 1},
    {"transmission mode", 0, 1},
    {"baud rate index", 0, 16},
    {"parity", 0, 4},
    {"data bits", 0, 3},
    {"stop bits", 0, 2},
    {"flow control", 0, 2},
}};

// The nine checked values of a port line, or the reason they are not.
std::optional<std::array<int, 9>> ParsePortLine(const std::string& line, int max_com_ports, std::string& problem) {
  std::array<int, 9> values{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < kPortFields.size(); ++i) {
    const std::size_t comma = line.find(',', start);
    const bool last = i + 1 == kPortFields.size();
    // Every value but the ninth must be followed by a comma and the ninth must not be. Both
    // "1,5,0" (too few values) and a tenth value fail here.
    if (last != (comma == std::string::npos)) {
      problem = "it needs nine values separated by commas";
      return std::nullopt;
    }
    const std::string text = line.substr(start, last ? std::string::npos : comma - start);
    const std::optional<std::int64_t> value = core::cfg::ParseInteger(text);
    const PortField& field = kPortFields[i];
    // With max_com_ports 256, the COM field accepts 1 to 256.
    const int high = field.high != 0 ? field.high : max_com_ports;
    if (!value || *value < field.low || *value > high) {
      problem = "the " + std::string(field.name) + " value \"" + text + "\" is not a number from " +
                std::to_string(field.low) + " to " + std::to_string(high);
      return std::nullopt;
    }
    values[i] = static_cast<int>(*value);
    start = comma + 1;
  }
  return values;
}

ComMapPort PortFromValues(const std::array<int, 9>& v) {
  ComMapPort port;
  port.enabled = v[0] != 0 ? 1 : 0;
  // The file holds the COM number, so COM 5 is stored as index 4.
  port.com_index = static_cast<uint16_t>(v[1] - 1);
  port.fifo = static_cast<uint8_t>(v[2]);
  port.mode = static_cast<uint8_t>(v[3]);
  port.baud_index = v[4];
  port.parity = v[5];
  port.data_bits = v[6];
  port.stop_bits = v[7];
  port.flow = v[8];
  return port;
}

// A fresh result: ok stays false and no entries are returned, even when earlier sections were
// good.
ComSettingsRead Problem(std::string text) {
  ComSettingsRead read;
  read.problem = std::move(text);
  return read;
}

}  // namespace

std::string ComSettingsPortLine(const ComMapPort& port) {
  // Same order as kPortFields; COM 5 (index 4) is written as 5.
  const int values[9] = {port.enabled, port.com_index + 1, port.fifo, port.mode, port.baud_index,
                         port.parity,  port.data_bits,     port.stop_bits, port.flow};
  std::string line;
  for (int i = 0; i < 9; ++i) {
    if (i > 0) line += ',';
    line += std::to_string(values[i]);
  }
  return line;
}

void WriteComSettings(core::TCfgFile& file, const commap::ComEntries& entries) {
  // Sections are numbered from 1, so Total_Server equals the highest section number.
  file.WriteDecimal(kComSettingsSummary, kComSettingsTotal, static_cast<std::int64_t>(entries.size()));
  int n = 0;
  for (const auto& entry : entries) {
    const std::string section = ServerSection(++n);
    file.WriteHex(section, "APID", entry->info.dev_id);
    file.WriteHex(section, "HWID", entry->info.dev_type);
    file.WriteIP(section, "IP", entry->info.reach_ip);
    // Only ports within UsablePorts are written; the reader reads the same count for the same
    // model.
    for (int port = 0; port < commap::UsablePorts(*entry); ++port) {
      file.WriteText(section, PortKey(port + 1), ComSettingsPortLine(entry->ports[port]));
    }
  }
}

ComSettingsRead ReadComSettings(const core::TCfgFile& file, const commap::ModelLookup& models, int max_com_ports) {
  if (!file.Ini().SectionExists(kComSettingsSummary)) return Problem("there is no [Summary] section");
  const std::string total_text = file.ReadText(kComSettingsSummary, kComSettingsTotal);
  const std::optional<std::int64_t> total = core::cfg::ParseInteger(total_text);
  // A total of 0 is valid and gives ok with no entries.
  if (!total || *total < 0 || *total > kComSettingsMaxServers) {
    return Problem("[Summary] Total_Server \"" + total_text + "\" is not a number from 0 to " +
                   std::to_string(kComSettingsMaxServers));
  }
  ComSettingsRead read;
  for (int n = 1; n <= *total; ++n) {
    const std::string section = ServerSection(n);
    const std::optional<std::uint32_t> apid = file.ReadHex(section, "APID", 0);
    const std::optional<std::uint32_t> hwid = file.ReadHex(section, "HWID", 0);
    // A value that is present but not hexadecimal fails the whole file.
    if (!apid || !hwid) return Problem("[" + section + "] APID or HWID is not a hexadecimal number");
    const std::string ip_text = file.ReadText(section, "IP");
    // Four decimal parts, as the export writes them; empty reads as 0.
    const std::uint32_t ip = ip_text.empty() ? 0 : core::IpFromTypedText(ip_text, false);
    _SVRCOMINFO entry{};
    entry.info.dev_id = *apid;
    entry.info.dev_type = static_cast<uint16_t>(*hwid);
    entry.info.reach_ip = ip;
    // A server that is blank or zero is skipped before the address check, so it is not an error.
    if (entry.info.dev_id == 0 || entry.info.dev_type == 0 || ip == 0) continue;
    if (!commap::IsServerAddressUsable(commap::AddressNumber(entry.info))) {
      return Problem("[" + section + "] IP \"" + ip_text + "\" is not a server address");
    }
    const std::optional<int> port_count = models.PortCount(entry.info.dev_id, entry.info.dev_type);
    // A model the lookup does not know is skipped silently, not reported.
    if (!port_count) continue;
    // Set before the port loop, because UsablePorts depends on the port count.
    entry.port_count = *port_count;
    for (int port = 0; port < commap::UsablePorts(entry); ++port) {
      const std::string line = file.ReadText(section, PortKey(port + 1));
      if (line.empty()) {
        // Disabled, with the settings a new mapping gets should it be
        // enabled later.
        entry.ports[port] = commap::DefaultMappedPort(0);
        entry.ports[port].enabled = 0;
        continue;
      }
      std::string problem;
      const auto values = ParsePortLine(line, max_com_ports, problem);
      // The message names the place, for example "[Server2] Port3: the parity value ...".
      if (!values) return Problem("[" + section + "] " + PortKey(port + 1) + ": " + problem);
      entry.ports[port] = PortFromValues(*values);
    }
    // An entry is added only after all of its ports have parsed.
    read.entries.push_back(entry);
  }
  // ok is set only after every section has passed, so a partial read is never ok.
  read.ok = true;
  return read;
}

}  // namespace lv::ui
