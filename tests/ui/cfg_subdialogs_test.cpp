// The serial port and operating-mode dialogs' logic without a display, and
// the texts the dialogs type into the record.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "lvadmin/ui/presenters/opmode_edit.h"
#include "lvadmin/ui/presenters/port_settings_edit.h"
#include "lvadmin/ui/presenters/text_slots.h"
#include "tests/ui/cfg_test_support.h"

namespace lv::ui {
namespace {

using test::FourPortRecord;

// Every dialog and expected text in this file comes from the same process-wide message table, so a
// refusal can be compared with GetErrorMessageText or GetMiscMessageText output.
const core::MessageTexts& Texts() { return core::ProcessTexts(); }

// --- serial port dialog ------------------------------------------------------

TEST(PortSettingsEditTest, LineControlRoundTripsOverEveryChoice) {
  // The record is built once and never changed in the loops, so each combination starts from the
  // same line code 0x03 and no earlier choice leaks into the next.
  core::DeviceSettings record = FourPortRecord();
  // The three loops cover 4 data-bit items × 3 stop-bit items × 5 parity items, which makes 60
  // combinations.
  for (int data = 0; data < 4; ++data) {
    for (int stop = 0; stop < 3; ++stop) {
      for (int parity = 0; parity < 5; ++parity) {
        // First port 0, one port selected, interface kind 1: the same arguments as the read-back
        // edit below, so only the line code differs between the two.
        PortSettingsEdit edit(Texts(), record, 0, 1, false, 1);
        PortSerialFields f = edit.Show();
        f.data_bits = data;
        f.stop_bits = stop;
        f.parity = parity;
        const std::optional<PortSerialEntry> e = edit.Ok(f);
        ASSERT_TRUE(e);
        const std::uint8_t parity_codes[5] = {0x00, 0x08, 0x18, 0x28, 0x38};
        // The data item fills the low two bits, a nonzero stop item sets bit 2 and parity takes
        // bits 3 to 5; for example data 3, stop 1 and parity 2 give 0x18 | 3 | 4 = 0x1F.
        EXPECT_EQ(e->serial.line, parity_codes[parity] | data | (stop != 0 ? 4 : 0));
        // The entry's serial block goes into a copy of the record, and a fresh edit reads it back,
        // so both the encoding and the decoding are tested.
        core::DeviceSettings next = record;
        next.serial[0] = e->serial;
        const PortSerialFields back = PortSettingsEdit(Texts(), next, 0, 1, false, 1).Show();
        EXPECT_EQ(back.data_bits, data);
        EXPECT_EQ(back.parity, parity);
        // Bit 2 reads "1.5" with 5 data bits and "2" otherwise.
        EXPECT_EQ(back.stop_bits, stop == 0 ? 0 : (data == 0 ? 1 : 2)) << data << " " << stop;
      }
    }
  }
}

// The shared record's line code 0x03 decodes to data item 3, parity item 0 and stop item 0, and
// its fifo 1 and port name "port-1" show unchanged.
TEST(PortSettingsEditTest, ShowsEightNoneOneForLineThree) {
  const PortSerialFields f = PortSettingsEdit(Texts(), FourPortRecord(), 0, 1, false, 1).Show();
  EXPECT_EQ(f.baud, 12);  // 9600
  EXPECT_EQ(f.data_bits, 3);
  EXPECT_EQ(f.parity, 0);
  EXPECT_EQ(f.stop_bits, 0);
  EXPECT_EQ(f.flow, 0);
  EXPECT_EQ(f.fifo, 1);
  EXPECT_EQ(f.alias, "port-1");
}

// Each item is rendered as "text=value", so both the label and the stored value are checked in one
// comparison.
TEST(PortSettingsEditTest, InterfaceItemsPerKind) {
  auto texts = [](int kind, int port) {
    std::vector<std::string> out;
    for (const InterfaceItem& i : InterfaceItems(Texts(), kind, port)) {
      out.push_back(i.text + "=" + std::to_string(i.value));
    }
    return out;
  };
  const std::vector<std::string> three = {"RS-422=1", "RS-485, 2 wire=2", "RS-485, 4 wire=3"};
  // Kind 1 offers only RS-232 on any port, kind 4 offers RS-232 on port 0 but the three RS-422/485
  // items on port 1, and kind 0 offers nothing.
  EXPECT_EQ(texts(1, 0), std::vector<std::string>{"RS-232=0"});
  EXPECT_EQ(texts(1, 2), std::vector<std::string>{"RS-232=0"});
  EXPECT_EQ(texts(2, 0), three);
  EXPECT_EQ(texts(4, 0), std::vector<std::string>{"RS-232=0"});
  EXPECT_EQ(texts(4, 1), three);
  EXPECT_TRUE(texts(0, 0).empty());
}

// The kind-2 list starts at stored value 1, so the item index is one below the stored value: the
// record's 1 shows as item 0, and item 2 stores 3.
TEST(PortSettingsEditTest, KindTwoShowsRs422AndStoresFourWireAsThree) {
  PortSettingsEdit edit(Texts(), FourPortRecord(), 0, 1, false, 2);
  PortSerialFields f = edit.Show();
  EXPECT_EQ(edit.Interfaces()[static_cast<std::size_t>(f.interface_item)].text, "RS-422");
  f.interface_item = 2;
  EXPECT_EQ(edit.Ok(f)->interface_type, 3);
}

// The boxes collect across calls, so one empty check covers kind 4 with one port and kind 2 with
// two ports; only kind 4 with several ports warns.
TEST(PortSettingsEditTest, KindFourWarnsWhenSeveralPortsAreSelected) {
  test::ScriptedBoxes boxes;
  PortSettingsEdit(Texts(), FourPortRecord(), 0, 1, false, 4).ShowWarnings(boxes);
  PortSettingsEdit(Texts(), FourPortRecord(), 0, 2, false, 2).ShowWarnings(boxes);
  EXPECT_TRUE(boxes.shown.empty());
  PortSettingsEdit edit(Texts(), FourPortRecord(), 0, 2, false, 4);
  edit.ShowWarnings(boxes);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kWarning);
  EXPECT_EQ(boxes.shown[0].text, Texts().GetMiscMessageText(210));
  // The caption counts the selected ports and names the first port one-based, so index 0 reads
  // "Port 1".
  EXPECT_EQ(edit.GroupCaption(), "2 Port(s) Selected. 1st port is Port 1");
}

// A record value that no list item matches shows as -1, and Ok writes the raw value back instead
// of zero or a default.
TEST(PortSettingsEditTest, ValuesTheListsLackShowNoSelectionAndAreKept) {
  core::DeviceSettings record = FourPortRecord();
  record.serial[0] = {14400, 0x13, 7, {0xAA, 0xBB}};  // parity code 0x10 is none of the five
  record.fifo[0] = 5;
  record.interface_type[0] = 0;  // kind 2 offers no RS-232
  PortSettingsEdit edit(Texts(), record, 0, 1, false, 2);
  PortSerialFields f = edit.Show();
  EXPECT_EQ(f.baud, -1);
  EXPECT_EQ(f.parity, -1);
  EXPECT_EQ(f.flow, -1);
  EXPECT_EQ(f.fifo, -1);
  EXPECT_EQ(f.interface_item, -1);
  // With every list at -1, Ok still accepts and returns the record's own baud, line, flow,
  // reserved bytes, fifo and interface type.
  const std::optional<PortSerialEntry> e = edit.Ok(f);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->serial.baud, 14400u);
  EXPECT_EQ(e->serial.line, 0x13);
  EXPECT_EQ(e->serial.flow, 7);
  EXPECT_EQ(e->serial.reserved[0], 0xAA);
  EXPECT_EQ(e->fifo, 5);
  EXPECT_EQ(e->interface_type, 0);
}

// --- operating-mode dialog ---------------------------------------------------

struct FieldCase {
  // The edit under test; FieldText turns it into the matching text member of the fields.
  OpModeInput input;
  // The page that must be active, because Ok reads only the active page's edits.
  int page;
  // The largest value accepted; the refusal text shows the range as 0 to this value.
  std::int64_t max;
  // The error message number whose text starts the refusal box.
  int message;
  const char* field;  // as the refusal names it
};

// Returns nullptr for any input not in the table, so the table may only list inputs handled here.
std::string* FieldText(OpModeFields& f, OpModeInput input) {
  switch (input) {
    case OpModeInput::kForceTx: return &f.force_tx;
    case OpModeInput::kTcpAlive: return &f.tcp_alive;
    case OpModeInput::kInactivity: return &f.inactivity;
    case OpModeInput::kServerLocalPort: return &f.server_local_port;
    case OpModeInput::kServerCommandPort: return &f.server_command_port;
    case OpModeInput::kClientPort3: return &f.client_port[2];
    case OpModeInput::kUdpPort2: return &f.udp_port[1];
    case OpModeInput::kUdpLocalPort: return &f.udp_local_port;
    default: return nullptr;
  }
}

// Every table field is tried at -1, 0, its maximum, its maximum plus one, empty, and a text that
// is no number.
TEST(OpModeEditTest, EveryNumberFieldAtItsEdgesAndTheRecordUntouchedByRefusals) {
  const FieldCase fields[] = {
      {OpModeInput::kForceTx, kPageVirtualCom, 65535, 229, "Force Tx Timeout"},
      {OpModeInput::kTcpAlive, kPageVirtualCom, 99, 229, "TCP Alive Check Timeout"},
      {OpModeInput::kInactivity, kPageTcpServer, 65535, 229, "Inactivity Timeout"},
      {OpModeInput::kServerLocalPort, kPageTcpServer, 65535, 228, "Local TCP Port"},
      {OpModeInput::kServerCommandPort, kPageTcpServer, 65535, 228, "Command Port"},
      {OpModeInput::kTcpAlive, kPageTcpClient, 99, 229, "TCP Alive Check Timeout"},
      {OpModeInput::kClientPort3, kPageTcpClient, 65535, 228, "Destination 3, Port"},
      {OpModeInput::kForceTx, kPageUdp, 65535, 229, "Force Tx Timeout"},
      {OpModeInput::kUdpPort2, kPageUdp, 65535, 228, "Destination 2, Port"},
      {OpModeInput::kUdpLocalPort, kPageUdp, 65535, 228, "Local Listen Port"},
  };
  // The dialog keeps this record; each value gets its own OpModeEdit from the dialog, and the
  // final memcmp shows that neither refusals nor accepted entries wrote into it.
  const core::DeviceSettings record = FourPortRecord();
  test::CfgServicesFixture services;
  CfgDialog dialog(services.Services(), record, {0, 1, 4});
  dialog.SetModify(kTagOpMode, true);
  for (const FieldCase& c : fields) {
    struct Value {
      std::string text;
      bool accepted;
      std::uint32_t stored;
    };
    // For the TCP alive timeout, whose maximum is 99, "99" is stored as 99 and "100" is refused;
    // empty and "x1" read as 0 through NumberOrZero and are accepted.
    const Value values[] = {{"-1", false, 0},
                            {"0", true, 0},
                            {std::to_string(c.max), true, static_cast<std::uint32_t>(c.max)},
                            {std::to_string(c.max + 1), false, 0},
                            {"", true, 0},
                            {"x1", true, 0}};  // a text that is no number counts as 0
    for (const Value& v : values) {
      // A fresh edit for each value keeps a refused or accepted earlier value from carrying over.
      std::optional<OpModeEdit> edit = dialog.OpModeEditFor({0});
      OpModeFields f = edit->Show();
      // The mode item and page are set together, so the case's page is the one Ok reads.
      f.mode_item = f.page = c.page;
      *FieldText(f, c.input) = v.text;
      test::ScriptedBoxes boxes;
      const OpModeOk ok = edit->Ok(f, boxes);
      // Labels each failure with the page suffix, the input's number and the text tried.
      const std::string what = std::string(PageSuffix(c.page)) + " " + std::to_string(static_cast<int>(c.input)) + " '" + v.text + "'";
      EXPECT_EQ(ok.closes, v.accepted) << what;
      if (!v.accepted) {
        EXPECT_FALSE(ok.entry) << what;
        // After a refusal, focus goes back to the refused input.
        EXPECT_EQ(ok.focus, c.input) << what;
        // The program's text, then the field and its range.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Texts().GetErrorMessageText(c.message) + "\n" + c.field +
                                                          " (0-" + std::to_string(c.max) + ")"})
            << what;
        continue;
      }
      ASSERT_TRUE(ok.entry) << what;
      // The entry is written into a copy of the record, then each field is read back from its own
      // byte offset in the mode blocks.
      core::DeviceSettings out = record;
      WriteOpModeEntry(out, 0, *ok.entry);
      std::uint32_t stored = 0;
      switch (c.input) {
        // Force Tx is a 4-byte number at byte 4 of the data packing block.
        case OpModeInput::kForceTx: stored = fields::Number(out.data_packing[0] + 4, 4); break;
        case OpModeInput::kTcpAlive: stored = out.tcp_alive_time[0]; break;
        case OpModeInput::kInactivity: stored = out.inactivity_time[0]; break;
        // In the TCP server block, the command port is the 16-bit value at byte 0 and the local
        // port the one at byte 2.
        case OpModeInput::kServerLocalPort: stored = core::ReadLe16(out.tcp_server_mode[0] + 2); break;
        case OpModeInput::kServerCommandPort: stored = core::ReadLe16(out.tcp_server_mode[0]); break;
        // Client destination ports are 2 bytes apart from byte 160, so destination 3 is at 164.
        case OpModeInput::kClientPort3: stored = core::ReadLe16(out.tcp_client_mode[0] + 164); break;
        // Destination 2's UDP row starts at byte 12, with its end address at +4 and its port at
        // +8.
        case OpModeInput::kUdpPort2: stored = core::ReadLe16(out.udp_mode[0] + 12 + 8); break;
        case OpModeInput::kUdpLocalPort: stored = core::ReadLe16(out.udp_mode[0] + 48); break;
        default: break;
      }
      EXPECT_EQ(stored, v.stored) << what;
    }
  }
  // Nothing of all that reached the configuration dialog's record.
  EXPECT_EQ(std::memcmp(&dialog.Record(), &record, sizeof record), 0);
}

// The delimiter flag becomes packing byte 0, and the hex texts become bytes 1 and 2: "0d" gives
// 13, "zz" gives 0 without a refusal, and "FF" gives 255.
TEST(OpModeEditTest, DelimitersAreHexAndOnlyTheActivePageIsRead) {
  core::DeviceSettings record = FourPortRecord();
  OpModeEdit edit(Texts(), record, 0, 1, 0, false);
  OpModeFields f = edit.Show();
  // The shared record's op_mode 10 opens on the TCP server page.
  EXPECT_EQ(f.mode_item, kPageTcpServer);
  f.delimiter1 = true;
  f.delimiter1_hex = "0d";
  f.delimiter2_hex = "zz";
  // Fields on pages that are not active, even out-of-range ones, are neither refused nor stored;
  // the memcmp calls below compare the whole 52-byte UDP block and the 172-byte client block with
  // the record.
  f.client_port[0] = "99999";  // another page: not checked
  f.udp_begin[0] = "10.0.0.1";
  test::ScriptedBoxes boxes;
  const OpModeOk ok = edit.Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  EXPECT_EQ(ok.entry->packing[0], 1);
  EXPECT_EQ(ok.entry->packing[1], 13);
  EXPECT_EQ(ok.entry->packing[2], 0);
  EXPECT_EQ(std::memcmp(ok.entry->udp, record.udp_mode[0], 52), 0);
  EXPECT_EQ(std::memcmp(ok.entry->tcp_client, record.tcp_client_mode[0], 172), 0);
  f.delimiter2_hex = "FF";
  EXPECT_EQ(edit.Ok(f, boxes).entry->packing[2], 255);
}

// A UDP destination address that is not one ("10.0.0.300") used to be
// stored as 255.255.255.255; it is refused naming its row and field, and
// an empty one still means none.
TEST(OpModeEditTest, AUdpDestinationAddressThatIsNoAddressIsRefused) {
  OpModeEdit edit(Texts(), FourPortRecord(), 0, 1, 0, false);
  OpModeFields f = edit.Show();
  f.mode_item = f.page = kPageUdp;
  f.udp_begin[0] = "10.0.0.1";
  f.udp_end[1] = "10.0.0.300";
  test::ScriptedBoxes boxes;
  OpModeOk ok = edit.Ok(f, boxes);
  EXPECT_FALSE(ok.closes);
  EXPECT_FALSE(ok.entry);
  // The box and the focus both name the row and field that was refused.
  EXPECT_EQ(ok.focus, OpModeInput::kUdpEnd2);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nDestination 2, End"});
  f.udp_end[1] = "10.0.0.30";
  ok = edit.Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  std::uint32_t end = 0;
  // The bytes are compared with inet_addr, so the address is stored in the same network byte
  // order.
  std::memcpy(&end, ok.entry->udp + 12 + 4, 4);
  EXPECT_EQ(end, inet_addr("10.0.0.30"));
  f.udp_end[1] = "";  // none
  ok = edit.Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  std::memcpy(&end, ok.entry->udp + 12 + 4, 4);
  // An empty address is accepted, and the test allows either 0 or all ones as the stored value.
  EXPECT_TRUE(end == 0 || end == 0xFFFFFFFFu) << end;
}

// "70000" is out of range for both edits, but they are marked inactive, so no box appears and port
// 0's record value 4001 is kept.
TEST(OpModeEditTest, EditsThatAreNotEnabledAndVisibleAreNeitherCheckedNorRead) {
  OpModeEdit edit(Texts(), FourPortRecord(), 0, 1, 0, false);
  OpModeFields f = edit.Show();
  f.force_tx = "70000";
  f.server_local_port = "70000";
  f.active[static_cast<std::size_t>(OpModeInput::kForceTx)] = false;
  f.active[static_cast<std::size_t>(OpModeInput::kServerLocalPort)] = false;
  test::ScriptedBoxes boxes;
  const OpModeOk ok = edit.Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  EXPECT_EQ(core::ReadLe16(ok.entry->tcp_server + 2), 4001);
  EXPECT_TRUE(boxes.shown.empty());
}

// Mode 3, driver mode 0, a server connection count of 5 and a client connect mode of 9 match no
// list item, so each shows as -1.
TEST(OpModeEditTest, UnknownModeAndConnectionCountsShowNoSelectionAndAreKept) {
  core::DeviceSettings record = FourPortRecord();
  record.op_mode[0] = 3;
  record.driver_mode[0] = 0;
  test::SetLe32(record.tcp_server_mode[0] + 4, 5);
  test::SetLe16(record.tcp_client_mode[0] + 168, 9);
  OpModeEdit edit(Texts(), record, 0, 1, 0, false);
  OpModeFields f = edit.Show();
  EXPECT_EQ(f.mode_item, -1);
  EXPECT_EQ(f.page, -1);
  EXPECT_EQ(f.max_connections_drv, -1);
  EXPECT_EQ(f.max_connections_svr, -1);
  EXPECT_EQ(f.connect_mode, -1);
  test::ScriptedBoxes boxes;
  OpModeOk ok = edit.Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  EXPECT_EQ(ok.entry->mode, 3u);
  // On every page, with the lists left at -1, Ok keeps the raw 5 at server byte 4 and 9 at client
  // byte 168.
  for (int page = 0; page < kOpModePageCount; ++page) {
    f.mode_item = f.page = page;
    ok = edit.Ok(f, boxes);
    ASSERT_TRUE(ok.entry);
    EXPECT_EQ(ok.entry->max_connections, 0);
    EXPECT_EQ(fields::Number(ok.entry->tcp_server + 4, 4), 5u);
    EXPECT_EQ(core::ReadLe16(ok.entry->tcp_client + 168), 9);
  }
}

TEST(OpModeEditTest, CaptionAndAutoPortNotes) {
  // First port index 1 and three ports give "Port 2" in the caption.
  OpModeEdit three(Texts(), FourPortRecord(), 1, 3, 2, false);
  EXPECT_EQ(three.GroupCaption(), "3 Port(s) Selected. 1st port is Port 2");
  EXPECT_TRUE(three.AutoPortNotesVisible());
  EXPECT_FALSE(OpModeEdit(Texts(), FourPortRecord(), 1, 1, 0, false).AutoPortNotesVisible());
}

// An empty host is accepted, but its port is still range-checked: "70000" is refused with focus on
// client port 1.
TEST(OpModeEditTest, AnEmptyClientHostIsStoredAndItsPortStillChecked) {
  OpModeEdit edit(Texts(), FourPortRecord(), 0, 1, 0, false);
  OpModeFields f = edit.Show();
  f.mode_item = f.page = kPageTcpClient;
  f.client_host[0] = "";
  f.client_port[0] = "70000";
  test::ScriptedBoxes boxes;
  EXPECT_EQ(edit.Ok(f, boxes).focus, OpModeInput::kClientPort1);
  f.client_host[1] = "host.example";
  f.client_port[0] = "23";
  f.connect_mode = 1;
  const OpModeOk ok = edit.Ok(f, boxes);
  ASSERT_TRUE(ok.entry);
  // Destination 2's host text starts at byte 40 of the client block; its port 23 at byte 160
  // belongs to destination 1, and the connect mode sits at byte 168.
  EXPECT_STREQ(reinterpret_cast<const char*>(ok.entry->tcp_client + 40), "host.example");
  EXPECT_EQ(core::ReadLe16(ok.entry->tcp_client + 160), 23);
  EXPECT_EQ(core::ReadLe16(ok.entry->tcp_client + 168), 1);
}

// --- texts into slots ----------------------------------------------------------

TEST(TextSlotsTest, CopiesWholeUtf8CharactersAndAlwaysEndsTheSlot) {
  // The slot is filled with 'x' so that every byte the call writes can be told apart from the
  // rest.
  char slot[16];
  std::memset(slot, 'x', sizeof slot);
  // 'ä' is two bytes: seven fit in 15 bytes, the eighth would be cut.
  SetSlotText(slot, "ääääääääää", 15);
  EXPECT_EQ(std::string(slot), "äääääää");
  // The text is cut only at whole characters: seven two-byte characters make 14 bytes, then comes
  // the zero.
  EXPECT_EQ(strnlen(slot, sizeof slot), 14u);
  // When the text changes, the bytes after it up to the limit are zeroed too, as slot[15] here and
  // name[4] below show.
  EXPECT_EQ(slot[15], 0);
  SetSlotText(slot, "abcdefghijklmnopq", 15);
  EXPECT_EQ(std::string(slot), "abcdefghijklmno");
  // A limit below the slot's size (the community field: 31 of 40).
  char community[40];
  // The text is cut to the limit of 31 bytes, not to the 40-byte slot size.
  SetSlotText(community, std::string(39, 'c'), 31);
  EXPECT_EQ(strnlen(community, sizeof community), 31u);
  // An unchanged text leaves the slot as it is, bytes after the zero too.
  char name[8] = {'a', 'b', 0, 'z', 'z', 0, 0, 0};
  SetSlotText(name, "ab", 7);
  EXPECT_EQ(name[3], 'z');
  SetSlotText(name, "abc", 7);
  EXPECT_EQ(std::string(name), "abc");
  EXPECT_EQ(name[4], 0);
}

// NumberOrZero trims spaces and accepts a sign, but any other character, including a "0x" prefix,
// gives 0.
TEST(TextSlotsTest, NumbersAndHexBytes) {
  EXPECT_EQ(NumberOrZero("4001"), 4001);
  EXPECT_EQ(NumberOrZero(" -1 "), -1);
  EXPECT_EQ(NumberOrZero("+7"), 7);
  EXPECT_EQ(NumberOrZero(""), 0);
  EXPECT_EQ(NumberOrZero("12abc"), 0);
  EXPECT_EQ(NumberOrZero("0x10"), 0);
  // An overlong number gives a value above the 65535 range instead of wrapping, so range checks
  // still refuse it.
  EXPECT_GT(NumberOrZero("99999999999999999999999"), 65535);
  EXPECT_EQ(HexByteOrZero("0d"), 13);
  EXPECT_EQ(HexByteOrZero("D"), 13);
  EXPECT_EQ(HexByteOrZero("zz"), 0);
  EXPECT_EQ(HexByteOrZero(""), 0);
  // HexByteOrZero reads one or two hex digits in either case; HexByteText always writes two
  // uppercase digits.
  EXPECT_EQ(HexByteText(13), "0D");
}

}  // namespace
}  // namespace lv::ui
