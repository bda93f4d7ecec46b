// The logic of Tm_opmode_form, the operating-mode dialog: how the first
// selected port carries its data (Virtual COM, TCP server, TCP client,
// UDP) with the packing and timeouts of each mode. It works on a copy: OK
// checks every field of the active page first and only then hands back the
// port's new entries, so a refused OK and Cancel change nothing. The
// configuration dialog writes the entries and spreads them over the other
// selected ports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lvadmin/core/devices/device_record.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

// One port's operating-mode entries in the record.
struct OpModeEntry {
  std::uint32_t mode = 0;
  std::uint8_t packing[8] = {};
  std::uint16_t inactivity = 0;
  std::uint16_t tcp_alive = 0;
  std::uint8_t max_connections = 0;  // Virtual COM (the driver-mode field)
  std::uint8_t tcp_server[8] = {};
  std::uint8_t tcp_client[172] = {};
  std::uint8_t udp[52] = {};
};

OpModeEntry ReadOpModeEntry(const core::DeviceSettings& s, int port);
void WriteOpModeEntry(core::DeviceSettings& s, int port, const OpModeEntry& e);

// Pages of m_mode_set, in the order of m_opmode_box's items.
enum OpModePage : int { kPageVirtualCom = 0, kPageTcpServer, kPageTcpClient, kPageUdp, kOpModePageCount };
// The page suffix of the packing and timeout controls: _drv, _svr, _cli, _udp.
const char* PageSuffix(int page);

// The edits that OK checks (numbers, and the UDP page's addresses), for the
// focus after a refusal and for the form to say which are enabled and
// visible with their group box.
enum class OpModeInput : int {
  kForceTx,
  kTcpAlive,
  kInactivity,
  kServerLocalPort,
  kServerCommandPort,
  kClientPort1,
  kClientPort2,
  kClientPort3,
  kClientPort4,
  kUdpPort1,
  kUdpPort2,
  kUdpPort3,
  kUdpPort4,
  kUdpLocalPort,
  kUdpBegin1,
  kUdpBegin2,
  kUdpBegin3,
  kUdpBegin4,
  kUdpEnd1,
  kUdpEnd2,
  kUdpEnd3,
  kUdpEnd4,
  kCount
};
inline constexpr int kOpModeInputCount = static_cast<int>(OpModeInput::kCount);

struct OpModeFields {
  int mode_item = -1;  // m_opmode_box, -1: none
  int page = -1;       // the active page of m_mode_set, -1: none shown
  // The packing and timeout controls (shown alike on every page; OK reads
  // those of the active page).
  bool delimiter1 = false;
  bool delimiter2 = false;
  std::string delimiter1_hex, delimiter2_hex;
  std::string force_tx, tcp_alive, inactivity;
  int max_connections_drv = -1;  // item index, "1".."4"
  int max_connections_svr = -1;
  std::string server_local_port, server_command_port;
  int connect_mode = -1;
  std::array<std::string, 4> client_host, client_port;
  std::array<std::string, 4> udp_begin, udp_end, udp_port;
  std::string udp_local_port;
  // Which number edits are enabled and visible with their group box; only
  // those are checked and read.
  std::array<bool, kOpModeInputCount> active;
  OpModeFields() { active.fill(true); }
};

struct OpModeOk {
  bool closes = false;                // false: refused, the dialog stays open
  std::optional<OpModeEntry> entry;   // the port's new entries (none: read-only)
  OpModeInput focus = OpModeInput::kCount;  // the refused edit
};

class OpModeEdit {
 public:
  // span: the distance from the first to the last selected port; ports set
  // together get consecutive port numbers, so the first port's numbers plus
  // the span must stay within 0..65535.
  OpModeEdit(const core::MessageTexts& texts, const core::DeviceSettings& record, int port,
             int selected_count, int span, bool read_only);

  int Port() const { return port_; }
  bool ReadOnly() const { return read_only_; }
  std::string GroupCaption() const;
  // "Local listen port will be enumerated automatically." with 2 or more ports.
  bool AutoPortNotesVisible() const { return selected_count_ >= 2; }

  // The record's entries as the controls show them. A mode, connect mode
  // or connection count the lists do not hold shows no selection.
  OpModeFields Show() const;
  // OK: refusals (message 229 for timeouts, 228 for port numbers, each
  // naming its field and range; 204 for a UDP destination address that is
  // neither empty nor an address, naming its field) in the order of the
  // page's fields, each through an error box; then the new entries. A list
  // without a selection keeps its value.
  OpModeOk Ok(const OpModeFields& fields, MessageBoxes& boxes) const;

 private:
  struct Refusal {
    OpModeInput input;
    std::string text;
  };
  std::optional<Refusal> FirstInvalid(const OpModeFields& f) const;
  OpModeEntry Commit(const OpModeFields& f) const;

  const core::MessageTexts& texts_;
  OpModeEntry entry_;
  int port_;
  int selected_count_;
  int span_;
  bool read_only_;
};

}  // namespace lv::ui
