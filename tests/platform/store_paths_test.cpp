#include "platform/os/store_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/temp_store.h"

namespace {

TEST(StorePaths, TestsRunInTheirOwnStore) {
  const char* root = std::getenv("LV_ROOT");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(lv::os::StoreRoot(), root);
  EXPECT_NE(lv::os::StoreRoot().find("lv-root-"), std::string::npos);
}

TEST(StorePaths, DefaultsFollowXdgThenHome) {
  lvtest::ScopedStore store;
  unsetenv("LV_ROOT");
  unsetenv("LV_RUNDIR");
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  setenv("XDG_RUNTIME_DIR", "/x/run", 1);
  EXPECT_EQ(lv::os::StoreRoot(), "/x/config/lorvane");
  EXPECT_EQ(lv::os::RunDir(), "/x/run/lorvane");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(lv::os::StoreRoot(), "/home/someone/.config/lorvane");
  EXPECT_EQ(lv::os::RunDir().rfind("/lorvane-", std::string::npos) != std::string::npos, true);
}

TEST(StorePaths, PrivateDirIsCreatedWithParents) {
  lvtest::ScopedStore store;
  std::string nested = store.root() + "/a/b/c";
  ASSERT_TRUE(lv::os::EnsurePrivateDir(nested));
  struct stat info {};
  ASSERT_EQ(stat(nested.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(lv::os::EnsurePrivateDir(nested));  // existing is fine
}

}  // namespace
