/*
 * Tests for the COM number bitmap: how the OS family caps the number of COM ports, how scanning
 * the system's serial map fills the bitmap, how marks are counted, and where the search for a free
 * number stops. ScopedStore gives each scan its own registry contents, and ScopedOsClass(1)
 * switches to the smaller family for its scope.
 */
#include "lvadmin/commap/com_numbers.h"

#include <gtest/gtest.h>

#include "tests/commap/commap_env.h"
#include "tests/support/temp_store.h"

using lv::commap::ComNumbers;
using lv::commap::kNoFreeCom;
using namespace commap_test;

TEST(ComNumbers, MaxComPortsFollowsTheOsFamily) {
  EXPECT_EQ(lv::commap::MaxComPorts(), 256);
  ScopedOsClass nine_x(1);
  EXPECT_EQ(lv::commap::MaxComPorts(), 128);
}

TEST(ComNumbers, ScanTakesTheNumberAfterThreeCharacters) {
  lvtest::ScopedStore store;
  // Bits are zero-based, so COM1 sets bit 0 and COM256 sets bit 255. COM0, COMX, COM257 and CO set
  // nothing, so together with XYZ7 exactly three bits are in use.
  SeedSerialComm({{"Serial0", "COM1"}, {"Serial1", "COM0"}, {"Modem", "COMX"}, {"Last", "COM256"},
                  {"Big", "COM257"}, {"Short", "CO"}, {"Other", "XYZ7"}});
  ComNumbers numbers;
  numbers.MarkAssigned(40);
  ASSERT_TRUE(numbers.ScanSystemComPorts());
  EXPECT_EQ(numbers.Bits(0), ComNumbers::kInUse);
  EXPECT_EQ(numbers.Bits(255), ComNumbers::kInUse);
  EXPECT_EQ(numbers.Bits(6), ComNumbers::kInUse);  // "XYZ7": only the first three characters are skipped
  EXPECT_FALSE(numbers.IsAssigned(40));             // the scan starts from an empty bitmap
  EXPECT_EQ(numbers.UsedCount(), 3);
}

TEST(ComNumbers, MissingMapLeavesTheBitmapAsItWas) {
  lvtest::ScopedStore store;
  ComNumbers numbers;
  numbers.MarkAssigned(3);
  // With no serial map seeded, the scan reports false and the earlier mark on bit 3 survives.
  EXPECT_FALSE(numbers.ScanSystemComPorts());
  EXPECT_TRUE(numbers.IsAssigned(3));
  EXPECT_EQ(numbers.UsedCount(), 1);
}

TEST(ComNumbers, UsedCountCountsEachNumberOnce) {
  ComNumbers numbers;
  numbers.MarkAssigned(4);
  numbers.MarkAssigned(4);  // marking again does not count twice
  EXPECT_EQ(numbers.UsedCount(), 1);
  numbers.UnmarkAssigned(4);
  EXPECT_EQ(numbers.UsedCount(), 0);
  numbers.UnmarkAssigned(4);  // nor does unmarking drive it below zero
  EXPECT_EQ(numbers.UsedCount(), 0);
}

TEST(ComNumbers, FreeNumberScanStopsAtMaxComPorts) {
  ScopedOsClass nine_x(1);
  ComNumbers numbers;
  for (int com = 0; com < 127; ++com) numbers.MarkAssigned(com);
  // With bits 0 to 126 marked, 127 is the only free bit below the cap of 128. NextFree looks only
  // past its argument, which is why NextFree(127) finds nothing.
  EXPECT_EQ(numbers.FirstFree(), 127);
  EXPECT_EQ(numbers.NextFree(127), kNoFreeCom);  // 128..255 are beyond COM128
  numbers.MarkAssigned(127);
  EXPECT_EQ(numbers.FirstFree(), kNoFreeCom);
}
