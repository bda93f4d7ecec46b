// Transactions across processes: nothing lost, nothing torn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/store_paths.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/store/transaction.h"
#include "tests/support/temp_store.h"

namespace {

// Errors of RegCreateKeyExA are not checked; key is then returned as nullptr.
HKEY CreateKey(const char* path) {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

bool SetDword(HKEY key, const std::string& name, DWORD value) {
  return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
}

bool GetDword(HKEY key, const std::string& name, DWORD& value) {
  DWORD size = 4;
  return RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
         ERROR_SUCCESS;
}

// Gives 0 for a missing file; a rewrite that puts a new file in place gets a new inode number,
// which tells the tests whether a file was rewritten.
ino_t Inode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(StoreTransaction, TwoProcessesOfAThousandTransactionsEachLoseNothing) {
  lvtest::ScopedStore store{lvtest::ScopedStore::InMemory{}};
  // The key is made before forking, so its creation is stored before either child starts writing.
  RegCloseKey(CreateKey("Shared"));
  constexpr int kWrites = 1000;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      HKEY key = CreateKey("Shared");
      bool ok = true;
      for (int i = 0; i < kWrites; ++i) {
        // The call comes before && ok, so every write still runs after one fails, while ok
        // remembers the failure.
        ok = SetDword(key, "p" + std::to_string(child) + "_" + std::to_string(i), static_cast<DWORD>(i)) && ok;
      }
      // _exit skips the gtest and static destructors the forked child got from the parent.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = CreateKey("Shared");
  DWORD values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, &values, nullptr, nullptr);
  // 2 children × 1000 = 2000 values: a write lost to a concurrent rewrite would lower this.
  EXPECT_EQ(values, 2u * kWrites);
  for (int child = 0; child < 2; ++child) {
    for (int i = 0; i < kWrites; ++i) {
      // Starts at a value no write uses, so a read that leaves it untouched fails the check.
      DWORD value = 0xffffffff;
      ASSERT_TRUE(GetDword(key, "p" + std::to_string(child) + "_" + std::to_string(i), value));
      ASSERT_EQ(value, static_cast<DWORD>(i));
    }
  }
  RegCloseKey(key);
}

TEST(StoreTransaction, AWriterKilledMidTransactionLeavesAWholeHive) {
  lvtest::ScopedStore store;
  const std::string hive = lv::os::StoreRoot() + "/registry/HKEY_LOCAL_MACHINE.reg";
  for (int round = 0; round < 8; ++round) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      HKEY key = CreateKey("Pair");
      for (DWORD n = 1;; ++n) {
        lv::store::Transaction transaction;
        // Enough values that each commit takes a while to write.
        for (int i = 0; i < 200; ++i) SetDword(key, "filler" + std::to_string(i), n);
        SetDword(key, "a", n);
        SetDword(key, "b", n);
      }
    }
    // The wait grows from 20 ms in round 0 to 69 ms in round 7, so the kill lands at different
    // points in the writer's loop.
    usleep(static_cast<useconds_t>(20000 + round * 7000));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);

    HKEY key = nullptr;
    LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Pair", 0, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND) continue;  // killed before its first commit
    ASSERT_EQ(opened, ERROR_SUCCESS) << "round " << round;
    DWORD a = 0, b = 0, filler = 0;
    bool has_a = GetDword(key, "a", a);
    // The key is made by a transaction of its own before the loop; a writer
    // killed before its first loop transaction leaves the key without values.
    EXPECT_EQ(GetDword(key, "b", b), has_a);
    EXPECT_EQ(GetDword(key, "filler199", filler), has_a);
    // a, b and filler199 are written in one transaction with the same n, so a whole hive holds all
    // three equal or none of them.
    EXPECT_EQ(a, b);
    EXPECT_EQ(filler, a);
    RegCloseKey(key);
  }
  // A hive that failed to parse would be set aside under the .bad name, so none may appear.
  EXPECT_FALSE(std::filesystem::exists(hive + ".bad"));
}

TEST(StoreTransaction, OneTransactionIsOneRewriteOfEachFile) {
  lvtest::ScopedStore store;
  HKEY key = CreateKey("Batch");
  SetDword(key, "seed", 0);
  WriteProfileStringA("Ports", "COM1:", "9600,n,8,1 ");
  const std::string hive = lv::os::StoreRoot() + "/registry/HKEY_LOCAL_MACHINE.reg";
  const std::string win_ini = lv::profile::WinIniPath();
  ino_t hive_before = Inode(hive), ini_before = Inode(win_ini);
  {
    lv::store::Transaction transaction;
    for (int i = 0; i < 100; ++i) {
      SetDword(key, "v" + std::to_string(i), static_cast<DWORD>(i));
      WriteProfileStringA("Ports", ("COM" + std::to_string(i + 2) + ":").c_str(), "19200,e,7,2,x");
    }
    // Inside the transaction the thread sees its own changes; the files do not change yet.
    DWORD value = 0;
    EXPECT_TRUE(GetDword(key, "v99", value));
    EXPECT_EQ(value, 99u);
    // Before the commit neither file has a new inode: all 100 changes to each are held back until
    // Commit.
    EXPECT_EQ(Inode(hive), hive_before);
    EXPECT_EQ(Inode(win_ini), ini_before);
    EXPECT_TRUE(transaction.Commit());
  }
  ino_t hive_after = Inode(hive), ini_after = Inode(win_ini);
  // Both files now have new inodes: the commit rewrote each of them.
  EXPECT_NE(hive_after, hive_before);
  EXPECT_NE(ini_after, ini_before);

  // A transaction that changes nothing rewrites nothing.
  {
    lv::store::Transaction transaction;
    // v5 already holds 5 and COM2: already holds this string from the loop above, so nothing
    // differs and neither inode may change.
    SetDword(key, "v5", 5);
    WriteProfileStringA("Ports", "COM2:", "19200,e,7,2,x");
  }
  EXPECT_EQ(Inode(hive), hive_after);
  EXPECT_EQ(Inode(win_ini), ini_after);
  RegCloseKey(key);
}

TEST(StoreTransaction, ChangesOfAnotherProcessAreSeenAtOnce) {
  lvtest::ScopedStore store;
  HKEY key = CreateKey("Seen");
  SetDword(key, "x", 1);
  DWORD value = 0;
  ASSERT_TRUE(GetDword(key, "x", value));
  pid_t child = fork();
  if (child == 0) {
    HKEY own = CreateKey("Seen");
    _exit(SetDword(own, "x", 2) ? 0 : 1);
  }
  waitpid(child, nullptr, 0);
  // The child wrote through its own handle; the parent's handle, opened before the fork, must now
  // read 2, not keep the 1 it read earlier.
  ASSERT_TRUE(GetDword(key, "x", value));
  EXPECT_EQ(value, 2u);
  RegCloseKey(key);
}

}  // namespace
