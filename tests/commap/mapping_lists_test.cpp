#include "lvadmin/commap/mapping_lists.h"

#include <gtest/gtest.h>

#include "tests/commap/commap_env.h"
#include "tests/commap/commap_fakes.h"
#include "tests/support/temp_store.h"

using lv::commap::ComMappingLists;
using lv::commap::MapCheck;
using namespace commap_test;

namespace {

std::vector<int> ComNumbersOf(const _SVRCOMINFO& entry) {
  std::vector<int> numbers;
  for (int port = 0; port < entry.port_count; ++port) numbers.push_back(entry.ports[port].com_index + 1);
  return numbers;
}

class MappingLists : public ::testing::Test {
 protected:
  lvtest::ScopedStore store_;
  FakeModels models_;
  ComMappingLists lists_{models_};
};

}  // namespace

TEST_F(MappingLists, SystemPortsOneToThreeGiveComFourOnwards) {
  SeedSerialComm({{"Serial0", "COM1"}, {"Serial1", "COM2"}, {"Serial2", "COM3"}});
  ASSERT_TRUE(lists_.Numbers().ScanSystemComPorts());
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000005)), MapCheck::kOk);
  ASSERT_EQ(lists_.Working().size(), 1u);
  const _SVRCOMINFO& entry = *lists_.Working()[0];
  EXPECT_EQ(ComNumbersOf(entry), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(entry.ports[0].baud_index, 12);
  EXPECT_EQ(entry.ports[0].data_bits, 3);
  EXPECT_EQ(entry.ports[0].enabled, 1);
  EXPECT_EQ(lists_.Numbers().UsedCount(), 7);
  ASSERT_EQ(lists_.Rows().size(), 4u);
  EXPECT_EQ(lists_.Rows()[3]->port, 3);
}

TEST_F(MappingLists, SameAddressTwiceIsADuplicate) {
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000005)), MapCheck::kOk);
  EXPECT_EQ(lists_.AssignComPorts(Device(0x0A000005, kOnePort)), MapCheck::kDuplicate);
  EXPECT_EQ(lists_.Working().size(), 1u);
}

// Applying and setting again re-marks mapped ports that the system map
// lists too (the driver lists its own ports): the count must not grow.
TEST_F(MappingLists, UsedCountStableOverRepeatedSet) {
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000005)), MapCheck::kOk);
  SeedSerialComm({{"LVdrv4", "COM1"}, {"LVdrv5", "COM2"}, {"LVdrv6", "COM3"}, {"LVdrv7", "COM4"}});
  ASSERT_TRUE(lists_.Numbers().ScanSystemComPorts());
  lists_.MarkMappedComPorts();
  for (int set = 0; set < 200; ++set) {
    lists_.Numbers().ClearAssigned();
    lists_.MarkMappedComPorts();
  }
  EXPECT_EQ(lists_.Numbers().UsedCount(), 4);
  EXPECT_EQ(lists_.CheckComMapping(Device(0x0A000006)), MapCheck::kOk);
}

TEST_F(MappingLists, NineXWith126UsedRefusesAFourPortServer) {
  ScopedOsClass nine_x(1);
  for (int com = 0; com < 126; ++com) lists_.Numbers().MarkAssigned(com);
  EXPECT_EQ(lists_.CheckComMapping(Device(0x0A000005)), MapCheck::kCapacity);
  EXPECT_EQ(lists_.AssignComPorts(Device(0x0A000005)), MapCheck::kCapacity);
  EXPECT_TRUE(lists_.Working().empty());
}

// Servers added together are checked together: each fits alone, both do
// not.
TEST_F(MappingLists, ServersAddedTogetherAreCheckedAgainstTheFreeNumbersTogether) {
  ScopedOsClass nine_x(1);
  for (int com = 0; com < 122; ++com) lists_.Numbers().MarkAssigned(com);  // six free
  const _DS_INFO a = Device(0x0A000005), b = Device(0x0A000006);
  EXPECT_EQ(lists_.CheckComMapping(a), MapCheck::kOk);
  EXPECT_EQ(lists_.CheckComMapping(b), MapCheck::kOk);
  EXPECT_EQ(lists_.CheckComMappings({a, b}), MapCheck::kCapacity);
  EXPECT_EQ(lists_.CheckComMappings({a, Device(0x0A000007, kOnePort)}), MapCheck::kOk);
  EXPECT_EQ(lists_.CheckComMappings({a, a}), MapCheck::kDuplicate);
  ASSERT_EQ(lists_.AssignComPorts(b), MapCheck::kOk);
  // A duplicate is told before the capacity.
  EXPECT_EQ(lists_.CheckComMappings({a, b}), MapCheck::kDuplicate);
  EXPECT_EQ(lists_.CheckComMappings({}), MapCheck::kOk);
}

// Three numbers left for a 4-port server: a capacity failure with nothing
// marked or appended, never a number handed to two ports.
TEST_F(MappingLists, RunningOutOfNumbersIsACapacityFailureWithNothingMarked) {
  ScopedOsClass nine_x(1);
  for (int com = 0; com < 128; ++com) {
    if (com != 10 && com != 20) lists_.Numbers().MarkAssigned(com);
  }
  lists_.Numbers().UnmarkAssigned(124);  // three free: 11, 21, 125 - one short
  ASSERT_EQ(lists_.Numbers().UsedCount(), 125);
  EXPECT_EQ(lists_.AssignComPorts(Device(0x0A000005)), MapCheck::kCapacity);
  EXPECT_TRUE(lists_.Working().empty());
  EXPECT_EQ(lists_.Numbers().UsedCount(), 125);
  EXPECT_FALSE(lists_.Numbers().IsAssigned(10));
}

TEST_F(MappingLists, DeleteRemovesTheWholeServerAndRenumbersRows) {
  SeedSerialComm({{"Serial0", "COM1"}});
  ASSERT_TRUE(lists_.Numbers().ScanSystemComPorts());
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000001, kOnePort)), MapCheck::kOk);  // COM2
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000002)), MapCheck::kOk);            // COM3..COM6
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000003, kOnePort)), MapCheck::kOk);  // COM7
  lists_.WorkingEntry(1)->ports[3].enabled = 0;
  lists_.MarkRowDeleted(0);
  lists_.Purge();
  ASSERT_EQ(lists_.Working().size(), 2u);
  ASSERT_EQ(lists_.Rows().size(), 5u);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(lists_.Rows()[row]->row, row);
    EXPECT_EQ(lists_.Rows()[row]->server, row < 4 ? 0 : 1);
  }
  EXPECT_FALSE(lists_.Numbers().IsAssigned(1));  // COM2 is free again
  EXPECT_FALSE(lists_.Numbers().IsAssigned(5));  // disabled port
  // The system map value plus the enabled ports left.
  EXPECT_EQ(lists_.Numbers().UsedCount(), 1 + 3 + 1);
}

// One row of a multi-port server stands for the whole server: every port
// and every row of it goes, the rows after it are renumbered.
TEST_F(MappingLists, DeletingOneRowOfAMultiPortServerRemovesAllItsRows) {
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000001, kOnePort)), MapCheck::kOk);  // row 0, COM1
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000002)), MapCheck::kOk);            // rows 1..4, COM2..COM5
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000003, kOnePort)), MapCheck::kOk);  // row 5, COM6
  lists_.MarkRowDeleted(3);
  lists_.Purge();
  ASSERT_EQ(lists_.Working().size(), 2u);
  EXPECT_EQ(lists_.Working()[1]->info.reach_ip, Device(0x0A000003).reach_ip);
  ASSERT_EQ(lists_.Rows().size(), 2u);
  EXPECT_EQ(lists_.Rows()[1]->row, 1);
  EXPECT_EQ(lists_.Rows()[1]->server, 1);
  EXPECT_EQ(lists_.Rows()[1]->port, 0);
  for (int com = 1; com <= 4; ++com) EXPECT_FALSE(lists_.Numbers().IsAssigned(com)) << com;
  EXPECT_EQ(lists_.Numbers().UsedCount(), 2);
}

TEST_F(MappingLists, UnknownModelGetsAnEntryWithoutPortsOrRows) {
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000005, 0x4200)), MapCheck::kOk);
  ASSERT_EQ(lists_.Working().size(), 1u);
  EXPECT_EQ(lists_.Working()[0]->port_count, 0);
  EXPECT_TRUE(lists_.Rows().empty());
}

TEST_F(MappingLists, MarkingAServerDeletedRemovesItAtThePurgeEvenWithoutRows) {
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000005, kFourPorts)), MapCheck::kOk);
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000006, 0x4200)), MapCheck::kOk);  // no ports, no rows
  ASSERT_EQ(lists_.AssignComPorts(Device(0x0A000007, kOnePort)), MapCheck::kOk);
  lists_.MarkServerDeleted(1);
  lists_.MarkServerDeleted(0);
  lists_.MarkServerDeleted(7);  // no such server: nothing
  lists_.Purge();
  ASSERT_EQ(lists_.Working().size(), 1u);
  EXPECT_EQ(lists_.Working()[0]->info.reach_ip, Device(0x0A000007).reach_ip);
  ASSERT_EQ(lists_.Rows().size(), 1u);
  EXPECT_EQ(lists_.Rows()[0]->server, 0);
  EXPECT_EQ(lists_.Numbers().UsedCount(), 1);  // only the remaining port's number
}

TEST_F(MappingLists, StoredEntriesAreCopiedToTheWorkingList) {
  lists_.AddStoredComEntry(Server(0x0A000005, kFourPorts, {5, 6, 7, 8}));
  lists_.CopyStoredToWorking();
  lists_.WorkingEntry(0)->ports[0].baud_index = 13;
  EXPECT_EQ(lists_.Committed()[0]->ports[0].baud_index, 12);  // a deep copy
  EXPECT_EQ(lists_.Rows().size(), 4u);
  EXPECT_EQ(lists_.AddComMapping(std::make_unique<_SVRCOMINFO>(Server(0x0A000005, kOnePort, {9}))),
            MapCheck::kDuplicate);
}
