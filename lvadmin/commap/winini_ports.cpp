/*
 * Converts a port's serial settings to and from its win.ini [Ports] line, keyed by COM number.
 * Formatting takes each field's text from fixed suffix tables and falls back to a default for an
 * out-of-range index. Parsing splits the line at commas and maps each field back to a table
 * position, with unknown or missing fields giving the same defaults. ReadPortSettings also writes
 * the default line back when the key is missing or blank.
 */
#include "lvadmin/commap/winini_ports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/profile/profile.h"

namespace lv::commap {
namespace {

// Each table position is the index stored in ComMapPort, and the parse functions return the same
// positions, so reordering a table breaks the round trip.
constexpr std::array<const char*, 5> kParitySuffix = {",n", ",o", ",e", ",m", ",s"};
constexpr std::array<const char*, 4> kDataSuffix = {",5", ",6", ",7", ",8"};
// The trailing blank of ",2 " is written as is; parsing trims it, so "2" still reads as index 2.
constexpr std::array<const char*, 3> kStopSuffix = {",1", ",1.5", ",2 "};
// Index 0 writes a lone blank, which trims to an empty field that FlowOf reads as 0.
constexpr std::array<const char*, 3> kFlowSuffix = {" ", ",p", ",x"};

template <std::size_t N>
const char* Pick(const std::array<const char*, N>& table, int32_t index, int32_t fallback) {
  // Any out-of-range index, negative included, uses the fallback: parity 7 writes ",n".
  return table[index >= 0 && index < static_cast<int32_t>(N) ? index : fallback];
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Always yields at least one field: an empty line gives one empty field, and ",," gives empty
// fields in between.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t comma = line.find(',');
    fields.push_back(Trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// Every leading digit counts (a rate written with leading zeros is still
// that rate); a number beyond any rate of the table stays beyond it.
int32_t BaudIndexOf(std::string_view field) {
  constexpr long kBeyondAnyRate = 1000000000;
  long rate = 0;
  std::size_t digits = 0;
  for (; digits < field.size() && std::isdigit(static_cast<unsigned char>(field[digits])); ++digits) {
    // Clamped at every step so the long cannot overflow: "0009600" reads 9600, while a
    // twenty-digit number stays at 1000000000 and matches no rate.
    rate = std::min(rate * 10 + (field[digits] - '0'), kBeyondAnyRate);
  }
  // No leading digit, like an unknown rate below, gives the default index.
  if (digits == 0) return kDefaultBaudIndex;
  for (std::size_t i = 0; i < kBaudTable.size(); ++i) {
    if (kBaudTable[i] == rate) return static_cast<int32_t>(i);
  }
  return kDefaultBaudIndex;
}

int32_t ParityOf(std::string_view field) {
  switch (field.empty() ? '\0' : field.front()) {
    case 'o':
      return 1;
    case 'e':
      return 2;
    case 'm':
      return 3;
    case 's':
      return 4;
    default:
      return 0;
  }
}

int32_t DataBitsOf(std::string_view field) {
  // '5' to '8' map to 0 to 3; anything else, including an empty field, gives 3.
  int value = field.empty() ? -1 : field.front() - '5';
  return value >= 0 && value <= 3 ? value : 3;
}

int32_t StopBitsOf(std::string_view field) {
  // An exact comparison after trimming: "1.50" reads as index 0.
  if (field == "1.5") return 1;
  if (field == "2") return 2;
  return 0;
}

int32_t FlowOf(std::string_view field) {
  if (field.empty()) return 0;
  return field.front() == 'p' ? 1 : field.front() == 'x' ? 2 : 0;
}

}  // namespace

std::string PortsKey(int com_number) { return "COM" + std::to_string(com_number) + ":"; }

std::string FormatPortsLine(const ComMapPort& port) {
  int32_t baud = port.baud_index >= 0 && port.baud_index < static_cast<int32_t>(kBaudTable.size())
                     ? port.baud_index
                     : kDefaultBaudIndex;
  std::string line = std::to_string(kBaudTable[baud]);
  line += Pick(kParitySuffix, port.parity, 0);
  line += Pick(kDataSuffix, port.data_bits, 3);
  line += Pick(kStopSuffix, port.stop_bits, 0);
  line += Pick(kFlowSuffix, port.flow, 0);
  return line;
}

void ParsePortsLine(std::string_view line, ComMapPort& port) {
  std::vector<std::string_view> fields = SplitFields(line);
  auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
  port.baud_index = BaudIndexOf(field(0));
  port.parity = ParityOf(field(1));
  port.data_bits = DataBitsOf(field(2));
  port.stop_bits = StopBitsOf(field(3));
  port.flow = FlowOf(field(4));
}

bool ReadPortSettings(int com_number, ComMapPort& port) {
  // Zero-filled 82 bytes; GetProfileStringA truncates a longer line to fit.
  char buffer[82] = {};
  std::string key = PortsKey(com_number);
  GetProfileStringA("Ports", key.c_str(), "", buffer, sizeof buffer);
  std::string_view line = Trim(buffer);
  bool written = true;
  // A line of only blanks counts as missing.
  if (line.empty()) {
    line = kDefaultPortsLine;
    written = WriteProfileStringA("Ports", key.c_str(), kDefaultPortsLine) != FALSE;
  }
  ParsePortsLine(line, port);
  return written;
}

bool WritePortSettings(int com_number, const ComMapPort& port) {
  std::string key = PortsKey(com_number);
  return WriteProfileStringA("Ports", key.c_str(), FormatPortsLine(port).c_str()) != FALSE;
}

}  // namespace lv::commap
