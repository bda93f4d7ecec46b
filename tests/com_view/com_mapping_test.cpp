// The COM Mapping view's presenter over the real mapping lists and the
// registry store of a private test store, with scripted dialogs and a
// recording driver: the port dialog's automatic numbering, Apply and
// Active with their messages, Restore, Export and Import, the 9x family.
#include "lvadmin/ui/presenters/com_mapping.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "lvadmin/commap/registry_values.h"
#include "lvadmin/commap/store_9x.h"
#include "lvadmin/commap/store_nt.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/presenters/com_settings_file.h"
#include "platform/profile/profile.h"
#include "tests/com_view/com_view_fakes.h"
#include "tests/commap/commap_env.h"
#include "tests/commap/commap_fakes.h"
#include "tests/support/temp_store.h"

namespace lv::ui {
namespace {

using commap_test::kFourPorts;
using commap_test::kOnePort;

std::string Text(int number) { return std::string(core::BuiltinText(number)); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int CountLines(const std::string& path) {
  const std::string text = ReadFile(path);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::optional<DWORD> StoredDword(const std::string& key, const char* name) {
  commap::RegHandle handle = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, key);
  if (!handle) return std::nullopt;
  return commap::QueryDword(handle.get(), name);
}

std::optional<DWORD> StoredServers() { return StoredDword(commap::kNtParametersKey, "Servers"); }

std::string PortsLine(int com) {
  char buffer[128] = {};
  GetProfileStringA("Ports", ("COM" + std::to_string(com) + ":").c_str(), "<none>", buffer, sizeof buffer);
  return buffer;
}

class ComMappingTest : public ::testing::Test {
 protected:
  ComMappingView& View() {
    if (!view_) {
      view_ = std::make_unique<ComMappingView>(ComMappingServices{
          com_, texts_, log_, driver_, boxes_, add_, port_dialog_, files_, debug_, {}});
    }
    return *view_;
  }
  // The show step, then `count` servers added with Add at 10.0.0.1, ...
  void Start(int count = 0, std::uint16_t type = kFourPorts) {
    View().RefreshComMapping();
    for (int i = 1; i <= count; ++i) AddServer(0x0A000000u + static_cast<std::uint32_t>(i), type);
  }
  void AddServer(std::uint32_t address, std::uint16_t type = kFourPorts) {
    add_.queued.push_back(commap_test::Device(address, type));
    ASSERT_TRUE(View().Add());
  }
  // Apply answered Yes, the boxes of earlier commands forgotten.
  ComApplyOutcome Apply() {
    boxes_.shown.clear();
    return View().Apply();
  }
  ComMapPort& Port(int server, int port) { return com_.WorkingEntry(server)->ports[port]; }
  std::vector<int> ComIndexes(int server) {
    std::vector<int> out;
    for (int p = 0; p < commap::UsablePorts(*com_.WorkingEntry(server)); ++p) out.push_back(Port(server, p).com_index);
    return out;
  }
  // The port dialog answers: the choice, then OK; Cancel when OK is refused.
  void DialogChooses(const std::function<void(ComPortChoice&)>& choose) {
    port_dialog_.script = [choose](ComPortDialogLogic& logic) {
      choose(logic.Choice());
      return logic.Ok();
    };
  }

  lvtest::ScopedStore store_;
  commap_test::FakeModels models_;
  commap::ComMappingLists com_{models_};
  core::MessageTexts texts_{::testing::TempDir()};
  commap_test::RecordingLog log_;
  commap_test::RecordingDriver driver_;
  test::ScriptedBoxes boxes_;
  test::AddServersDialog add_{com_};
  test::ScriptedPortDialog port_dialog_;
  test::ScriptedFiles files_;
  bool debug_ = false;
  std::unique_ptr<ComMappingView> view_;
};

// ---- rows -------------------------------------------------------------------

TEST_F(ComMappingTest, RowsShowEveryPortAndADisabledPortFreesItsNumber) {
  commap_test::SeedSerialComm({{"Serial0", "COM1"}, {"Serial1", "COM2"}});
  Start(1, kOnePort);
  ASSERT_EQ(View().Rows().size(), 1u);
  const ComViewRow& row = View().Rows()[0];
  EXPECT_EQ(row.cells, (std::array<std::string, 7>{"1", "LV-7210S", "10.0.0.1", "1", "COM3",
                                                   "Hi-Performance, FIFO Enable", "9600, None, 8, 1, None"}));
  EXPECT_TRUE(row.enabled);

  View().Disable({0});
  const ComViewRow& disabled = View().Rows()[0];
  EXPECT_FALSE(disabled.enabled);
  EXPECT_EQ(disabled.cells[4], "(Disabled)");
  EXPECT_EQ(disabled.cells[5], "--");
  EXPECT_EQ(disabled.cells[6], "--");
  // The next server takes the number the disabled port gave back.
  AddServer(0x0A000002, kOnePort);
  EXPECT_EQ(Port(1, 0).com_index, 2);

  // Enabled again, the first port shares COM3 with the second: Apply refuses.
  View().Enable({0});
  EXPECT_EQ(View().Rows()[0].cells[4], "COM3");
  EXPECT_EQ(Apply().status, ComApplyStatus::kRefused);
}

// Disabling one of two ports that share a number leaves the number taken:
// the assignments come from the ports, not from one bit cleared.
TEST_F(ComMappingTest, ANumberTwoPortsShareStaysAssignedWhenOneIsDisabled) {
  Start(2, kOnePort);
  Port(1, 0).com_index = 0;  // both on COM1
  View().Disable({1});
  EXPECT_TRUE(com_.Numbers().IsAssigned(0));
  EXPECT_FALSE(com_.Numbers().IsAssigned(1));
  AddServer(0x0A000003, kOnePort);
  EXPECT_EQ(Port(2, 0).com_index, 1);
}

TEST_F(ComMappingTest, CompareIsThreeWayAndRowsWithEqualKeysGoByRowNumber) {
  Start(2);  // two servers with four ports each
  View().Disable({5});
  std::vector<ComViewRow> rows = View().Rows();
  for (int column = 0; column < kComViewColumnCount; ++column) {
    for (const ComViewRow& a : rows) {
      for (const ComViewRow& b : rows) {
        const int ab = CompareComViewRows(a, b, column);
        EXPECT_EQ(ab, -CompareComViewRows(b, a, column));
        EXPECT_EQ(ab == 0, a.row == b.row) << "column " << column;
      }
    }
  }
  // Port column: equal port indexes go by row number; descending keeps that
  // order reversed, as a total order.
  std::sort(rows.begin(), rows.end(), [](const ComViewRow& a, const ComViewRow& b) {
    return CompareComViewRows(a, b, 3) < 0;
  });
  std::vector<int> order;
  for (const ComViewRow& r : rows) order.push_back(r.row);
  EXPECT_EQ(order, (std::vector<int>{0, 4, 1, 5, 2, 6, 3, 7}));
  // COM Port: a disabled port counts as 0 and comes first.
  std::sort(rows.begin(), rows.end(), [](const ComViewRow& a, const ComViewRow& b) {
    return CompareComViewRows(a, b, 4) < 0;
  });
  EXPECT_EQ(rows.front().row, 5);
}

// ---- the port dialog --------------------------------------------------------

struct AutoNumberCase {
  int chosen_com;  // the COM number chosen in the dialog
  bool accepted;
};

// Port 2 of a four-port server first: ports 2, 3 and 4 are numbered.
TEST_F(ComMappingTest, AutoNumberingFromPortTwoTakesCom254ButNotCom255) {
  for (const AutoNumberCase c : {AutoNumberCase{255, false}, AutoNumberCase{254, true}}) {
    Start(1);
    DialogChooses([&](ComPortChoice& choice) {
      choice.com_index = c.chosen_com - 1;
      choice.com_auto = true;
    });
    boxes_.shown.clear();
    EXPECT_EQ(View().Set({1, 2, 3}), (std::vector<int>{1, 2, 3}));
    if (c.accepted) {
      EXPECT_TRUE(boxes_.shown.empty());
      EXPECT_EQ(ComIndexes(0), (std::vector<int>{0, 253, 254, 255}));
      EXPECT_TRUE(com_.Numbers().IsAssigned(255));
      EXPECT_FALSE(com_.Numbers().IsAssigned(1));
    } else {
      EXPECT_EQ(boxes_.Last(), Text(205));
      EXPECT_EQ(ComIndexes(0), (std::vector<int>{0, 1, 2, 3}));
    }
    com_.ClearComMapping(false);
    com_.ClearComViewRows();
  }
}

// The last port of one server and every port of the next: five ports are
// numbered, not the one port left in the first server, so COM253 would
// pass COM256 and wrap to COM1 in the store.
TEST_F(ComMappingTest, AutoNumberingOverTwoServersCountsEverySelectedPort) {
  Start(2);
  const std::vector<int> selection = {3, 4, 5, 6, 7};
  DialogChooses([](ComPortChoice& choice) {
    choice.com_index = 252;  // COM253
    choice.com_auto = true;
  });
  View().Set(selection);
  EXPECT_EQ(boxes_.Last(), Text(205));
  EXPECT_EQ(ComIndexes(1), (std::vector<int>{4, 5, 6, 7}));

  DialogChooses([](ComPortChoice& choice) {
    choice.com_index = 251;  // COM252 .. COM256
    choice.com_auto = true;
  });
  View().Set(selection);
  EXPECT_EQ(Port(0, 3).com_index, 251);
  EXPECT_EQ(ComIndexes(1), (std::vector<int>{252, 253, 254, 255}));
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  // Stored: COM256 as 0, nothing wrapped.
  commap::RegHandle server2 =
      commap::RegHandle::Open(HKEY_LOCAL_MACHINE, std::string(commap::kNtParametersKey) + "\\Server2");
  const auto comno = commap::QueryBinary(server2.get(), "COMNO");
  ASSERT_TRUE(comno.has_value());
  EXPECT_EQ(std::vector<BYTE>(comno->begin(), comno->begin() + 4), (std::vector<BYTE>{253, 254, 255, 0}));
}

TEST_F(ComMappingTest, DialogFieldsGoToTheFirstPortAndToOthersOnlyWithApplyAll) {
  Start(1);
  DialogChooses([](ComPortChoice& choice) {
    choice.com_index = 19;
    choice.mode = 1;
    choice.fifo = 1;
    choice.baud_index = 16;
    choice.data_bits = 0;  // 5 data bits
    choice.stop_bits = 2;  // 2 stop bits: 1.5 with five data bits
    choice.ser_auto = true;
  });
  View().Set({0, 1});
  EXPECT_EQ(ComIndexes(0), (std::vector<int>{19, 1, 2, 3}));
  EXPECT_EQ(Port(0, 0).mode, 1);
  EXPECT_EQ(Port(0, 1).mode, 0);  // no adv_auto
  EXPECT_EQ(Port(0, 1).baud_index, 16);
  EXPECT_EQ(Port(0, 0).stop_bits, 1);
  EXPECT_EQ(Port(0, 1).stop_bits, 1);
  EXPECT_EQ(Port(0, 2).baud_index, 12);  // not selected
  EXPECT_EQ(NormalisedStopBits(3, 1), 2);  // 1.5 with 8 data bits is 2
  EXPECT_EQ(NormalisedStopBits(0, 2), 1);
  EXPECT_EQ(NormalisedStopBits(2, 0), 0);
  // The choice's number is marked, the old one freed.
  EXPECT_TRUE(com_.Numbers().IsAssigned(19));
  EXPECT_FALSE(com_.Numbers().IsAssigned(0));
}

TEST_F(ComMappingTest, DialogListsTheNumbersAndSkipsDisabledRows) {
  commap_test::SeedSerialComm({{"Serial0", "COM1"}});
  Start(1);  // COM2..COM5
  View().Disable({0});
  port_dialog_.script = [](ComPortDialogLogic&) { return false; };
  EXPECT_EQ(View().Set({0, 2}), (std::vector<int>{2}));
  ASSERT_EQ(port_dialog_.shown_targets.size(), 1u);
  EXPECT_EQ(port_dialog_.shown_targets[0].port, 2);
  ASSERT_EQ(port_dialog_.com_items.size(), 256u);
  EXPECT_EQ(port_dialog_.com_items[0], "COM1 (in use)");
  EXPECT_EQ(port_dialog_.com_items[1], "COM2");  // the disabled port's number is free
  EXPECT_EQ(port_dialog_.com_items[3], "COM4 (current)");
  EXPECT_EQ(port_dialog_.com_items[4], "COM5 (assigned)");
  EXPECT_EQ(port_dialog_.com_items[255], "COM256");
  // Only the disabled row selected: 207 and no dialog.
  boxes_.shown.clear();
  EXPECT_TRUE(View().Set({0}).empty());
  EXPECT_EQ(boxes_.Last(), Text(207));
  EXPECT_EQ(port_dialog_.calls, 1);
}

// ---- Apply and Active -------------------------------------------------------

TEST_F(ComMappingTest, ApplyStoresTellsTheDriverAndSays110) {
  Start(1, kOnePort);
  const ComApplyOutcome outcome = Apply();
  EXPECT_EQ(outcome.status, ComApplyStatus::kApplied);
  EXPECT_EQ(boxes_.shown.front().text, Text(101));
  EXPECT_EQ(boxes_.Last(), Text(110));
  EXPECT_EQ(StoredServers(), 1u);
  EXPECT_EQ(PortsLine(1), "9600,n,8,1 ");
  ASSERT_EQ(driver_.sent.size(), 1u);
  EXPECT_TRUE(driver_.sent[0].add);
  ASSERT_EQ(log_.entries.size(), 1u);
  EXPECT_EQ(log_.entries[0].number, 1009);
  // Read back: both lists hold the stored mapping.
  EXPECT_EQ(com_.Committed().size(), 1u);
  EXPECT_EQ(com_.Working().size(), 1u);
}

TEST_F(ComMappingTest, NoToTheQuestionAppliesNothing) {
  Start(1, kOnePort);
  boxes_.agree = false;
  EXPECT_EQ(View().Apply().status, ComApplyStatus::kCancelled);
  EXPECT_FALSE(StoredServers().has_value());
  EXPECT_TRUE(driver_.sent.empty());
}

TEST_F(ComMappingTest, DuplicateComNumbersAreRefusedByApplyAndByActive) {
  Start(2, kOnePort);
  Port(0, 0).com_index = 2;
  Port(1, 0).com_index = 2;
  const std::string expected = Text(201) + "10.0.0.1 Port 1 , 10.0.0.2 Port 1";
  EXPECT_EQ(Apply().status, ComApplyStatus::kRefused);
  EXPECT_EQ(boxes_.Last(), expected);
  boxes_.shown.clear();
  EXPECT_EQ(View().Active().status, ComApplyStatus::kRefused);
  EXPECT_EQ(boxes_.Last(), expected);
  EXPECT_FALSE(StoredServers().has_value());
  EXPECT_TRUE(driver_.sent.empty());
  EXPECT_TRUE(log_.entries.empty());
}

TEST_F(ComMappingTest, AnUnchangedMappingSays206UnlessDebugStoresItAgain) {
  Start(1, kOnePort);
  ASSERT_EQ(Apply().status, ComApplyStatus::kApplied);
  commap::RegHandle parameters = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, commap::kNtParametersKey, KEY_ALL_ACCESS);
  ASSERT_EQ(RegDeleteValueA(parameters.get(), "Ports"), ERROR_SUCCESS);
  driver_.sent.clear();
  EXPECT_EQ(Apply().status, ComApplyStatus::kUnchanged);
  EXPECT_EQ(boxes_.Last(), Text(206));
  boxes_.shown.clear();
  EXPECT_EQ(View().Active().status, ComApplyStatus::kUnchanged);
  EXPECT_TRUE(boxes_.shown.empty());  // Active returns quietly
  EXPECT_FALSE(StoredDword(commap::kNtParametersKey, "Ports").has_value());

  debug_ = true;
  view_.reset();
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  EXPECT_EQ(boxes_.Last(), Text(110));
  EXPECT_EQ(StoredDword(commap::kNtParametersKey, "Ports"), 1u);
  EXPECT_TRUE(driver_.sent.empty());
}

TEST_F(ComMappingTest, ActiveStoresWithoutQuestionOrMessage) {
  Start(1, kOnePort);
  boxes_.shown.clear();
  EXPECT_EQ(View().Active().status, ComApplyStatus::kApplied);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(StoredServers(), 1u);
  EXPECT_EQ(driver_.sent.size(), 1u);
}

TEST_F(ComMappingTest, AStoreThatCannotBeWrittenKeepsTheEditsAndSendsNothing) {
  Start(1, kOnePort);
  ASSERT_EQ(mkdir(lv::profile::WinIniPath().c_str(), 0700), 0);  // win.ini cannot be written
  const ComApplyOutcome failed = Apply();
  EXPECT_EQ(failed.status, ComApplyStatus::kStoreFailed);
  EXPECT_FALSE(failed.Saved());
  EXPECT_FALSE(boxes_.Said(Text(110)));
  EXPECT_EQ(boxes_.shown.back().kind, BoxKind::kError);
  EXPECT_NE(boxes_.Last().find("not stored"), std::string::npos);
  EXPECT_NE(boxes_.Last().find("win.ini"), std::string::npos) << boxes_.Last();
  EXPECT_TRUE(driver_.sent.empty());
  EXPECT_TRUE(log_.entries.empty());
  EXPECT_EQ(com_.Working().size(), 1u);  // the edit is still there
  EXPECT_TRUE(com_.Committed().empty());

  ASSERT_EQ(rmdir(lv::profile::WinIniPath().c_str()), 0);
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  EXPECT_EQ(boxes_.Last(), Text(110));
  EXPECT_EQ(driver_.sent.size(), 1u);
}

TEST_F(ComMappingTest, RequestsTheDriverRefusedAreNamedInsteadOf110) {
  Start(1, kOnePort);
  driver_.answer = commap::ControlResult::kDriverRefused;
  EXPECT_EQ(Apply().failures.size(), 1u);
  EXPECT_FALSE(boxes_.Said(Text(110)));
  EXPECT_EQ(boxes_.shown.back().kind, BoxKind::kWarning);
  EXPECT_NE(boxes_.Last().find("add COM1 (10.0.0.1 Port 1): driver refused the request"), std::string::npos)
      << boxes_.Last();
  EXPECT_EQ(StoredServers(), 1u);  // stored all the same
}

// Delete of a port a program holds open, then Apply: the driver refuses as
// in use. The box and the log name the port and why; the store keeps the
// port (the driver still serves it) while the working list keeps the
// deletion, so the next Apply sends the removal again.
TEST_F(ComMappingTest, ADeleteRefusedAsInUseStaysStoredAndTheNextApplyTriesAgain) {
  Start(1, kOnePort);
  ASSERT_EQ(Apply().status, ComApplyStatus::kApplied);
  View().Delete({0});
  driver_.answer = commap::ControlResult::kPortInUse;
  driver_.sent.clear();
  log_.entries.clear();
  const ComApplyOutcome refused = Apply();
  ASSERT_EQ(refused.failures.size(), 1u);
  EXPECT_FALSE(boxes_.Said(Text(110)));
  EXPECT_EQ(boxes_.shown.back().kind, BoxKind::kWarning);
  EXPECT_NE(boxes_.Last().find("remove COM1 (10.0.0.1 Port 1): in use by a program"), std::string::npos)
      << boxes_.Last();
  EXPECT_TRUE(log_.entries.empty()) << "logged as deleted";
  EXPECT_EQ(log_.texts, (std::vector<std::string>{"COM Port Not Deleted: 10.0.0.1,Port1,COM1 (in use by a program)"}));
  EXPECT_EQ(StoredServers(), 1u);
  EXPECT_EQ(com_.Committed().size(), 1u);
  EXPECT_TRUE(com_.Working().empty());
  EXPECT_TRUE(View().Rows().empty());
  EXPECT_TRUE(commap::ComMappingChanged(com_.Committed(), com_.Working()));

  // The program has closed the port: the next Apply removes it.
  driver_.answer = commap::ControlResult::kOk;
  driver_.sent.clear();
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  ASSERT_EQ(driver_.sent.size(), 1u);
  EXPECT_FALSE(driver_.sent[0].add);
  EXPECT_EQ(boxes_.Last(), Text(110));
  EXPECT_EQ(StoredServers(), 0u);
  EXPECT_TRUE(com_.Committed().empty());
}

// One port of a server kept as in use while another is disabled: the kept
// one stays stored and enabled, the working list shows it disabled.
TEST_F(ComMappingTest, AKeptPortOfAServerStillMappedStaysInItsEntry) {
  Start(1, kFourPorts);
  ASSERT_EQ(Apply().status, ComApplyStatus::kApplied);
  View().Disable({0});
  driver_.answer = commap::ControlResult::kPortInUse;
  ASSERT_EQ(Apply().failures.size(), 1u);
  ASSERT_EQ(com_.Committed().size(), 1u);
  EXPECT_EQ(com_.Committed()[0]->ports[0].enabled, 1);
  ASSERT_EQ(com_.Working().size(), 1u);
  EXPECT_EQ(com_.Working()[0]->ports[0].enabled, 0);
  EXPECT_EQ(com_.Working()[0]->ports[1].enabled, 1);
}

// An added port the driver made without its pseudo-terminal, or did not
// make for want of open-file room, is named with what becomes of it; the
// mapping is stored all the same.
TEST_F(ComMappingTest, AnAddedPortTheDriverCannotServeIsNamedInsteadOf110) {
  // Each case adds the next server, mapped as the next COM number.
  const std::pair<commap::ControlResult, const char*> cases[] = {
      {commap::ControlResult::kNoPseudoTerminal,
       "add COM1 (10.0.0.1 Port 1): the driver made the port, but has no pseudo-terminal"},
      {commap::ControlResult::kNoFileRoom,
       "add COM2 (10.0.0.2 Port 1): the driver's open-file limit leaves no room for the port, so it was not made; "
       "the driver makes it at its next start"},
  };
  Start();
  std::uint32_t servers = 0;
  for (const auto& [answer, text] : cases) {
    SCOPED_TRACE(text);
    AddServer(0x0A000001u + servers++, kOnePort);
    driver_.answer = answer;
    EXPECT_EQ(Apply().failures.size(), 1u);
    EXPECT_FALSE(boxes_.Said(Text(110)));
    EXPECT_NE(boxes_.Last().find(text), std::string::npos) << boxes_.Last();
    EXPECT_EQ(StoredServers(), servers);
    EXPECT_EQ(com_.Working().size(), servers);
  }
}

TEST_F(ComMappingTest, WithoutTheDriverTheStoreIsWrittenAndThePortsComeAtItsStart) {
  Start(1, kOnePort);
  driver_.answer = commap::ControlResult::kNoControlDevice;
  const ComApplyOutcome outcome = Apply();
  EXPECT_EQ(outcome.status, ComApplyStatus::kApplied);
  EXPECT_TRUE(outcome.Saved());
  EXPECT_FALSE(boxes_.Said(Text(110)));
  EXPECT_NE(boxes_.Last().find("not running"), std::string::npos) << boxes_.Last();
  EXPECT_NE(boxes_.Last().find("next starts"), std::string::npos) << boxes_.Last();
  EXPECT_EQ(StoredServers(), 1u);
}

TEST_F(ComMappingTest, DeleteRemovesTheWholeServerAndApplyEmptiesTheStore) {
  Start(2, kOnePort);
  ASSERT_EQ(Apply().status, ComApplyStatus::kApplied);
  driver_.sent.clear();
  View().Delete({0});
  ASSERT_EQ(View().Rows().size(), 1u);
  EXPECT_EQ(View().Rows()[0].cells[2], "10.0.0.2");
  View().Delete({0});
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  EXPECT_EQ(StoredServers(), 0u);
  ASSERT_EQ(driver_.sent.size(), 2u);
  EXPECT_FALSE(driver_.sent[0].add);
}

// A server whose ports are all disabled differs from the stored mapping
// only in the store: deleting it is still a change to apply.
TEST_F(ComMappingTest, DeletingAServerWithOnlyDisabledPortsIsAChange) {
  Start(1, kOnePort);
  View().Disable({0});
  ASSERT_EQ(Apply().status, ComApplyStatus::kApplied);
  ASSERT_EQ(StoredServers(), 1u);
  View().Delete({0});
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  EXPECT_EQ(StoredServers(), 0u);
}

TEST_F(ComMappingTest, RestoreDiscardsTheEditsOnYesOnly) {
  Start(1, kOnePort);
  ASSERT_EQ(Apply().status, ComApplyStatus::kApplied);
  AddServer(0x0A000009, kOnePort);
  com_.Numbers().MarkAssigned(99);  // an assignment no port holds
  boxes_.agree = false;
  EXPECT_FALSE(View().Restore());
  EXPECT_EQ(View().Rows().size(), 2u);
  boxes_.agree = true;
  boxes_.shown.clear();
  EXPECT_TRUE(View().Restore());
  EXPECT_EQ(boxes_.shown.front().text, Text(102));
  EXPECT_EQ(View().Rows().size(), 1u);
  EXPECT_EQ(com_.Working().size(), 1u);
  EXPECT_EQ(com_.Committed().size(), 1u);
  // Assignments are cleared before the stored ports are marked.
  EXPECT_FALSE(com_.Numbers().IsAssigned(99));
  EXPECT_FALSE(com_.Numbers().IsAssigned(1));
  EXPECT_TRUE(com_.Numbers().IsAssigned(0));
}

// ---- the 9x family ----------------------------------------------------------

class ComMappingOs9xTest : public ComMappingTest {
 protected:
  void SetUp() override {
    record_ = store_.root() + "/zur32-calls.txt";
    setenv("LV_ZUR32_RECORD", record_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LV_ZUR32_RECORD");
    unsetenv("LV_LIBDIR");
  }
  commap_test::ScopedOsClass os_{1};
  std::string record_;
};

TEST_F(ComMappingOs9xTest, ApplySendsNoRequestAndCallsFreshPortOnce) {
  setenv("LV_LIBDIR", LV_ZUR32_DIR, 1);
  Start(1, kOnePort);
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  EXPECT_TRUE(driver_.sent.empty());
  ASSERT_EQ(log_.entries.size(), 1u);  // the log entry is written all the same
  EXPECT_EQ(CountLines(record_), 1);
  EXPECT_FALSE(boxes_.Said(Text(214)));
  EXPECT_EQ(StoredDword(commap::k9xParametersKey, "Servers"), 1u);
}

TEST_F(ComMappingOs9xTest, AMissingZur32Says214) {
  const std::string empty = lvtest::MakeTempDir("no_zur32");
  setenv("LV_LIBDIR", empty.c_str(), 1);
  Start(1, kOnePort);
  EXPECT_EQ(Apply().status, ComApplyStatus::kApplied);
  EXPECT_EQ(boxes_.Last(), Text(214));
  EXPECT_EQ(CountLines(record_), 0);
  // Active says nothing about it.
  AddServer(0x0A000002, kOnePort);
  boxes_.shown.clear();
  EXPECT_EQ(View().Active().status, ComApplyStatus::kApplied);
  EXPECT_TRUE(boxes_.shown.empty());
  lvtest::RemoveTree(empty);
}

// "/remove" on the 9x family: every server and its port entries go, and
// FreshPort is called once.
TEST_F(ComMappingOs9xTest, RemoveEmptiesThe9xStoreAndCallsFreshPort) {
  setenv("LV_LIBDIR", LV_ZUR32_DIR, 1);
  std::vector<_SVRCOMINFO> table = {commap_test::Server(0x0A000001, kOnePort, {3}),
                                    commap_test::Server(0x0A000002, kOnePort, {4})};
  ASSERT_TRUE(commap::WriteComMapping(table, {}).ok());
  ASSERT_EQ(StoredDword(commap::k9xParametersKey, "Servers"), 2u);
  std::string reason;
  ASSERT_TRUE(RemoveAllComMappings(&reason)) << reason;
  EXPECT_EQ(StoredDword(commap::k9xParametersKey, "Servers"), 0u);
  EXPECT_FALSE(commap::KeyExists(HKEY_LOCAL_MACHINE, std::string(commap::k9xParametersKey) + "\\Server1"));
  const commap::RegHandle map = commap::RegHandle::Open(HKEY_LOCAL_MACHINE, commap::kSerialCommKey);
  EXPECT_FALSE(map && commap::QueryString(map.get(), "COM3").has_value());
  EXPECT_EQ(CountLines(record_), 1);
}

// ---- Export and Import ------------------------------------------------------

TEST_F(ComMappingTest, ExportWritesTheFileAndImportReadsItBack) {
  Start(2);
  Port(0, 1).enabled = 0;
  Port(0, 2).mode = 1;
  Port(0, 2).fifo = 1;
  Port(1, 0).baud_index = 13;
  Port(1, 0).parity = 2;
  Port(1, 0).data_bits = 2;
  Port(1, 0).stop_bits = 2;
  Port(1, 0).flow = 1;
  const std::string path = store_.root() + "/map.ini";
  files_.path = path;
  View().Export();
  EXPECT_EQ(files_.kinds.back(), kFileKindComSettings | kFileKindSave);
  EXPECT_EQ(boxes_.Last(), Text(104));
  EXPECT_EQ(ReadFile(path),
            "[Summary]\r\nTotal_Server=2\r\n\r\n"
            "[Server1]\r\nAPID=0x80007200\r\nHWID=0x7414\r\nIP=10.0.0.1\r\n"
            "Port1=1,1,0,0,12,0,3,0,0\r\nPort2=0,2,0,0,12,0,3,0,0\r\nPort3=1,3,1,1,12,0,3,0,0\r\n"
            "Port4=1,4,0,0,12,0,3,0,0\r\n\r\n"
            "[Server2]\r\nAPID=0x80007200\r\nHWID=0x7414\r\nIP=10.0.0.2\r\n"
            "Port1=1,5,0,0,13,2,2,2,1\r\nPort2=1,6,0,0,12,0,3,0,0\r\nPort3=1,7,0,0,12,0,3,0,0\r\n"
            "Port4=1,8,0,0,12,0,3,0,0\r\n\r\n");

  std::vector<_SVRCOMINFO> before;
  for (const auto& entry : com_.Working()) before.push_back(*entry);
  View().Delete({0, 4});
  ASSERT_TRUE(com_.Working().empty());
  boxes_.shown.clear();
  View().Import();
  EXPECT_EQ(files_.kinds.back(), kFileKindComSettings);
  EXPECT_EQ(boxes_.Last(), Text(105));
  ASSERT_EQ(com_.Working().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const _SVRCOMINFO& got = *com_.Working()[i];
    EXPECT_TRUE(commap::SameServer(got.info, before[i].info));
    EXPECT_EQ(got.port_count, 4);
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(ComSettingsPortLine(got.ports[p]), ComSettingsPortLine(before[i].ports[p])) << i << p;
    }
  }
  EXPECT_EQ(View().Rows().size(), 8u);
  // The imported numbers are taken: the next server gets COM2, the one the
  // disabled port leaves free (unmarked imports would give COM1 again).
  AddServer(0x0A000003, kOnePort);
  EXPECT_EQ(Port(2, 0).com_index, 1);
  // Nothing is stored before Apply.
  EXPECT_FALSE(StoredServers().has_value());
}

TEST_F(ComMappingTest, ImportOfAnAlreadyMappedServerSays200AndKeepsTheOthers) {
  Start(1, kOnePort);
  const std::string path = store_.root() + "/map.ini";
  WriteFile(path,
            "[Summary]\nTotal_Server=3\n"
            "[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.0.1\nPort1=1,5,0,0,12,0,3,0,0\n"
            "[Server2]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.0.7\nPort1=1,6,0,0,12,0,3,0,0\n"
            "[Server3]\nAPID=0\nHWID=0x7219\nIP=10.0.0.8\nPort1=1,7,0,0,12,0,3,0,0\n");
  files_.path = path;
  View().Import();
  EXPECT_EQ(boxes_.Last(), Text(200));
  ASSERT_EQ(com_.Working().size(), 2u);  // the third has no APID: skipped
  EXPECT_EQ(Port(1, 0).com_index, 5);
}

// 63 four-port servers hold COM1..COM252: a one-port server of the file
// fits, the four-port one after it does not. The import ends with 205 and
// none of the file is taken, not even the server that fitted; the COM
// numbers stay as they were.
TEST_F(ComMappingTest, ImportThatRunsOutOfComNumbersSays205AndAddsNothing) {
  Start(63);
  ASSERT_EQ(Port(62, 3).com_index, 251);
  const std::string path = store_.root() + "/map.ini";
  WriteFile(path,
            "[Summary]\nTotal_Server=3\n"
            "[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.1.1\nPort1=1,253,0,0,12,0,3,0,0\n"
            "[Server2]\nAPID=0x80007200\nHWID=0x7414\nIP=10.0.1.2\nPort1=1,254,0,0,12,0,3,0,0\n"
            "[Server3]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.1.3\nPort1=1,256,0,0,12,0,3,0,0\n");
  files_.path = path;
  boxes_.shown.clear();
  View().Import();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].kind, BoxKind::kError);
  EXPECT_EQ(boxes_.shown[0].text, Text(205));
  EXPECT_EQ(com_.Working().size(), 63u);
  EXPECT_EQ(com_.Rows().size(), 252u);
  ASSERT_EQ(View().Rows().size(), 252u);
  EXPECT_EQ(View().Rows().back().cells[2], "10.0.0.63");
  EXPECT_FALSE(com_.Numbers().IsAssigned(252));
  // COM253 is still free for the next server.
  AddServer(0x0A000040, kOnePort);
  EXPECT_EQ(Port(63, 0).com_index, 252);
  EXPECT_FALSE(StoredServers().has_value());
}

struct BadImport {
  const char* what;
  const char* file;
};

// Any bad value: 202 naming it, and not one server added (the good first
// server of the file included).
TEST_F(ComMappingTest, ImportRefusesAFileWithABadValueWhole) {
  const char* good = "[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.0.5\nPort1=1,9,0,0,12,0,3,0,0\n";
  const std::string bad_port = "[Summary]\nTotal_Server=2\n" + std::string(good) +
                               "[Server2]\nAPID=0x80007200\nHWID=0x7414\nIP=10.0.0.6\nPort1=1,10,0,0,12,0,3,0,0\nPort2=";
  const BadImport cases[] = {
      {"no Summary", "[Server1]\nAPID=0x80007200\n"},
      {"Total_Server above 512", "[Summary]\nTotal_Server=513\n"},
      {"negative Total_Server", "[Summary]\nTotal_Server=-1\n"},
      {"Total_Server no number", "[Summary]\nTotal_Server=many\n"},
      {"COM 0", "1,0,0,0,12,0,3,0,0\n"},
      {"COM 257", "1,257,0,0,12,0,3,0,0\n"},
      {"baud 17", "1,11,0,0,17,0,3,0,0\n"},
      {"baud 99", "1,11,0,0,99,0,3,0,0\n"},
      {"baud -1", "1,11,0,0,-1,0,3,0,0\n"},
      {"parity 5", "1,11,0,0,12,5,3,0,0\n"},
      {"data bits 4", "1,11,0,0,12,0,4,0,0\n"},
      {"stop bits 3", "1,11,0,0,12,0,3,3,0\n"},
      {"flow 3", "1,11,0,0,12,0,3,0,3\n"},
      {"FIFO 2", "1,11,2,0,12,0,3,0,0\n"},
      {"mode 2", "1,11,0,2,12,0,3,0,0\n"},
      {"enabled 2", "2,11,0,0,12,0,3,0,0\n"},
      {"eight values", "1,11,0,0,12,0,3,0\n"},
      {"ten values", "1,11,0,0,12,0,3,0,0,0\n"},
      {"a word", "1,eleven,0,0,12,0,3,0,0\n"},
      {"IP 300.1.1.1", nullptr},
  };
  for (const BadImport& c : cases) {
    SCOPED_TRACE(c.what);
    com_.ClearComMapping(false);
    com_.ClearComViewRows();
    View().RefreshComMapping();
    std::string text;
    if (c.file == nullptr) {
      text = "[Summary]\nTotal_Server=1\n[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=300.1.1.1\n"
             "Port1=1,9,0,0,12,0,3,0,0\n";
    } else if (std::string(c.file).rfind("[", 0) == 0) {
      text = c.file;
    } else {
      text = bad_port + c.file;
    }
    const std::string path = store_.root() + "/bad.ini";
    WriteFile(path, text);
    files_.path = path;
    boxes_.shown.clear();
    View().Import();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].kind, BoxKind::kError);
    EXPECT_EQ(boxes_.shown[0].text.rfind(Text(202), 0), 0u) << boxes_.shown[0].text;
    EXPECT_TRUE(com_.Working().empty());
    EXPECT_TRUE(View().Rows().empty());
  }
}

TEST_F(ComMappingTest, OnThe9xFamilyImportTakesComNumbersUpTo128) {
  commap_test::ScopedOsClass os(1);
  Start();
  const std::string path = store_.root() + "/map.ini";
  WriteFile(path, "[Summary]\nTotal_Server=1\n[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.0.5\n"
                  "Port1=1,129,0,0,12,0,3,0,0\n");
  files_.path = path;
  View().Import();
  EXPECT_EQ(boxes_.Last().rfind(Text(202), 0), 0u);
  EXPECT_TRUE(com_.Working().empty());
}

// Files of this process may grow to `bytes` at most while it lives; a write
// past that fails with EFBIG (SIGXFSZ ignored meanwhile). Root is held to it
// as well.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (ok_) old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~ScopedFileSizeLimit() {
    if (!ok_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*old_signal_)(int) = SIG_DFL;
  bool ok_ = false;
};

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ComMappingTest, ExportThatCannotWriteNamesThePathAndKeepsTheOldFile) {
  Start(1, kOnePort);
  // The error box, without 104, names the path and the reason.
  const auto expect_refused = [this](const std::string& path, int error) {
    boxes_.shown.clear();
    files_.path = path;
    View().Export();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].kind, BoxKind::kError);
    EXPECT_NE(boxes_.Last().find(path), std::string::npos) << boxes_.Last();
    EXPECT_NE(boxes_.Last().find(std::strerror(error)), std::string::npos) << boxes_.Last();
  };
  expect_refused(store_.root() + "/no/such/folder/map.ini", ENOENT);
  // A target that cannot be replaced stays as it was.
  const std::string taken = store_.root() + "/taken.ini";
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  WriteFile(taken + "/inside", "old");
  expect_refused(taken, EISDIR);
  EXPECT_EQ(ReadFile(taken + "/inside"), "old");

  // An earlier export in a folder of its own; the new one is longer than
  // the size a file may reach, so its write fails half way.
  const std::string folder = store_.root() + "/exports";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/map.ini";
  files_.path = path;
  View().Export();
  ASSERT_EQ(boxes_.Last(), Text(104));
  const std::string old = ReadFile(path);
  AddServer(0x0A000002);
  {
    const ScopedFileSizeLimit limit(old.size());
    ASSERT_TRUE(limit.ok());
    expect_refused(path, EFBIG);
  }
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"map.ini"});  // no piece of the new file
  // Without the limit the same export replaces it.
  View().Export();
  EXPECT_EQ(boxes_.Last(), Text(104));
  EXPECT_NE(ReadFile(path).find("Total_Server=2"), std::string::npos);

  // An empty mapping exports nothing and asks for no file.
  View().Delete({0, 1});
  ASSERT_TRUE(com_.Working().empty());
  files_.kinds.clear();
  View().Export();
  EXPECT_TRUE(files_.kinds.empty());
}

TEST_F(ComMappingTest, CancelledFileDialogsDoNothing) {
  Start(1, kOnePort);
  files_.path.reset();
  boxes_.shown.clear();
  View().Export();
  View().Import();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(com_.Working().size(), 1u);
}

TEST_F(ComMappingTest, AddUsesTheDialogsComMappingModeAndCancelChangesNothing) {
  Start(1, kOnePort);
  EXPECT_FALSE(View().Add());  // nothing queued: the user cancels
  ASSERT_EQ(add_.modes.size(), 2u);
  EXPECT_EQ(add_.modes[1], AddDevicesMode::kComMapping);
  EXPECT_EQ(View().Rows().size(), 1u);
}

}  // namespace
}  // namespace lv::ui
