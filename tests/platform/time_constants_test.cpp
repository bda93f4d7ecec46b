/*
 * Checks lv::timing::Scaled, which scales a real wait by the factor in LV_TIME_SCALE, through a
 * table of cases run by one parameterized test. Each case sets or unsets the variable before the
 * call, and TearDown sets 0.02 back after every case. With 0.02, 5000 ms becomes 100; factors
 * above 1 and unreadable ones leave the wait as it is.
 */
#include "platform/time/time_constants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using lv::timing::Ms;

struct ScaleCase {
  const char* env;
  long long real_ms;
  long long expected_ms;
};

class TimeScaleTest : public ::testing::TestWithParam<ScaleCase> {
 protected:
  void TearDown() override { setenv("LV_TIME_SCALE", "0.02", 1); }
};

TEST_P(TimeScaleTest, ScalesRealWaits) {
  if (GetParam().env) setenv("LV_TIME_SCALE", GetParam().env, 1); else unsetenv("LV_TIME_SCALE");
  EXPECT_EQ(lv::timing::Scaled(Ms(GetParam().real_ms)).count(), GetParam().expected_ms);
}

// Cases are named case0 to case6 by index, since env text such as -1 or 0.02 is not a valid test
// name.
INSTANTIATE_TEST_SUITE_P(Profiles, TimeScaleTest,
                         ::testing::Values(ScaleCase{nullptr, 5000, 5000},
                                           ScaleCase{"0.02", 5000, 100},
                                           ScaleCase{"0.02", 10, 1},   // never below 1 ms
                                           ScaleCase{"0.02", 0, 0},    // no wait stays no wait
                                           ScaleCase{"2", 5000, 5000}, // never longer than real
                                           ScaleCase{"-1", 5000, 5000},
                                           ScaleCase{"abc", 5000, 5000}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

}  // namespace
