// The logic of the file selection dialog (filters, open and save, the
// extension rule, replacing a file) and of the assign-IP dialog (rows,
// the sequential fill, OK's checks).
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/ui/presenters/assign_ip.h"
#include "lvadmin/ui/presenters/file_select.h"
#include "tests/core/recording_jobs.h"
#include "tests/ui/cfg_test_support.h"

namespace lv::ui {
namespace {

using test::ScriptedChooser;

// Each case pairs a kinds byte with the filter text it should give. Traced from the cases, 9 gives
// the Cfg entry then the Log entry, and 15 gives four entries in bit order. 0 gives only All File.
// 129 gives Cfg alone and 136 gives Log alone, so 128 adds no entry of its own.
TEST(FileFilters, FollowTheKindBitsAndEndWithAllFiles) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {2, "Firmware File (*.rom)|*.rom|All File (*.*)|*.*"},
      {129, "Cfg File (*.txt)|*.txt|All File (*.*)|*.*"},
      {136, "Log File (*.txt)|*.txt|All File (*.*)|*.*"},
      {9, "Cfg File (*.txt)|*.txt|Log File (*.txt)|*.txt|All File (*.*)|*.*"},
      {0, "All File (*.*)|*.*"},
      {15, "Cfg File (*.txt)|*.txt|Firmware File (*.rom)|*.rom|COM Settings (*.ini)|*.ini|Log File "
           "(*.txt)|*.txt|All File (*.*)|*.*"},
  };
  // int{kinds} makes a failure print the byte as a number; streamed as a std::uint8_t it would
  // print as a character.
  for (const auto& [kinds, text] : cases) EXPECT_EQ(FileFilterText(kinds), text) << int{kinds};
}

TEST(FileFilters, TheExtensionOfTheLastSetKindReplacesTheChosenOne) {
  // Each case holds the kinds, the chosen path and the expected path. Only the extension of the
  // final name part is replaced or added, and 128 alone leaves the path as chosen.
  const std::tuple<std::uint8_t, const char*, const char*> cases[] = {
      {2, "/fw/image.bin", "/fw/image.rom"},
      {129, "/cfg/device", "/cfg/device.txt"},
      {129, "/cfg/device.cfg", "/cfg/device.txt"},
      {136, "/logs/today.log", "/logs/today.txt"},
      {4, "/a.b/settings", "/a.b/settings.ini"},   // a dot in a folder is no extension
      {3, "/fw/image.txt", "/fw/image.rom"},       // 1 then 2: the last set bit wins
      {1, "/home/.profile", "/home/.profile.txt"},  // a leading dot is part of the name
      {128, "/any/name.dat", "/any/name.dat"},     // no kind: unchanged
  };
  for (const auto& [kinds, chosen, result] : cases) EXPECT_EQ(WithKindExtension(chosen, kinds), result) << chosen;
}

TEST(FileSelect, OpenKeepsTheChosenPathAndAsksWithTheFirmwareFilter) {
  ScriptedChooser chooser;
  test::ScriptedBoxes boxes;
  // An open dialog starts with no file, so OK stays disabled until a Browse returns a path.
  FileSelect select(kFileFirmware, chooser, boxes);
  EXPECT_FALSE(select.OkEnabled());
  chooser.answer = "/fw/image.bin";
  select.Browse();
  EXPECT_EQ(select.FileName(), "/fw/image.bin");  // not a missing image.rom
  EXPECT_TRUE(select.OkEnabled());
  ASSERT_EQ(chooser.asked.size(), 1u);
  EXPECT_FALSE(chooser.asked[0].save);
  // When opening, the chooser gets the kind's suffix as its default.
  EXPECT_EQ(chooser.asked[0].default_suffix, "rom");
  EXPECT_EQ(chooser.asked[0].filters,
            (std::vector<FileFilterEntry>{{"Firmware File (*.rom)", "*.rom"}, {"All File (*.*)", "*.*"}}));
  // A cancelled browse keeps the file chosen before.
  chooser.answer.reset();
  select.Browse();
  EXPECT_EQ(select.FileName(), "/fw/image.bin");
  EXPECT_TRUE(select.OkEnabled());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(FileSelect, SaveGivesTheKindsExtensionAndAsksBeforeReplacingTheFinalName) {
  const std::string folder = ::testing::TempDir() + "/file_select_save";
  std::filesystem::create_directories(folder);
  // The file taken.txt exists, so choosing "taken" later must ask before replacing it. fresh.txt
  // does not exist, so the first Browse shows no box.
  std::ofstream(folder + "/taken.txt") << "old";
  ScriptedChooser chooser;
  test::ScriptedBoxes boxes;
  FileSelect select(kFileConfig | kFileSave, chooser, boxes);
  chooser.answer = folder + "/fresh.cfg";
  select.Browse();
  EXPECT_EQ(select.FileName(), folder + "/fresh.txt");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(chooser.asked[0].save);
  // When saving, the default suffix is empty because Browse applies the kind's extension itself,
  // as fresh.cfg becoming fresh.txt shows.
  EXPECT_EQ(chooser.asked[0].default_suffix, "");

  // "taken" becomes taken.txt, which exists: No keeps the earlier choice.
  chooser.answer = folder + "/taken";
  // With agree false, the scripted warning answers No and the earlier choice stays. The next
  // Browse answers Yes and takes taken.txt.
  boxes.agree = false;
  select.Browse();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kWarning);
  EXPECT_NE(boxes.shown[0].text.find(folder + "/taken.txt"), std::string::npos);
  EXPECT_EQ(select.FileName(), folder + "/fresh.txt");
  boxes.agree = true;
  select.Browse();
  EXPECT_EQ(select.FileName(), folder + "/taken.txt");
}

// --- assign IP ---------------------------------------------------------------

class AssignIpTest : public ::testing::Test {
 protected:
  // n devices at 10.0.0.1 upwards.
  AssignIpGrid& Grid(int n) {
    // SetDevices rebuilds every row from the devices, so each call to Grid discards edits made
    // before it. The tests rely on this to start over inside one test.
    grid.SetDevices(list.Records(), test::KnownDevices(list.Records(), n));
    return grid;
  }
  std::vector<std::string> Ips() const {
    std::vector<std::string> ips;
    for (const AssignIpRow& row : grid.Rows()) ips.push_back(row.ip);
    return ips;
  }

  core::RecordingJobs sink;
  core::TDsList list{&sink};
  test::ScriptedBoxes boxes;
  // The grid reports its refusals through boxes, so the tests read its messages there.
  AssignIpGrid grid{core::ProcessTexts(), boxes};
};

TEST_F(AssignIpTest, RowsShowNumberMacAndAddressUnderTheColumnTexts) {
  Grid(2);
  ASSERT_EQ(grid.Rows().size(), 2u);
  EXPECT_EQ(grid.Rows()[1].number, "2");
  EXPECT_EQ(grid.Rows()[1].mac, "00:60:E9:00:00:02");
  EXPECT_EQ(grid.Rows()[1].ip, "10.0.0.2");
  const std::vector<AssignIpHeader> header = grid.Header();
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[0].text, "No");
  EXPECT_EQ(header[1].text, "MAC Address");
  EXPECT_EQ(header[2].text, "IP Address");
  EXPECT_EQ(header[0].width, 70);
}

// A fill that would run past .254 used to wrap to .255, .0, .1 without a
// word; it is refused before any row changes, naming the first row that
// would get no host address.
TEST_F(AssignIpTest, ASequentialFillPastDotTwoFiftyFourIsRefusedNamingTheRow) {
  // Four rows starting at .253 would give .253, .254, and then .255 for row 3, which has no host
  // part. The refusal names Row 3 and leaves all four rows as they were.
  Grid(4).Rows()[0].ip = "192.168.0.253";
  const std::vector<std::string> before = Ips();
  EXPECT_FALSE(grid.AssignSequentially());
  EXPECT_EQ(Ips(), before);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nRow 3, last part (1-254)"});
  // Two rows fit: .253 and .254.
  Grid(2).Rows()[0].ip = "192.168.0.253";
  ASSERT_TRUE(grid.AssignSequentially());
  EXPECT_EQ(Ips(), (std::vector<std::string>{"192.168.0.253", "192.168.0.254"}));
  // Ok gives -1 when every row is accepted. Otherwise it gives the zero-based index of the refused
  // row, while the message counts rows from 1.
  EXPECT_EQ(grid.Ok(), -1);
}

TEST_F(AssignIpTest, OkNamesTheRowOfAnAddressThatIsNoHostAddress) {
  Grid(4).Rows()[0].ip = "192.168.0.250";
  grid.Rows()[1].ip = "192.168.0.251";
  grid.Rows()[2].ip = "192.168.0.255";
  grid.Rows()[3].ip = "192.168.0.252";
  // Only the third row's .255 is refused, so index 2 appears as Row 3 in the text.
  EXPECT_EQ(grid.Ok(), 2);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nRow 3"});
}

TEST_F(AssignIpTest, TypedLeadingZerosAreDecimal) {
  // Each part is read as decimal despite its leading zeros: 001 is 1, and 010 is 10 rather than
  // octal 8. The fill writes back the plain form.
  Grid(2).Rows()[0].ip = "192.168.001.010";
  ASSERT_TRUE(grid.AssignSequentially());
  EXPECT_EQ(Ips(), (std::vector<std::string>{"192.168.1.10", "192.168.1.11"}));
  EXPECT_EQ(grid.Ok(), -1);
  // The expected values come from inet_addr, so Addresses must hold the same network byte order.
  EXPECT_EQ(grid.Addresses(), (std::vector<std::uint32_t>{inet_addr("192.168.1.10"), inet_addr("192.168.1.11")}));
}

TEST_F(AssignIpTest, AnInvalidFirstRowIsRefusedAndChangesNothing) {
  // The refused first rows are a last part of 0 or 255, empty text, only three parts, and a
  // hexadecimal part.
  for (const char* first : {"10.0.0.0", "10.0.0.255", "", "10.0.1", "0x0a.0.0.1"}) {
    boxes.shown.clear();
    Grid(2).Rows()[0].ip = first;
    EXPECT_FALSE(grid.AssignSequentially()) << first;
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid IP Address.\nRow 1"}) << first;
    EXPECT_EQ(grid.Rows()[1].ip, "10.0.0.2") << first;
  }
}

TEST_F(AssignIpTest, OkRefusesDuplicatesWith220AfterEveryAddressIsValid) {
  Grid(3);
  grid.Rows()[0].ip = "10.0.0.9";
  grid.Rows()[1].ip = "10.0.0.9";
  grid.Rows()[2].ip = "10.0.0.255";
  EXPECT_EQ(grid.Ok(), 2);  // 204 for the third row comes first
  grid.Rows()[2].ip = "10.0.0.20";
  // With every address valid, the duplicate pair in rows 1 and 2 is reported at the later row,
  // index 1.
  EXPECT_EQ(grid.Ok(), 1);
  grid.Rows()[1].ip = "10.0.0.8";
  grid.Rows()[2].ip = "10.0.0.009";  // the first row's address, typed otherwise
  EXPECT_EQ(grid.Ok(), 2);
  // Each refusal shows one box, in the order of the three refused Ok calls.
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Invalid IP Address.\nRow 3",
                                                     "Selected targets included the same IP Address.\nRow 2",
                                                     "Selected targets included the same IP Address.\nRow 3"}));
  grid.Rows()[2].ip = "10.0.0.10";
  EXPECT_EQ(grid.Ok(), -1);
}

}  // namespace
}  // namespace lv::ui
