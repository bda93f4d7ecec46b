// The main of every test program.
//
// Before any test runs it gives the process a private temporary folder
// (TMPDIR and TEST_TMPDIR, with XDG_CONFIG_HOME inside it, removed at exit),
// a private store (LV_ROOT and LV_RUNDIR), a loopback local address list
// unless the run names one, and the scaled time profile, so that no test
// touches a user's store or settings, meets another test's files of the same
// name, sends outside loopback or sleeps for real seconds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>

#include "tests/support/temp_store.h"

namespace {

// The process's own temporary folder: tests of one program run as separate
// processes side by side, and files they name alike must not meet. Settings
// that Qt keeps for the user (the file dialog's history) go there too, so a
// run neither reads nor changes the settings of an earlier one.
std::string EnterPrivateTempFolder() {
  const std::string folder = lvtest::MakeTempDir("lv-test-");
  const std::string config = folder + "/config";
  std::filesystem::create_directory(config);
  setenv("TMPDIR", folder.c_str(), 1);
  setenv("TEST_TMPDIR", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("LV_LOCAL_ADDRS", "127.0.0.1", 0);
  setenv("LV_TIME_SCALE", "0.02", 0);
  const std::string temp_folder = EnterPrivateTempFolder();
  auto store = std::make_unique<lvtest::ScopedStore>();
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  store.reset();
  lvtest::RemoveTree(temp_folder);
  return result;
}
