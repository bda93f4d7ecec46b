// The store's files on disk: private folders, links never followed,
// temporary files nobody can guess, and no temporary file left behind by a
// writer killed in the middle of a write.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/store_paths.h"
#include "platform/registry/registry.h"
#include "platform/store/transaction.h"
#include "tests/support/temp_store.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : Entries(folder)) {
    if (name.find(".tmp.") != std::string::npos) found.push_back(name);
  }
  return found;
}

bool SetDword(HKEY root, const char* path, const std::string& name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return false;
  LONG result = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class StoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    victim_folder_ = lvtest::MakeTempDir("lv-victim-");
    victim_ = victim_folder_ + "/precious";
    std::ofstream(victim_) << "precious bytes\n";
  }
  void TearDown() override { lvtest::RemoveTree(victim_folder_); }
  std::string Hive() const { return lv::os::StoreRoot() + "/registry/HKEY_LOCAL_MACHINE.reg"; }

  lvtest::ScopedStore store_;
  std::string victim_folder_, victim_;
};

// The old writer opened <file>.tmp.<pid> with O_TRUNC and renamed it over
// the file: a link planted under that name had the victim truncated and
// then put in the hive's place.
TEST_F(StoreFiles, AGuessedTemporaryNameLeadsNowhere) {
  ASSERT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "first", 1));
  const std::string guessed = Hive() + ".tmp." + std::to_string(getpid());
  ASSERT_EQ(symlink(victim_.c_str(), guessed.c_str()), 0);
  ASSERT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "second", 2));
  EXPECT_EQ(ReadFile(victim_), "precious bytes\n");
  EXPECT_FALSE(IsLink(Hive()));
  EXPECT_NE(ReadFile(Hive()).find("\"second\"=dword:00000002"), std::string::npos);
  // The planted name belongs to a live process (this one): it stays, and
  // no temporary file of the writes is left.
  EXPECT_EQ(Temporaries(lv::os::StoreRoot() + "/registry"),
            std::vector<std::string>{guessed.substr(guessed.rfind('/') + 1)});
}

// A link in a hive's place is neither read through nor written through.
TEST_F(StoreFiles, AHiveThatIsALinkIsNotFollowed) {
  ASSERT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "first", 1));
  ASSERT_EQ(unlink(Hive().c_str()), 0);
  ASSERT_EQ(symlink(victim_.c_str(), Hive().c_str()), 0);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_CANTREAD);
  EXPECT_NE(lv::store::LastError().find("is a symbolic link"), std::string::npos) << lv::store::LastError();
  EXPECT_FALSE(SetDword(HKEY_LOCAL_MACHINE, "Software", "second", 2));
  EXPECT_EQ(ReadFile(victim_), "precious bytes\n");
  EXPECT_TRUE(IsLink(Hive()));
}

// A store folder that is a link (or open to others) is refused: nothing is
// read from it, nothing is made or written in it.
TEST_F(StoreFiles, ARefusedStoreFolderIsNeitherReadNorWritten) {
  lvtest::ScopedStore planted;
  ASSERT_EQ(rmdir(planted.root().c_str()), 0);
  ASSERT_EQ(symlink(victim_folder_.c_str(), planted.root().c_str()), 0);
  EXPECT_FALSE(SetDword(HKEY_LOCAL_MACHINE, "Software", "x", 1));
  EXPECT_NE(lv::store::LastError().find("the store folder " + planted.root() + " is refused: it is a symbolic link"),
            std::string::npos)
      << lv::store::LastError();
  EXPECT_EQ(Entries(victim_folder_), std::vector<std::string>{"precious"});
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);

  // The volatile hive lives in the run folder: refused the same way.
  ASSERT_EQ(unlink(planted.root().c_str()), 0);
  ASSERT_EQ(mkdir(planted.root().c_str(), 0700), 0);
  ASSERT_EQ(chmod(planted.rundir().c_str(), 0777), 0);
  EXPECT_FALSE(SetDword(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP", "y", 1));
  EXPECT_NE(lv::store::LastError().find("the run folder " + planted.rundir() + " is refused: its mode is 0777"),
            std::string::npos)
      << lv::store::LastError();
  EXPECT_TRUE(Entries(planted.rundir()).empty());
  EXPECT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "x", 1));  // the store folder itself is fine now
}

// A writer killed in the middle of a write leaves its temporary file; the
// next writer removes it when it takes the store's lock. A temporary file
// of a writer that still lives is left alone.
TEST_F(StoreFiles, TemporaryFilesOfKilledWritersAreRemovedUnderTheLock) {
  ASSERT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "seed", 0));
  const std::string folder = lv::os::StoreRoot() + "/registry";
  int left_behind = 0;
  for (int round = 0; round < 40 && left_behind < 3; ++round) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (DWORD n = 1;; ++n) {
        lv::store::Transaction transaction;
        // Large enough that writing the file takes a while.
        for (int i = 0; i < 3000; ++i) SetDword(HKEY_LOCAL_MACHINE, "Software\\Bulk", "v" + std::to_string(i), n);
      }
    }
    // Kill it as soon as one of its temporary files is there.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Temporaries(folder).empty() && std::chrono::steady_clock::now() < give_up) {
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    if (Temporaries(folder).empty()) continue;  // it had just finished that write
    ++left_behind;
    ASSERT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "after", static_cast<DWORD>(round)));
    EXPECT_TRUE(Temporaries(folder).empty()) << "round " << round;
  }
  EXPECT_GE(left_behind, 1) << "no writer was caught in the middle of a write";

  // A live writer's file (a process that sleeps) stays; an old-style name of
  // a dead one goes.
  pid_t sleeper = fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    pause();
    _exit(0);
  }
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string live_name = "HKEY_LOCAL_MACHINE.reg.tmp." + std::to_string(sleeper) + ".00112233aabbccdd";
  const std::string dead_name = "HKEY_LOCAL_MACHINE.reg.tmp." + std::to_string(dead);
  const std::string other_name = "notes.tmp." + std::to_string(dead);
  for (const std::string& name : {live_name, dead_name, other_name}) std::ofstream(folder + "/" + name) << "partial";
  ASSERT_TRUE(SetDword(HKEY_LOCAL_MACHINE, "Software", "last", 1));
  std::vector<std::string> left = Temporaries(folder);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{live_name, other_name}));  // another file's name is not the store's
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);
}

}  // namespace
