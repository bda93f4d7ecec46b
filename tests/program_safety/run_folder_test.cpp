// The run folder and the store folder as another local user could prepare
// them before a (root) lvdrvd or lvadmin starts: a link to a folder of
// theirs choosing, a folder of their own, a folder open to everybody. The
// programs refuse, say why, and leave the target untouched. Planting a
// folder of another user needs root; those cases skip without it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_safety/run_program.h"
#include "tests/support/temp_store.h"

namespace {

using programtest::ProgramRun;
using programtest::RunOptions;
using programtest::RunProgram;

constexpr uid_t kOtherUser = 65534;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Every entry under a folder with its bytes (links as their targets).
std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat info {};
    lstat(path.c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      char target[512] = {};
      ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
      entries.push_back(name + " -> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0));
    } else if (S_ISDIR(info.st_mode)) {
      for (const std::string& inner : Snapshot(path)) entries.push_back(name + "/" + inner);
      entries.push_back(name + "/");
    } else {
      entries.push_back(name + " = " + ReadFile(path));
    }
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = lvtest::MakeTempDir("lv-planted-");
    victim_ = base_ + "/victim";
    ASSERT_EQ(mkdir(victim_.c_str(), 0755), 0);
    std::ofstream(victim_ + "/lvdrv-events.log") << "precious log\n";
    std::ofstream(victim_ + "/passwd") << "precious file\n";
    ASSERT_EQ(mkdir((base_ + "/root").c_str(), 0700), 0);
    victim_before_ = Snapshot(victim_);
  }
  void TearDown() override { lvtest::RemoveTree(base_); }

  RunOptions Folders(const std::string& root, const std::string& rundir) {
    RunOptions options;
    options.env = {{"LV_ROOT", root}, {"LV_RUNDIR", rundir}};
    options.limit = std::chrono::milliseconds(20000);
    return options;
  }

  // lvdrvd refuses to start and says why; the victim is as it was.
  void ExpectLvdrvdRefuses(const RunOptions& options, const std::string& says) {
    ProgramRun run = RunProgram({LVDRVD_PATH}, options);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.exited) << "lvdrvd did not end by itself";
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(victim_), victim_before_);
  }

  std::string base_, victim_;
  std::vector<std::string> victim_before_;
};

TEST_F(RunFolderTest, ARunFolderThatIsALinkIsRefused) {
  const std::string rundir = base_ + "/run";
  ASSERT_EQ(symlink(victim_.c_str(), rundir.c_str()), 0);
  ExpectLvdrvdRefuses(Folders(base_ + "/root", rundir),
                      "lvdrvd: the run folder " + rundir + " is refused: it is a symbolic link");
}

// The default run folder without XDG_RUNTIME_DIR: $TMPDIR/lorvane-<uid>,
// which anybody may make first in a shared temporary folder.
TEST_F(RunFolderTest, ThePlantedDefaultRunFolderIsRefused) {
  const std::string tmp = base_ + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 01777), 0);
  ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
  const std::string planted = tmp + "/lorvane-" + std::to_string(getuid());
  ASSERT_EQ(symlink(victim_.c_str(), planted.c_str()), 0);
  RunOptions options;
  options.env = {{"LV_ROOT", base_ + "/root"}, {"LV_RUNDIR", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt},
                 {"TMPDIR", tmp}};
  ExpectLvdrvdRefuses(options, "the run folder " + planted + " is refused: it is a symbolic link");
}

TEST_F(RunFolderTest, ARunFolderOpenToOthersIsRefusedAndKeepsItsMode) {
  const std::string rundir = base_ + "/run";
  ASSERT_EQ(mkdir(rundir.c_str(), 0700), 0);
  ASSERT_EQ(chmod(rundir.c_str(), 0777), 0);
  ExpectLvdrvdRefuses(Folders(base_ + "/root", rundir), "is refused: its mode is 0777");
  EXPECT_TRUE(Snapshot(rundir).empty());
  struct stat info {};
  ASSERT_EQ(stat(rundir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0777u);
}

TEST_F(RunFolderTest, ARunFolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a folder of uid 65534";
  // As another user would: their folder, open to all, with the event log
  // linked to a file of the victim's and no socket yet.
  const std::string rundir = base_ + "/run";
  ASSERT_EQ(mkdir(rundir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(rundir.c_str(), 0777), 0);
  ASSERT_EQ(symlink((victim_ + "/passwd").c_str(), (rundir + "/lvdrv-events.log").c_str()), 0);
  ASSERT_EQ(lchown((rundir + "/lvdrv-events.log").c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chown(rundir.c_str(), kOtherUser, kOtherUser), 0);
  const std::vector<std::string> planted = Snapshot(rundir);
  ExpectLvdrvdRefuses(Folders(base_ + "/root", rundir),
                      "the run folder " + rundir + " is refused: it belongs to uid 65534");
  EXPECT_EQ(Snapshot(rundir), planted);
  EXPECT_FALSE(Exists(rundir + "/lvdrvd.sock"));
}

TEST_F(RunFolderTest, AStoreFolderOfAnotherUserIsRefusedByLvdrvdAndLvadmin) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a folder of uid 65534";
  // Their store maps a port to a device of their choosing.
  const std::string root = base_ + "/theirs";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root + "/registry").c_str(), 0700), 0);
  std::ofstream(root + "/registry/HKEY_LOCAL_MACHINE.reg")
      << "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\lvdrv\\Parameters]\r\n"
         "\"Servers\"=dword:00000001\r\n\r\n";
  for (const char* path : {"/registry/HKEY_LOCAL_MACHINE.reg", "/registry", ""}) {
    ASSERT_EQ(chown((root + path).c_str(), kOtherUser, kOtherUser), 0);
  }
  const std::vector<std::string> planted = Snapshot(root);
  const std::string rundir = base_ + "/run";
  ExpectLvdrvdRefuses(Folders(root, rundir), "the store folder " + root + " is refused: it belongs to uid 65534");
#ifdef LVADMIN_PATH
  ProgramRun removal = RunProgram({LVADMIN_PATH, "/remove"}, Folders(root, rundir));
  EXPECT_TRUE(removal.exited);
  EXPECT_EQ(removal.exit_code, 1);
  EXPECT_NE(removal.err.find("the store folder " + root + " is refused: it belongs to uid 65534"), std::string::npos)
      << removal.err;
#endif
  EXPECT_EQ(Snapshot(root), planted);
}

TEST_F(RunFolderTest, AStoreFolderThatIsALinkIsRefusedByLvadmin) {
#ifndef LVADMIN_PATH
  GTEST_SKIP() << "lvadmin is not built (LV_WITH_UI=OFF)";
#else
  const std::string root = base_ + "/store";
  ASSERT_EQ(symlink(victim_.c_str(), root.c_str()), 0);
  ProgramRun removal = RunProgram({LVADMIN_PATH, "/remove"}, Folders(root, base_ + "/run"));
  EXPECT_TRUE(removal.exited);
  EXPECT_EQ(removal.exit_code, 1);
  EXPECT_NE(removal.err.find("the store folder " + root + " is refused: it is a symbolic link"), std::string::npos)
      << removal.err;
  EXPECT_EQ(Snapshot(victim_), victim_before_);
#endif
}

// The same programs with folders of their own: made private when missing,
// and lvdrvd serves until SIGTERM.
TEST_F(RunFolderTest, MissingFoldersAreMadePrivateAndServed) {
  const std::string rundir = base_ + "/new/run";
  const std::string socket = rundir + "/lvdrvd.sock";
  RunOptions options = Folders(base_ + "/root", rundir);
  options.stop_when = [&] { return Exists(socket); };
  ProgramRun run = RunProgram({LVDRVD_PATH}, options);
  EXPECT_TRUE(run.stopped) << run.err;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const std::string& folder : {base_ + "/new", rundir}) {
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
  }
  EXPECT_EQ(Snapshot(victim_), victim_before_);
}

}  // namespace
