/*
 * Tests OsClass, which answers 3 on Linux unless LV_OSCLASS is 1, 2 or 3, and keeps its first
 * answer for the run. ResetOsClassForTests clears that kept answer so each case sees its own
 * environment.
 */
#include "platform/os/os_class.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct OsClassCase {
  const char* env;  // nullptr: unset
  int expected;
};

class OsClassTest : public ::testing::TestWithParam<OsClassCase> {
 protected:
  // Unsetting the variable and clearing the cache keep one case's override from carrying into the
  // next test.
  void TearDown() override {
    unsetenv("LV_OSCLASS");
    lv::os::ResetOsClassForTests();
  }
};

TEST_P(OsClassTest, LinuxAnswersThreeUnlessOverridden) {
  if (GetParam().env) setenv("LV_OSCLASS", GetParam().env, 1); else unsetenv("LV_OSCLASS");
  // The reset comes after the environment changes, since OsClass would otherwise return an answer
  // cached earlier.
  lv::os::ResetOsClassForTests();
  EXPECT_EQ(lv::os::DetectOsClass(), GetParam().expected);
  EXPECT_EQ(lv::os::OsClass(), GetParam().expected);
}

// Values outside 1 to 3, including "0", "4", "12" and an empty string, all fall back to 3.
INSTANTIATE_TEST_SUITE_P(Overrides, OsClassTest,
                         ::testing::Values(OsClassCase{nullptr, 3}, OsClassCase{"1", 1},
                                           OsClassCase{"2", 2}, OsClassCase{"3", 3},
                                           OsClassCase{"4", 3}, OsClassCase{"0", 3},
                                           OsClassCase{"12", 3}, OsClassCase{"", 3}),
                         [](const ::testing::TestParamInfo<OsClassCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(OsClassCache, KeepsFirstAnswerForTheRun) {
  setenv("LV_OSCLASS", "1", 1);
  lv::os::ResetOsClassForTests();
  EXPECT_EQ(lv::os::OsClass(), 1);
  // Changing LV_OSCLASS without a reset leaves the cached 1 in place.
  setenv("LV_OSCLASS", "2", 1);
  EXPECT_EQ(lv::os::OsClass(), 1);
  unsetenv("LV_OSCLASS");
  lv::os::ResetOsClassForTests();
}

}  // namespace
