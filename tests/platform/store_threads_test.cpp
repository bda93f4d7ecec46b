// Threads of one process sharing the store: each write is its own
// transaction, readers never see a torn hive and nothing is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/store/transaction.h"
#include "tests/support/temp_store.h"

namespace {

TEST(StoreThreads, WritersAndReadersOfOneProcessLoseNothing) {
  lvtest::ScopedStore store{lvtest::ScopedStore::InMemory{}};
  constexpr int kWriters = 4;
  constexpr int kWrites = 100;
  // done stops the reader once every writer has joined; read_failures counts opens that succeeded
  // but whose value count could not then be read.
  std::atomic<bool> done{false};
  std::atomic<int> read_failures{0};

  // The reader polls registry and profile without pause so its reads overlap the writes; a failed
  // open is allowed while the key does not exist yet.
  std::thread reader([&] {
    while (!done.load()) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, "Threads", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD values = 0;
        if (RegQueryInfoKeyA(key, nullptr, nullptr, &values, nullptr, nullptr) != ERROR_SUCCESS) ++read_failures;
        RegCloseKey(key);
      }
      char buffer[32];
      GetProfileStringA("Threads", "w0_0", "", buffer, sizeof buffer);
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w] {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Threads", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      for (int i = 0; i < kWrites; ++i) {
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        DWORD value = static_cast<DWORD>(i);
        EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
        // i = 0, 10, ..., 90: ten times per writer, a profile entry and a second value named with
        // a t suffix are written together.
        if (i % 10 == 0) {
          lv::store::Transaction both;  // registry and win.ini in one transaction
          EXPECT_TRUE(WriteProfileStringA("Threads", name.c_str(), "x"));
          EXPECT_EQ(RegSetValueExA(key, (name + "t").c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                    ERROR_SUCCESS);
        }
      }
      RegCloseKey(key);
    });
  }
  for (auto& writer : writers) writer.join();
  done = true;
  reader.join();

  EXPECT_EQ(read_failures.load(), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Threads", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, &values, nullptr, nullptr);
  // 4 writers × (100 values + 10 with the t suffix) = 440 values.
  EXPECT_EQ(values, static_cast<DWORD>(kWriters * (kWrites + kWrites / 10)));
  RegCloseKey(key);
  char list[4096];
  // With a null key name GetProfileStringA returns the section's key names, each ended by a NUL,
  // with the final extra NUL left out of the count, so counting NULs in used counts keys: 4 × 10 =
  // 40.
  DWORD used = GetProfileStringA("Threads", nullptr, "", list, sizeof list);
  int keys = 0;
  for (DWORD i = 0; i < used; ++i) keys += list[i] == '\0';
  EXPECT_EQ(keys, kWriters * kWrites / 10);
}

}  // namespace
