// The Add Device Servers dialog's logic over the real device list and COM
// mapping lists: the rows and their pre-ticks, the refusals (each adding
// nothing), the log-device single tick, the remembered choices, the
// manual entry, and every ticked server checked against the COM numbers
// together.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/presenters/add_devices.h"
#include "lvadmin/ui/presenters/add_targets.h"
#include "tests/commap/commap_env.h"
#include "tests/support/temp_store.h"
#include "tests/ui/device_lists.h"
#include "tests/ui/fake_add_devices.h"
#include "tests/ui/fake_services.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

using test::Device;

// Looks up the text of a message number, so each expectation compares against exactly the text the
// dialog shows.
std::string Err(int number) { return core::ProcessTexts().GetErrorMessageText(number); }

// A test device whose MAC bytes are all zero. The first test shows that such a record stays in the
// list but gets no row.
_DS_INFO NoMac(const char* ip) {
  _DS_INFO info = Device(ip, 0);
  std::fill(std::begin(info.mac), std::end(info.mac), 0);
  return info;
}

// The list and com objects used unqualified here come from the DeviceLists base. The store member
// gives each test its own LV_ROOT and LV_RUNDIR.
class AddDevicesTest : public ::testing::Test, public test::DeviceLists {
 public:
  // Returns the record position that FindOrAddDevice reports. Calling it again with the same ip
  // and mac finds the existing record rather than adding one.
  core::DevicePos Known(const char* ip, std::uint8_t mac) { return list.FindOrAddDevice(Device(ip, mac)).pos; }

  // A dialog of the mode over the fixture's lists, shown.
  AddDevicesLogic& Open(AddDevicesMode mode, MonitorKind kind = MonitorKind::kServerMonitor) {
    // The old dialog is destroyed before the new one is built over the same lists and memory, so
    // only memory carries choices from one Open to the next.
    dialog.reset();
    dialog = std::make_unique<AddDevicesToLists>(mode, kind, list, com, boxes, memory, [this] { ++rescans; });
    // logic points into dialog and stays valid only until the next Open.
    logic = &dialog->Logic();
    logic->Show();
    return *logic;
  }
  std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    for (const AddDevicesRow& row : logic->Rows()) ticks.push_back(row.ticked);
    return ticks;
  }
  // Clearing first makes the ticked rows exactly the given ones.
  void TickOnly(std::initializer_list<std::size_t> rows) {
    logic->ClearAll();
    for (std::size_t r : rows) logic->SetTicked(r, true);
  }

  lvtest::ScopedStore store;
  test::ScriptedBoxes boxes;
  // This memory is shared by every Open in a test, so the model and input choice carry over.
  AddDevicesMemory memory;
  std::unique_ptr<AddDevicesToLists> dialog;
  AddDevicesLogic* logic = nullptr;
  // Counts how often the dialog's rescan callback runs.
  int rescans = 0;
};

// Record 1 has no MAC and gets no row. The rows keep record order, with pos as the record position
// (0 then 2) and the first cell numbering rows from 1 ("1", "2").
TEST_F(AddDevicesTest, RowsListDevicesWithAMacInRecordOrder) {
  Known("127.0.1.10", 1);
  list.FindOrAddDevice(NoMac("127.0.1.11"));  // added by address, never answered
  Known("127.0.1.9", 2);
  Open(AddDevicesMode::kMonitor);
  ASSERT_EQ(logic->Rows().size(), 2u);
  const AddDevicesRow& first = logic->Rows()[0];
  EXPECT_EQ(first.pos, 0);
  EXPECT_EQ(first.cells[0], "1");
  EXPECT_EQ(first.cells[1], "LV-7210S");
  EXPECT_EQ(first.cells[2], "00:60:E9:00:00:01");
  EXPECT_EQ(first.cells[3], "127.0.1.10");
  EXPECT_EQ(logic->Rows()[1].pos, 2);
  EXPECT_EQ(logic->Rows()[1].cells[0], "2");
  EXPECT_TRUE(boxes.shown.empty());
}

// Record a is server-monitored and b is mapped to COM numbers. The server monitor therefore
// pre-ticks only b, the port monitor pre-ticks both, COM mapping pre-ticks only a, and the log
// device ticks none.
TEST_F(AddDevicesTest, PreTicksFollowEachTarget) {
  const core::DevicePos a = Known("127.0.1.1", 1);
  Known("127.0.1.2", 2);
  list.AddMonitoredDevice(list.Records().InfoAt(a));
  ASSERT_EQ(com.AssignComPorts(Device("127.0.1.2", 2)), commap::MapCheck::kOk);

  Open(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true}));
  Open(AddDevicesMode::kMonitor, MonitorKind::kPortMonitor);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true}));
  Open(AddDevicesMode::kComMapping);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false}));
  Open(AddDevicesMode::kLogDevice);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false}));
}

// Three records on one address give one warning per fill, not one per record. Rescan runs the
// callback once, refills with the fourth record, and warns again.
TEST_F(AddDevicesTest, SharedAddressesWarnOnceAtEachFillAndRescanFillsAgain) {
  Known("127.0.1.1", 1);
  Known("127.0.1.1", 2);
  Known("127.0.1.1", 3);
  Open(AddDevicesMode::kMonitor);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kWarning);
  EXPECT_EQ(boxes.shown[0].text, Err(kMsgDuplicateIps));
  Known("127.0.1.4", 4);  // what the search found
  logic->Rescan();
  EXPECT_EQ(rescans, 1);
  EXPECT_EQ(logic->Rows().size(), 4u);
  EXPECT_EQ(boxes.shown.size(), 2u);
}

// Every refusal shows its message, leaves the dialog open and adds nothing.
TEST_F(AddDevicesTest, EveryRefusalAddsNothing) {
  // arrange runs once the dialog is open, typed is what goes to Ok, and message is the error
  // number expected in the single error box.
  struct Case {
    const char* name;
    AddDevicesMode mode;
    std::function<void(AddDevicesTest&)> arrange;  // after the dialog is open
    std::string typed;
    int message;
  };
  const Case cases[] = {
      {"same address ticked twice", AddDevicesMode::kMonitor, [](AddDevicesTest& t) { t.TickOnly({1, 3}); }, "",
       kErrSameIpSelected},
      {"nothing ticked", AddDevicesMode::kMonitor, [](AddDevicesTest& t) { t.logic->ClearAll(); }, "",
       kErrNothingSelected},
      {"nothing ticked for the log", AddDevicesMode::kLogDevice, [](AddDevicesTest&) {}, "",
       kErrNothingSelected},
      {"already monitored with a new one", AddDevicesMode::kMonitor, [](AddDevicesTest& t) { t.TickOnly({0, 1}); }, "",
       kErrSameIpAbort},
      {"already mapped", AddDevicesMode::kComMapping, [](AddDevicesTest& t) { t.TickOnly({1, 2}); }, "",
       kErrSameIpAbort},
      {"manual, already monitored", AddDevicesMode::kMonitor,
       [](AddDevicesTest& t) { t.logic->SetInputManually(true); }, "127.0.1.1", kErrSameIpAbort},
      {"manual, broadcast address", AddDevicesMode::kMonitor,
       [](AddDevicesTest& t) { t.logic->SetInputManually(true); }, "192.168.1.255", kErrInvalidIpAddress},
      {"manual, network address", AddDevicesMode::kComMapping,
       [](AddDevicesTest& t) { t.logic->SetInputManually(true); }, "10.0.0.0", kErrInvalidIpAddress},
      {"manual, no address", AddDevicesMode::kLogDevice,
       [](AddDevicesTest& t) { t.logic->SetInputManually(true); }, "10.0.0.5x", kErrInvalidIpAddress},
      {"manual, empty", AddDevicesMode::kMonitor,
       [](AddDevicesTest& t) { t.logic->SetInputManually(true); }, "", kErrInvalidIpAddress},
  };
  // Each case empties the monitor, log and COM lists and sets them up again. Known finds the
  // records made by earlier cases, so the record count stays fixed across the cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.ClearMonitorList();
    list.ClearLogDevice();
    com.ClearComMapping(false);
    com.ClearComViewRows();
    const core::DevicePos monitored = Known("127.0.1.1", 1);
    Known("127.0.1.2", 2);
    Known("127.0.1.3", 3);
    Known("127.0.1.2", 8);  // another device on 127.0.1.2's address
    list.AddMonitoredDevice(list.Records().InfoAt(monitored));
    ASSERT_EQ(com.AssignComPorts(Device("127.0.1.3", 3)), commap::MapCheck::kOk);
    const std::size_t records = list.Records().Size();
    Open(c.mode);
    c.arrange(*this);
    // The duplicate-address warning raised when the dialog fills is cleared here, so the refusal's
    // box is the only one counted.
    boxes.shown.clear();

    EXPECT_FALSE(logic->Ok(c.typed));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
    // An address refusal names its field.
    EXPECT_EQ(boxes.shown[0].text, Err(c.message) + (c.message == kErrInvalidIpAddress ? "\nIP Address" : ""));
    // The state set up for the case must be unchanged: one monitored device, one COM mapping and
    // row, no log device, the same number of records and nothing reported as added.
    EXPECT_EQ(list.MonitorList().size(), 1u);
    EXPECT_EQ(com.Working().size(), 1u);
    EXPECT_EQ(com.Rows().size(), 1u);
    EXPECT_FALSE(list.LogDevice().has_value());
    EXPECT_EQ(list.Records().Size(), records) << "a refused manual entry makes no record";
    EXPECT_TRUE(logic->Added().empty());
  }
}

// Each of two one-port servers would fit into the one free COM number;
// together they do not: 205, and neither is added.
TEST_F(AddDevicesTest, TickedServersAreCheckedAgainstTheFreeComNumbersTogether) {
  // Seeding COM1 to COM255 as system ports uses 255 numbers and leaves index 255 as the only free
  // one. Each one-port server is pre-ticked because it fits alone, but two together exceed the
  // room, so Ok refuses with kErrComLimit and maps nothing.
  std::vector<std::pair<std::string, std::string>> system_ports;
  for (int n = 1; n <= 255; ++n) system_ports.emplace_back("Serial" + std::to_string(n), "COM" + std::to_string(n));
  commap_test::SeedSerialComm(system_ports);
  ASSERT_TRUE(com.Numbers().ScanSystemComPorts());
  ASSERT_EQ(com.Numbers().UsedCount(), 255);
  Known("127.0.1.1", 1);
  Known("127.0.1.2", 2);
  Open(AddDevicesMode::kComMapping);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true}));  // each alone fits

  EXPECT_FALSE(logic->Ok(""));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, Err(kErrComLimit));
  EXPECT_TRUE(com.Working().empty());
  EXPECT_EQ(com.Numbers().UsedCount(), 255);

  // With only the second server ticked, it takes index 255. Added reports pos -1 for it, unlike
  // the monitor case where pos is the record position.
  TickOnly({1});  // one of them fits, on the last number
  ASSERT_TRUE(logic->Ok(""));
  ASSERT_EQ(com.Working().size(), 1u);
  EXPECT_EQ(com.Working()[0]->info.reach_ip, inet_addr("127.0.1.2"));
  EXPECT_EQ(com.Working()[0]->ports[0].com_index, 255);
  ASSERT_EQ(logic->Added().size(), 1u);
  EXPECT_EQ(logic->Added()[0].pos, -1);
}

// The add itself is all or none too: a server that cannot be mapped takes
// back the ones mapped before it in the same add.
TEST_F(AddDevicesTest, AComMappingAddThatFailsPartWayTakesBackItsEntries) {
  std::vector<std::pair<std::string, std::string>> system_ports;
  for (int n = 2; n <= 255; ++n) system_ports.emplace_back("Serial" + std::to_string(n), "COM" + std::to_string(n));
  commap_test::SeedSerialComm(system_ports);
  ASSERT_TRUE(com.Numbers().ScanSystemComPorts());
  ASSERT_EQ(com.AssignComPorts(Device("127.0.1.9", 9)), commap::MapCheck::kOk);  // COM1
  ASSERT_EQ(com.Numbers().UsedCount(), 255);  // COM256 is the one free number
  ComMappingTarget target(com);
  std::vector<AddedDevice> added;
  EXPECT_EQ(target.Add({Device("127.0.1.1", 1), Device("127.0.1.2", 2)}, added), kAddFlagNoRoom);
  EXPECT_TRUE(added.empty());
  ASSERT_EQ(com.Working().size(), 1u);
  EXPECT_EQ(com.Working()[0]->info.reach_ip, inet_addr("127.0.1.9"));
  ASSERT_EQ(com.Rows().size(), 1u);
  EXPECT_FALSE(com.Numbers().IsAssigned(255));  // given back
  EXPECT_TRUE(com.Numbers().IsAssigned(0));     // the remaining entry keeps its number
  EXPECT_EQ(com.Numbers().UsedCount(), 255);
}

// With no system ports seeded, the two ticked servers get indexes 0 and 1 in tick order, and each
// gets a row.
TEST_F(AddDevicesTest, ComMappingAddsEveryTickedServerOnConsecutiveNumbers) {
  Known("127.0.1.1", 1);
  Known("127.0.1.2", 2);
  Open(AddDevicesMode::kComMapping);
  ASSERT_TRUE(logic->Ok(""));
  ASSERT_EQ(com.Working().size(), 2u);
  EXPECT_EQ(com.Working()[0]->ports[0].com_index, 0);
  EXPECT_EQ(com.Working()[1]->ports[0].com_index, 1);
  EXPECT_EQ(com.Rows().size(), 2u);
  EXPECT_EQ(logic->Added().size(), 2u);
}

// The port monitor adds to PortMonitorList, not MonitorList. Added keeps tick order and reports
// each record's position and address.
TEST_F(AddDevicesTest, MonitorsAddTheTickedDevicesAndSayWhere) {
  const core::DevicePos a = Known("127.0.1.1", 1);
  const core::DevicePos b = Known("127.0.1.2", 2);
  Open(AddDevicesMode::kMonitor, MonitorKind::kPortMonitor);
  ASSERT_TRUE(logic->Ok(""));
  EXPECT_EQ(list.PortMonitorList(), (std::vector<core::DevicePos>{a, b}));
  EXPECT_EQ(list.PortMonitorRows().size(), 2u);  // one serial port each
  EXPECT_TRUE(list.MonitorList().empty());
  ASSERT_EQ(logic->Added().size(), 2u);
  EXPECT_EQ(logic->Added()[1].pos, b);
  EXPECT_EQ(logic->Added()[1].info.reach_ip, inet_addr("127.0.1.2"));
}

// In log mode, ticking a row unticks the others and SelectAll ticks only the last row. The final
// tick decides the log device, whose record then has a runtime log.
TEST_F(AddDevicesTest, LogDeviceModeTicksOneRowAtMost) {
  Known("127.0.1.1", 1);
  const core::DevicePos b = Known("127.0.1.2", 2);
  Known("127.0.1.3", 3);
  Open(AddDevicesMode::kLogDevice);
  logic->SetTicked(0, true);
  logic->SetTicked(1, true);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false}));
  logic->SetTicked(1, false);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
  logic->SelectAll();
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, true}));
  logic->SetTicked(2, true);
  logic->SetTicked(1, true);
  ASSERT_TRUE(logic->Ok(""));
  EXPECT_EQ(list.LogDevice(), b);
  ASSERT_NE(list.Records().At(b)->runtime.log, nullptr);
  // Elsewhere ticks are independent.
  Open(AddDevicesMode::kMonitor);
  TickOnly({0, 2});
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true}));
}

// The model index and the manual-input choice are stored in memory when the dialog closes. They
// come back in a dialog of another mode, where the port text follows model 3.
TEST_F(AddDevicesTest, TheModelAndTheInputChoiceAreRememberedForTheNextDialog) {
  Open(AddDevicesMode::kMonitor);
  EXPECT_EQ(logic->ModelIndex(), 0);
  EXPECT_FALSE(logic->InputManually());
  EXPECT_EQ(logic->ModelItems().size(), 9u);
  EXPECT_EQ(logic->ModelItems()[2], "LV-7200T");
  EXPECT_EQ(logic->ModelItems()[8], "");
  logic->SelectModel(3);
  logic->SetInputManually(true);
  logic->Close();
  Open(AddDevicesMode::kComMapping);
  EXPECT_EQ(logic->ModelIndex(), 3);
  EXPECT_TRUE(logic->InputManually());
  EXPECT_EQ(logic->PortText(), "1 Port(s)");
}

// With model 6 the manual device has no ports, a zero id and type, and flags 1. Its reach_ip is
// the typed address and its dev_ip is zero, and Ok adds it with that id.
TEST_F(AddDevicesTest, AnEmptyModelRowGivesIdZeroAndNoPorts) {
  Open(AddDevicesMode::kMonitor);
  logic->SetInputManually(true);
  logic->SelectModel(6);
  EXPECT_EQ(logic->PortText(), "0 Port(s)");
  const _DS_INFO device = logic->ManualDevice("10.0.0.5");
  EXPECT_EQ(device.dev_id, 0u);
  EXPECT_EQ(device.dev_type, 0u);
  EXPECT_EQ(device.flags, 1u);  // a directed address
  EXPECT_EQ(device.reach_ip, inet_addr("10.0.0.5"));
  EXPECT_EQ(device.dev_ip, 0u);
  ASSERT_TRUE(logic->Ok("10.0.0.5"));
  ASSERT_EQ(list.MonitorList().size(), 1u);
  EXPECT_EQ(list.Records().InfoAt(list.MonitorList()[0]).dev_id, 0u);
}

// Leading zeros in an octet are read as decimal, so 001.010 becomes 1.10. A short form such as
// "10.1" gives 0xFFFFFFFF instead of an address.
TEST_F(AddDevicesTest, ManualEntryReadsTheAddressStrictly) {
  Open(AddDevicesMode::kMonitor);
  EXPECT_EQ(logic->ManualDevice("192.168.001.010").reach_ip, inet_addr("192.168.1.10"));
  EXPECT_EQ(logic->ManualDevice("10.1").reach_ip, 0xFFFFFFFFu);
  logic->SetInputManually(true);
  ASSERT_TRUE(logic->Ok("192.168.001.010"));
  EXPECT_EQ(list.Records().InfoAt(list.MonitorList()[0]).reach_ip, inet_addr("192.168.1.10"));
}

// A checked select radio enables the list controls and disables the manual ones, and a checked
// input radio does the reverse. Unchecking the select radio flips its pair, and a radio given as
// the control changes nothing. When changes is false, enabled is not compared.
TEST_F(AddDevicesTest, TheRadioButtonsTagRule) {
  struct Case {
    int control, radio;
    bool checked;
    TagEnabling expected;
  };
  const Case cases[] = {
      {kTagListControls, kTagSelectRadio, true, {true, true}},
      {kTagManualControls, kTagSelectRadio, true, {true, false}},
      {kTagListControls, kTagInputRadio, true, {true, false}},
      {kTagManualControls, kTagInputRadio, true, {true, true}},
      {kTagListControls, kTagSelectRadio, false, {true, false}},
      {kTagManualControls, kTagSelectRadio, false, {true, true}},
      {kTagSelectRadio, kTagInputRadio, true, {false, false}},
      {kTagInputRadio, kTagSelectRadio, true, {false, false}},
  };
  for (const Case& c : cases) {
    const TagEnabling got = TagRule(c.control, c.radio, c.checked);
    EXPECT_EQ(got.changes, c.expected.changes) << c.control << " " << c.radio;
    if (got.changes) {
      EXPECT_EQ(got.enabled, c.expected.enabled) << c.control << " " << c.radio;
    }
  }
}

// The seam's fake runs the dialog's own logic for the callers' tests.
TEST_F(AddDevicesTest, TheFakeDialogTicksTypesAndCancelsLikeAUser) {
  // Without an answer the fake reports Cancel. The third run repeats the tick of an already
  // monitored device, so it is refused with kErrSameIpAbort. calls records all four runs, the
  // cancelled first one included.
  const core::DevicePos a = Known("127.0.1.1", 1);
  Known("127.0.1.2", 2);
  test::FakeAddDevices dialog;
  EXPECT_FALSE(dialog.RunAddDevices(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor).ok);  // no answer: Cancel
  dialog.answer = test::TickAndOk(list, com, boxes, {a});
  const AddDevicesOutcome ticked = dialog.RunAddDevices(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor);
  ASSERT_TRUE(ticked.ok);
  EXPECT_EQ(list.MonitorList(), (std::vector<core::DevicePos>{a}));
  EXPECT_FALSE(dialog.RunAddDevices(AddDevicesMode::kMonitor, MonitorKind::kServerMonitor).ok);  // 200: already there
  EXPECT_EQ(boxes.shown.back().text, Err(kErrSameIpAbort));
  dialog.answer = test::TypeAndOk(list, com, boxes, "10.0.0.8", 0);
  ASSERT_TRUE(dialog.RunAddDevices(AddDevicesMode::kComMapping, MonitorKind::kServerMonitor).ok);
  EXPECT_EQ(com.Working().size(), 1u);
  ASSERT_EQ(dialog.calls.size(), 4u);
  EXPECT_EQ(dialog.calls[1].mode, AddDevicesMode::kMonitor);
  EXPECT_EQ(dialog.calls[3].mode, AddDevicesMode::kComMapping);
}

}  // namespace
}  // namespace lv::ui
