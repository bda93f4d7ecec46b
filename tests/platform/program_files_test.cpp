#include "platform/os/program_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_store.h"

namespace {

namespace fs = std::filesystem;

// Runs the body in a fresh current folder and restores the old one.
class ProgramFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::create_directories(store_.root() + "/cwd");
    fs::current_path(store_.root() + "/cwd");
  }
  void TearDown() override { fs::current_path(old_); }
  lvtest::ScopedStore store_;
  fs::path old_;
};

TEST_F(ProgramFiles, ProgramFolderHoldsTheTestItself) {
  std::string folder = lv::os::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(fs::path(folder) / "test_platform_os"));
}

TEST_F(ProgramFiles, CurrentFolderFirstThenBesideTheProgram) {
  // Beside the program: the test executable itself.
  EXPECT_EQ(lv::os::ProgramFile("test_platform_os"), lv::os::ProgramFolder() + "/test_platform_os");
  EXPECT_EQ(lv::os::ProgramFileFolder("test_platform_os"), lv::os::ProgramFolder());
  // A file of that name in the current folder wins.
  std::ofstream("test_platform_os") << "x";
  EXPECT_EQ(lv::os::ProgramFile("test_platform_os"), "./test_platform_os");
  // Found nowhere: the current folder's name, for the message.
  EXPECT_EQ(lv::os::ProgramFile("no-such-file.dll"), "./no-such-file.dll");
  EXPECT_EQ(lv::os::ProgramFileFolder("no-such-file.dll"), ".");
}

// The help file's rule: a file planted in the current folder is not taken.
TEST_F(ProgramFiles, AProgramsOwnFileIsNeverTheCurrentFolders) {
  std::ofstream("lvadmin.chm") << "planted";
  EXPECT_EQ(lv::os::ProgramOwnFile("lvadmin.chm"), lv::os::ProgramFolder() + "/lvadmin.chm");
  std::ofstream("test_platform_os") << "planted";
  EXPECT_EQ(lv::os::ProgramOwnFile("test_platform_os"), lv::os::ProgramFolder() + "/test_platform_os");
}

TEST_F(ProgramFiles, AFolderOfThatNameIsNotTheFile) {
  fs::create_directory("lvparam.dll");
  EXPECT_EQ(lv::os::ProgramFileFolder("lvparam.dll"), ".");
  EXPECT_FALSE(fs::is_regular_file(lv::os::ProgramFile("lvparam.dll")));
}

}  // namespace
