/*
 * Edits one port's operation-mode settings. ReadOpModeEntry copies the port's slices of the device
 * settings into an OpModeEntry, and WriteOpModeEntry copies them back. OpModeEdit holds the entry
 * read at construction. Show turns it into field texts and list indexes, FirstInvalid checks the
 * edited fields against it, and Commit writes them over a copy of it; Ok runs the check and then
 * the commit. None of these changes the stored entry. Most numbers are checked and written only
 * when their input is active and their page is the one selected, so other bytes keep their stored
 * values.
 */
#include "lvadmin/ui/presenters/opmode_edit.h"

#include <cstring>

#include "lvadmin/core/cfgfile/record_fields.h"
#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/presenters/cfg_tables.h"
#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvadmin/ui/presenters/text_slots.h"

namespace lv::ui {
namespace {

namespace cfg = core::cfg;
using core::ReadLe16;
using core::ReadLe32;
using core::WriteLe16;

void WriteLe32(std::uint8_t* p, std::uint32_t v) { cfg::SetNumber(p, 4, v); }

// The alive timeout belongs to the Virtual COM, TCP server and TCP client pages; the inactivity
// timeout only to the two TCP pages. The UDP page has neither.
bool HasAliveTimeout(int page) { return page == kPageVirtualCom || page == kPageTcpServer || page == kPageTcpClient; }
bool HasInactivity(int page) { return page == kPageTcpServer || page == kPageTcpClient; }

// The per-row inputs are consecutive enum values from the row-1 member, so row r maps to
// kClientPort1 + r. The three helpers below work the same way.
OpModeInput ClientPort(int row) { return static_cast<OpModeInput>(static_cast<int>(OpModeInput::kClientPort1) + row); }
OpModeInput UdpPort(int row) { return static_cast<OpModeInput>(static_cast<int>(OpModeInput::kUdpPort1) + row); }
OpModeInput UdpBegin(int row) { return static_cast<OpModeInput>(static_cast<int>(OpModeInput::kUdpBegin1) + row); }
OpModeInput UdpEnd(int row) { return static_cast<OpModeInput>(static_cast<int>(OpModeInput::kUdpEnd1) + row); }
// Row 0 with "Port" gives "Destination 1, Port", the field name in a refusal.
std::string Destination(int row, const char* field) { return "Destination " + std::to_string(row + 1) + ", " + field; }

// Destination r's range starts r * kUdpRangeSize bytes into the UDP block; within it Show reads
// the begin address at 0, the end at 4 and the port at 8.
std::uint8_t* UdpRange(OpModeEntry& e, int row) { return e.udp + cfg::kUdpRangeSize * static_cast<std::size_t>(row); }
const std::uint8_t* UdpRange(const OpModeEntry& e, int row) {
  return e.udp + cfg::kUdpRangeSize * static_cast<std::size_t>(row);
}

// Copies the four stored bytes unchanged, which is the form IpText reads and IpFromTypedText gives
// back.
std::uint32_t Address(const std::uint8_t* p) {
  std::uint32_t a;
  std::memcpy(&a, p, 4);
  return a;
}

// A typed address, 0 and unparsable text as 255.255.255.255; a text left as
// it was shown keeps the stored address (0 and all ones both show empty).
void SetTypedAddress(std::uint8_t* p, const std::string& text) {
  // Without this early return, an untouched empty field would rewrite a stored 0 as all ones.
  if (text == core::IpText(Address(p), true)) return;
  const std::uint32_t a = core::IpFromTypedText(text, true);
  std::memcpy(p, &a, 4);
}

std::string Decimal(std::uint32_t v) { return std::to_string(v); }

}  // namespace

// The maximum connection count is kept in the driver_mode slot of the record.
OpModeEntry ReadOpModeEntry(const core::DeviceSettings& s, int port) {
  OpModeEntry e;
  e.mode = s.op_mode[port];
  std::memcpy(e.packing, s.data_packing[port], sizeof e.packing);
  e.inactivity = s.inactivity_time[port];
  e.tcp_alive = s.tcp_alive_time[port];
  e.max_connections = s.driver_mode[port];
  std::memcpy(e.tcp_server, s.tcp_server_mode[port], sizeof e.tcp_server);
  std::memcpy(e.tcp_client, s.tcp_client_mode[port], sizeof e.tcp_client);
  std::memcpy(e.udp, s.udp_mode[port], sizeof e.udp);
  return e;
}

// The exact mirror of ReadOpModeEntry, so a read followed by a write leaves the record unchanged.
void WriteOpModeEntry(core::DeviceSettings& s, int port, const OpModeEntry& e) {
  s.op_mode[port] = e.mode;
  std::memcpy(s.data_packing[port], e.packing, sizeof e.packing);
  s.inactivity_time[port] = e.inactivity;
  s.tcp_alive_time[port] = e.tcp_alive;
  s.driver_mode[port] = e.max_connections;
  std::memcpy(s.tcp_server_mode[port], e.tcp_server, sizeof e.tcp_server);
  std::memcpy(s.tcp_client_mode[port], e.tcp_client, sizeof e.tcp_client);
  std::memcpy(s.udp_mode[port], e.udp, sizeof e.udp);
}

const char* PageSuffix(int page) {
  // One suffix per page index 0 to 3, and "" for any other index.
  static constexpr const char* kSuffixes[kOpModePageCount] = {"_drv", "_svr", "_cli", "_udp"};
  return page >= 0 && page < kOpModePageCount ? kSuffixes[page] : "";
}

// The entry is read once here; a later change to the record does not reach this edit.
OpModeEdit::OpModeEdit(const core::MessageTexts& texts, const core::DeviceSettings& record, int port,
                       int selected_count, int span, bool read_only)
    : texts_(texts),
      entry_(ReadOpModeEntry(record, port)),
      port_(port),
      selected_count_(selected_count),
      span_(span),
      read_only_(read_only) {}

std::string OpModeEdit::GroupCaption() const {
  return core::PortSelectionText(texts_, selected_count_, port_);
}

OpModeFields OpModeEdit::Show() const {
  OpModeFields f;
  const OpModeEntry& e = entry_;
  // The last table row whose id matches wins. An unknown stored mode leaves mode_item as
  // OpModeFields sets it.
  for (std::size_t i = 0; i < core::kOpModeTable.size(); ++i) {
    if (core::kOpModeTable[i].id == e.mode) f.mode_item = static_cast<int>(i);
  }
  // The page index is the mode's position in kOpModeTable.
  f.page = f.mode_item;
  const std::uint16_t connect = ReadLe16(e.tcp_client + cfg::kClientConnectMode);
  for (std::size_t i = 0; i < kConnectModes.size(); ++i) {
    if (kConnectModes[i].id == connect) f.connect_mode = static_cast<int>(i);
  }
  // Counts 1..kMaxConnectionItems map to list items 0..n-1, so a stored 3 selects item 2; 0 or a
  // count that is too large gives -1, no item.
  auto connections_item = [](std::uint32_t n) { return n >= 1 && n <= kMaxConnectionItems ? static_cast<int>(n) - 1 : -1; };
  f.max_connections_drv = connections_item(e.max_connections);
  f.max_connections_svr = connections_item(ReadLe32(e.tcp_server + cfg::kServerMaxConnections));

  // Bit 0 flags delimiter 1 and bit 1 delimiter 2, the same bits Commit writes.
  f.delimiter1 = (e.packing[cfg::kPackingFlags] & 1) != 0;
  f.delimiter2 = (e.packing[cfg::kPackingFlags] & 2) != 0;
  f.delimiter1_hex = HexByteText(e.packing[cfg::kPackingDelimiter1]);
  f.delimiter2_hex = HexByteText(e.packing[cfg::kPackingDelimiter2]);
  f.force_tx = Decimal(ReadLe32(e.packing + cfg::kPackingForceTimeout));
  f.tcp_alive = Decimal(e.tcp_alive);
  f.inactivity = Decimal(e.inactivity);

  f.server_local_port = Decimal(ReadLe16(e.tcp_server + cfg::kServerLocalPort));
  f.server_command_port = Decimal(ReadLe16(e.tcp_server + cfg::kServerCommandPort));
  for (int r = 0; r < cfg::kDestinations; ++r) {
    const auto row = static_cast<std::size_t>(r);
    f.client_host[row] = SlotText(e.tcp_client + cfg::kClientHostSize * row, cfg::kClientHostSize);
    f.client_port[row] = Decimal(ReadLe16(e.tcp_client + cfg::kClientPorts + 2 * row));
    const std::uint8_t* range = UdpRange(e, r);
    f.udp_begin[row] = core::IpText(Address(range), true);
    f.udp_end[row] = core::IpText(Address(range + 4), true);
    f.udp_port[row] = Decimal(ReadLe16(range + 8));
  }
  f.udp_local_port = Decimal(ReadLe16(e.udp + cfg::kUdpLocalPort));
  return f;
}

// Only the first refusal is reported; once one is found, every later check returns at once.
std::optional<OpModeEdit::Refusal> OpModeEdit::FirstInvalid(const OpModeFields& f) const {
  auto active = [&](OpModeInput input) { return f.active[static_cast<std::size_t>(input)]; };
  // A number edit outside low..high: the message names the field and range.
  std::optional<Refusal> refused;
  auto number = [&](OpModeInput input, const std::string& text, std::int64_t high, int message,
                    const std::string& field) {
    if (refused || !active(input)) return;
    const std::int64_t v = NumberOrZero(text);
    // The accepted range is 0..high, both ends inclusive.
    if (v >= 0 && v <= high) return;
    refused = Refusal{input, RangeRefusalText(texts_.GetErrorMessageText(message), field, 0, high)};
  };
  // An address edit left as shown, empty, or an address.
  auto address = [&](OpModeInput input, const std::string& text, const std::string& shown, const std::string& field) {
    if (refused || !active(input) || text == shown || core::IsTypedIpOrEmpty(text)) return;
    refused = Refusal{input, FieldRefusalText(texts_.GetErrorMessageText(kErrInvalidIpAddress), field)};
  };
  number(OpModeInput::kForceTx, f.force_tx, 65535, kErrInvalidSettings, "Force Tx Timeout");
  if (HasAliveTimeout(f.page)) {
    number(OpModeInput::kTcpAlive, f.tcp_alive, 99, kErrInvalidSettings, "TCP Alive Check Timeout");
  }
  if (HasInactivity(f.page)) {
    number(OpModeInput::kInactivity, f.inactivity, 65535, kErrInvalidSettings, "Inactivity Timeout");
  }
  // Ports set together count up from the first port's numbers.
  const std::int64_t span = selected_count_ > 1 ? span_ : 0;
  // The address checks compare against these texts, so an address field left as shown passes
  // whatever it holds.
  const OpModeFields shown = Show();
  if (f.page == kPageTcpServer) {
    number(OpModeInput::kServerLocalPort, f.server_local_port, 65535 - span, kErrInvalidPort, "Local TCP Port");
    number(OpModeInput::kServerCommandPort, f.server_command_port, 65535 - span, kErrInvalidPort, "Command Port");
  } else if (f.page == kPageTcpClient) {
    for (int r = 0; r < cfg::kDestinations; ++r) {
      number(ClientPort(r), f.client_port[static_cast<std::size_t>(r)], 65535, kErrInvalidPort, Destination(r, "Port"));
    }
  } else if (f.page == kPageUdp) {
    for (int r = 0; r < cfg::kDestinations; ++r) {
      const auto row = static_cast<std::size_t>(r);
      address(UdpBegin(r), f.udp_begin[row], shown.udp_begin[row], Destination(r, "Begin"));
      address(UdpEnd(r), f.udp_end[row], shown.udp_end[row], Destination(r, "End"));
      number(UdpPort(r), f.udp_port[row], 65535, kErrInvalidPort, Destination(r, "Port"));
    }
    number(OpModeInput::kUdpLocalPort, f.udp_local_port, 65535 - span, kErrInvalidPort, "Local Listen Port");
  }
  return refused;
}

OpModeEntry OpModeEdit::Commit(const OpModeFields& f) const {
  OpModeEntry e = entry_;
  auto active = [&](OpModeInput input) { return f.active[static_cast<std::size_t>(input)]; };
  auto number = [](const std::string& text) { return static_cast<std::uint32_t>(NumberOrZero(text)); };
  // A mode index outside the table keeps the stored mode.
  if (f.mode_item >= 0 && static_cast<std::size_t>(f.mode_item) < core::kOpModeTable.size()) {
    e.mode = core::kOpModeTable[static_cast<std::size_t>(f.mode_item)].id;
  }
  // With a page out of range only the mode can change; the entry is returned with every other byte
  // as stored.
  if (f.page < 0 || f.page >= kOpModePageCount) return e;

  // The flags and both delimiters are written on any valid page, whatever the active states.
  e.packing[cfg::kPackingFlags] = static_cast<std::uint8_t>((f.delimiter1 ? 1 : 0) | (f.delimiter2 ? 2 : 0));
  e.packing[cfg::kPackingDelimiter1] = HexByteOrZero(f.delimiter1_hex);
  e.packing[cfg::kPackingDelimiter2] = HexByteOrZero(f.delimiter2_hex);
  if (active(OpModeInput::kForceTx)) WriteLe32(e.packing + cfg::kPackingForceTimeout, number(f.force_tx));
  if (HasAliveTimeout(f.page) && active(OpModeInput::kTcpAlive)) {
    // The narrowing is lossless for text that passed FirstInvalid, whose limits are 99 and 65535.
    e.tcp_alive = static_cast<std::uint16_t>(number(f.tcp_alive));
  }
  if (HasInactivity(f.page) && active(OpModeInput::kInactivity)) {
    e.inactivity = static_cast<std::uint16_t>(number(f.inactivity));
  }

  // A valid list item is 0..kMaxConnectionItems-1 and is stored as item + 1, the reverse of Show's
  // mapping.
  auto connections = [](int item) { return item >= 0 && item < kMaxConnectionItems; };
  switch (f.page) {
    case kPageVirtualCom:
      if (connections(f.max_connections_drv)) e.max_connections = static_cast<std::uint8_t>(f.max_connections_drv + 1);
      break;
    case kPageTcpServer:
      if (active(OpModeInput::kServerLocalPort)) {
        WriteLe16(e.tcp_server + cfg::kServerLocalPort, static_cast<std::uint16_t>(number(f.server_local_port)));
      }
      if (active(OpModeInput::kServerCommandPort)) {
        WriteLe16(e.tcp_server + cfg::kServerCommandPort, static_cast<std::uint16_t>(number(f.server_command_port)));
      }
      if (connections(f.max_connections_svr)) {
        WriteLe32(e.tcp_server + cfg::kServerMaxConnections, static_cast<std::uint32_t>(f.max_connections_svr + 1));
      }
      break;
    case kPageTcpClient:
      if (f.connect_mode >= 0 && static_cast<std::size_t>(f.connect_mode) < kConnectModes.size()) {
        WriteLe16(e.tcp_client + cfg::kClientConnectMode, kConnectModes[static_cast<std::size_t>(f.connect_mode)].id);
      }
      for (int r = 0; r < cfg::kDestinations; ++r) {
        const auto row = static_cast<std::size_t>(r);
        // The host slot of each destination is written whatever the active states.
        SetSlotText(e.tcp_client + cfg::kClientHostSize * row, cfg::kClientHostSize, f.client_host[row], 39);
        if (active(ClientPort(r))) {
          WriteLe16(e.tcp_client + cfg::kClientPorts + 2 * row, static_cast<std::uint16_t>(number(f.client_port[row])));
        }
      }
      break;
    case kPageUdp:
      for (int r = 0; r < cfg::kDestinations; ++r) {
        const auto row = static_cast<std::size_t>(r);
        std::uint8_t* range = UdpRange(e, r);
        // An address text left as shown keeps the stored bytes, as SetTypedAddress ensures.
        SetTypedAddress(range, f.udp_begin[row]);
        SetTypedAddress(range + 4, f.udp_end[row]);
        if (active(UdpPort(r))) WriteLe16(range + 8, static_cast<std::uint16_t>(number(f.udp_port[row])));
      }
      if (active(OpModeInput::kUdpLocalPort)) {
        WriteLe16(e.udp + cfg::kUdpLocalPort, static_cast<std::uint16_t>(number(f.udp_local_port)));
      }
      break;
    default:
      break;
  }
  return e;
}

OpModeOk OpModeEdit::Ok(const OpModeFields& fields, MessageBoxes& boxes) const {
  // In read-only mode OK always succeeds, returns no entry and so gives the caller nothing to
  // write; kCount stands for no input.
  if (read_only_) return {true, std::nullopt, OpModeInput::kCount};
  // The first refusal is shown in an error box, and its input is returned so the dialog stays
  // open.
  if (const std::optional<Refusal> bad = FirstInvalid(fields)) {
    boxes.Tell(BoxKind::kError, bad->text);
    return {false, std::nullopt, bad->input};
  }
  // Only fields that passed the check are committed.
  return {true, Commit(fields), OpModeInput::kCount};
}

}  // namespace lv::ui
