// The main of every test program.
//
// Before any test runs it gives the process a private store (LV_ROOT and
// LV_RUNDIR in new temporary folders, removed at exit), a loopback local
// address list unless the run names one, and the scaled time profile, so
// that no test touches a user's store, sends outside loopback or sleeps for
// real seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/temp_store.h"

int main(int argc, char** argv) {
  setenv("LV_LOCAL_ADDRS", "127.0.0.1", 0);
  setenv("LV_TIME_SCALE", "0.02", 0);
  auto store = std::make_unique<lvtest::ScopedStore>();
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  store.reset();
  return result;
}
