/*
 * Checks where the store and run folders default to from the environment, how EnsurePrivateDir
 * creates folders, and how CheckPrivateDir judges a folder as private, missing or refused with a
 * reason. Verdict folds CheckPrivateDir's three states into one string, so each check compares a
 * single value. Each test works inside its own ScopedStore, so the folders and links it plants
 * stay under a temporary root. StoreFileFolderUsable is then checked on a store file's folder, and
 * its refusal message names the folder and the variable the user should set.
 */
#include "platform/os/store_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/temp_store.h"

namespace {

using lv::os::CheckPrivateDir;
using lv::os::FolderState;

// Keeps only the permission and special bits (07777), so the directory type bits do not spoil a
// comparison with 0700; a path that stat cannot reach gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The reason a folder is refused, or "private" / "missing".
std::string Verdict(const std::string& path) {
  std::string why;
  // The reason is read only for kRefused; the other two states map to fixed words.
  switch (CheckPrivateDir(path, &why)) {
    case FolderState::kPrivate: return "private";
    case FolderState::kMissing: return "missing";
    case FolderState::kRefused: return why;
  }
  // Reached only for a value outside the three listed states.
  return "?";
}

// The test setup must have pointed LV_ROOT at a temporary folder named with lv-root-, so no test
// touches the user's real store, and StoreRoot must return it unchanged.
TEST(StorePaths, TestsRunInTheirOwnStore) {
  const char* root = std::getenv("LV_ROOT");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(lv::os::StoreRoot(), root);
  EXPECT_NE(lv::os::StoreRoot().find("lv-root-"), std::string::npos);
}

TEST(StorePaths, DefaultsFollowXdgThenHome) {
  lvtest::ScopedStore store;
  lvtest::ScopedEnv config("XDG_CONFIG_HOME"), runtime("XDG_RUNTIME_DIR"), home("HOME"), tmp("TMPDIR");
  // LV_ROOT and LV_RUNDIR are unset first, since with LV_ROOT set StoreRoot returns it directly,
  // as the test above shows.
  unsetenv("LV_ROOT");
  unsetenv("LV_RUNDIR");
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  setenv("XDG_RUNTIME_DIR", "/x/run", 1);
  // With both XDG variables set, each folder is that variable plus /lorvane: /x/config gives
  // /x/config/lorvane.
  EXPECT_EQ(lv::os::StoreRoot(), "/x/config/lorvane");
  EXPECT_EQ(lv::os::RunDir(), "/x/run/lorvane");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(lv::os::StoreRoot(), "/home/someone/.config/lorvane");
  // Without XDG_RUNTIME_DIR the run folder goes under TMPDIR, or /tmp when TMPDIR is unset, with
  // the user id appended: for uid 1000 that is /tmp/lorvane-1000.
  unsetenv("TMPDIR");
  EXPECT_EQ(lv::os::RunDir(), "/tmp/lorvane-" + std::to_string(getuid()));
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(lv::os::RunDir(), "/var/tmp/lorvane-" + std::to_string(getuid()));
}

TEST(StorePaths, PrivateDirIsCreatedWithParents) {
  lvtest::ScopedStore store;
  // None of a, b and c exist yet, so EnsurePrivateDir must make the parents as well as the leaf.
  std::string nested = store.root() + "/a/b/c";
  ASSERT_TRUE(lv::os::EnsurePrivateDir(nested));
  struct stat info {};
  ASSERT_EQ(stat(nested.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(lv::os::EnsurePrivateDir(nested));  // existing is fine
}

TEST(StorePaths, PrivateDirMakesEveryMissingFolderPrivate) {
  lvtest::ScopedStore store;
  // The root is made 0700 first, so an open folder above cannot turn the private verdict on the
  // new folders into a refusal.
  ASSERT_EQ(chmod(store.root().c_str(), 0700), 0);
  std::string made = store.root() + "/x/y";
  ASSERT_TRUE(lv::os::EnsurePrivateDir(made));
  // The intermediate folder x must be 0700 too, not just the leaf.
  EXPECT_EQ(ModeOf(store.root() + "/x"), 0700u);
  EXPECT_EQ(ModeOf(made), 0700u);
  EXPECT_EQ(Verdict(made), "private");
  EXPECT_EQ(Verdict(store.root() + "/absent"), "missing");
}

// What another local user could have put in the folder's place is refused,
// and nothing in it is changed.
TEST(StorePaths, LinksFilesOpenModesAndOpenFoldersAboveAreRefused) {
  lvtest::ScopedStore store;
  const std::string base = store.root();
  // One case of each kind under the private root: a link to a real folder, a plain file, a folder
  // open to others (0755), a folder under a world-writable one (0777), and for contrast one under
  // a world-writable sticky one (01777).
  ASSERT_EQ(mkdir((base + "/target").c_str(), 0700), 0);
  ASSERT_EQ(symlink((base + "/target").c_str(), (base + "/link").c_str()), 0);
  std::ofstream(base + "/file") << "x";
  ASSERT_EQ(mkdir((base + "/open").c_str(), 0700), 0);
  ASSERT_EQ(chmod((base + "/open").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((base + "/shared").c_str(), 0700), 0);
  ASSERT_EQ(chmod((base + "/shared").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((base + "/shared/inner").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((base + "/sticky").c_str(), 0700), 0);
  ASSERT_EQ(chmod((base + "/sticky").c_str(), 01777), 0);
  ASSERT_EQ(mkdir((base + "/sticky/inner").c_str(), 0700), 0);

  EXPECT_EQ(Verdict(base + "/target"), "private");
  EXPECT_EQ(Verdict(base + "/link"), "it is a symbolic link");
  // The trailing slash would make stat follow the link, yet the verdict stays the same, so a
  // trailing slash does not get a link through.
  EXPECT_EQ(Verdict(base + "/link/"), "it is a symbolic link");
  EXPECT_EQ(Verdict(base + "/file"), "it is not a folder");
  EXPECT_EQ(Verdict(base + "/open"), "its mode is 0755; group and others must have no access (0700)");
  // inner itself is 0700, but its parent is 0777 without the sticky bit, so another user could
  // rename or replace inner; the verdict names that parent.
  EXPECT_EQ(Verdict(base + "/shared/inner"),
            base + "/shared above it may be changed by others (mode 0777, not sticky)");
  // The sticky bit lets only an entry's owner remove or rename it, so a world-writable sticky
  // parent does not refuse inner.
  EXPECT_EQ(Verdict(base + "/sticky/inner"), "private");  // like /tmp
  // A folder reached through a link is judged by the folders it really is in.
  ASSERT_EQ(symlink((base + "/shared").c_str(), (base + "/via").c_str()), 0);
  // via resolves to shared, so the open parent is found through the link and named by its real
  // path, not by via.
  EXPECT_EQ(Verdict(base + "/via/inner"), base + "/shared above it may be changed by others (mode 0777, not sticky)");

  // EnsurePrivateDir neither follows the link nor changes a refused folder.
  std::string why;
  EXPECT_FALSE(lv::os::EnsurePrivateDir(base + "/link", &why));
  EXPECT_EQ(why, "it is a symbolic link");
  EXPECT_FALSE(lv::os::EnsurePrivateDir(base + "/open", &why));
  // The refused folder keeps its 0755; it is not tightened to 0700.
  EXPECT_EQ(ModeOf(base + "/open"), 0755u);
  // A link above the folder is fine when nobody else can change it (like
  // /var/run -> /run): here it is the user's own, in a private folder.
  EXPECT_TRUE(lv::os::EnsurePrivateDir(base + "/link/sub", &why)) << why;
}

TEST(StorePaths, AFolderOfAnotherUserIsRefused) {
  // Giving a folder to another owner needs root; 65534 only has to differ from the runner's own
  // uid.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user (uid 65534)";
  lvtest::ScopedStore store;
  const std::string theirs = store.root() + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  // Comparing find with 0 checks that the reason starts with the owner's uid; more text may
  // follow.
  EXPECT_EQ(Verdict(theirs).find("it belongs to uid 65534"), 0u) << Verdict(theirs);
  ASSERT_EQ(mkdir((theirs + "/inner").c_str(), 0700), 0);
  // A folder of the user under a folder of someone else is refused through that parent, which its
  // owner could replace.
  EXPECT_EQ(Verdict(theirs + "/inner").find(theirs + " above it belongs to uid 65534"), 0u);
}

// A file of the store is used only when its base folder is private and the
// folders below it are real folders of the user; they are made private.
TEST(StorePaths, StoreFilesNeedPrivateFoldersFromTheirBaseDown) {
  lvtest::ScopedStore store;
  const std::string file = store.root() + "/registry/HKEY_LOCAL_MACHINE.reg";
  std::string why;
  EXPECT_TRUE(lv::os::StoreFileFolderUsable(file, false, &why)) << why;  // missing: the file is absent
  // With true the missing registry folder is made, and made 0700.
  EXPECT_TRUE(lv::os::StoreFileFolderUsable(file, true, &why)) << why;
  EXPECT_EQ(ModeOf(store.root() + "/registry"), 0700u);
  // A path outside the store and run folders passes without a check.
  EXPECT_TRUE(lv::os::StoreFileFolderUsable("/somewhere/else/file", false, &why));

  ASSERT_EQ(rmdir((store.root() + "/registry").c_str()), 0);
  // The registry folder becomes a link to /etc; both the reading call (false) and the making call
  // (true) must refuse it, and the message tells the user to set LV_ROOT.
  ASSERT_EQ(symlink("/etc", (store.root() + "/registry").c_str()), 0);
  EXPECT_FALSE(lv::os::StoreFileFolderUsable(file, false, &why));
  EXPECT_EQ(why, "the store folder " + store.root() + "/registry is refused: it is a symbolic link (set LV_ROOT to a "
                 "folder of your own)");
  EXPECT_FALSE(lv::os::StoreFileFolderUsable(file, true, &why));

  // The run folder is opened to its group (0750); a file below it is refused, and this message
  // points to LV_RUNDIR instead of LV_ROOT.
  ASSERT_EQ(chmod(store.rundir().c_str(), 0750), 0);
  EXPECT_FALSE(lv::os::StoreFileFolderUsable(store.rundir() + "/registry/x.reg", false, &why));
  EXPECT_NE(why.find("the run folder " + store.rundir() + " is refused: its mode is 0750"), std::string::npos) << why;
  EXPECT_NE(why.find("LV_RUNDIR"), std::string::npos);
}

}  // namespace
