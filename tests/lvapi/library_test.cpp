// Library frame without a device: results, settings, handles, start-up.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/local_addresses.h"
#include "lvapi/status.h"
#include "tests/lvapi/lvapi_fixture.h"

namespace lvtest {
namespace {

// 1 stays 1. Zero, -1, -16, -19 and an unlisted positive 7 all become -1. For example, -14 becomes
// -5 and -17 becomes -9.
TEST(StatusMapping, EveryInternalStatus) {
  const std::vector<std::pair<int, int>> table = {
      {1, 1},   {0, -1},   {-1, -1},  {-11, -2}, {-12, -3}, {-13, -4}, {-14, -5},
      {-15, -7}, {-17, -9}, {-18, -10}, {-19, -1}, {-16, -1}, {7, -1}};
  for (auto [status, result] : table) EXPECT_EQ(lvapi::MapStatus(status), result) << status;
}

// Comma-separated dotted quads come back in inet_addr's byte order. An empty string, a three-part
// address, an empty element at either end or in the middle, or letters all give no value.
TEST(LocalAddressList, Parsing) {
  auto two = lvapi::ParseAddressList("127.0.0.1,10.9.0.1");
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (std::vector<std::uint32_t>{inet_addr("127.0.0.1"), inet_addr("10.9.0.1")}));
  for (const char* bad : {"", "1.2.3", "127.0.0.1,", ",127.0.0.1", "a.b.c.d", "1.2.3.4,,5.6.7.8"}) {
    EXPECT_FALSE(lvapi::ParseAddressList(bad)) << bad;
  }
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += (i ? ",127.0.0." : "127.0.0.") + std::to_string(i + 1);
  EXPECT_FALSE(lvapi::ParseAddressList(seventeen));
}

class LibraryTest : public LvapiTest {};

// Handles are slot indices 0 to 511, handed out lowest-free-first. The 513th attach gives -10 and
// overwrites the caller's 7 with -2. After handle 100 is freed, it is the next one handed out.
TEST_F(LibraryTest, AttachFillsLowestSlotAndRefusesTheFiveHundredThirteenth) {
  _DS_INFO info{};
  for (int i = 0; i < 512; ++i) {
    int handle = -1;
    ASSERT_EQ(dsc_Attach(&info, &handle), 1);
    ASSERT_EQ(handle, i);
  }
  int handle = 7;
  EXPECT_EQ(dsc_Attach(&info, &handle), -10);
  EXPECT_EQ(handle, -2);
  ASSERT_EQ(dsc_Detach(100), 1);
  EXPECT_EQ(dsc_Attach(&info, &handle), 1);
  EXPECT_EQ(handle, 100);
}

// Does nothing. Only its address is stored and compared by the settings checks.
int Progress(int32_t, int32_t, int32_t, int32_t) { return 1; }

// -1, 512 (one past the last slot) and a detached slot all count as bad handles. Each gives -5
// from every export here, as do null record or handle pointers.
TEST_F(LibraryTest, BadHandlesGiveBadArgumentEverywhere) {
  _DS_INFO info{};
  int detached = -1;
  ASSERT_EQ(dsc_Attach(&info, &detached), 1);
  ASSERT_EQ(dsc_Detach(detached), 1);
  for (int h : {-1, 512, detached}) {
    EXPECT_EQ(dsc_LibSetTimeout(h, 10, 1), -5) << h;
    EXPECT_EQ(dsc_LibSetProc(h, Progress, 1), -5) << h;
    EXPECT_EQ(dsc_LibSetUpgTimeout(h, 10), -5) << h;
    EXPECT_EQ(dsc_Detach(h), -5) << h;
    EXPECT_EQ(dsc_GetDSINFO(h, &info), -5) << h;
    EXPECT_EQ(dsc_UpdateDSINFO(h, &info), -5) << h;
  }
  int handle = -1;
  EXPECT_EQ(dsc_Attach(nullptr, &handle), -5);
  EXPECT_EQ(dsc_Attach(&info, nullptr), -5);
  ASSERT_EQ(dsc_Attach(&info, &handle), 1);
  EXPECT_EQ(dsc_GetDSINFO(handle, nullptr), -5);
  EXPECT_EQ(dsc_UpdateDSINFO(handle, nullptr), -5);
}

// A negative value keeps the current setting. Timeout -1 leaves the 300 given at attach while
// retries becomes 3, and dsc_SetSearchOpt(-1, -1) leaves 70 and 2.
TEST_F(LibraryTest, SettingsChangeOnlyWhatIsGiven) {
  _DS_INFO info{};
  int handle = Attach(info, 300, 4);
  EXPECT_EQ(dsc_LibSetTimeout(handle, -1, 3), 1);
  auto slot = lvapi::HandleTable::Instance().View(handle);
  EXPECT_EQ(slot->settings.timeout_ms, 300);
  EXPECT_EQ(slot->settings.retries, 3);
  EXPECT_EQ(dsc_LibSetUpgTimeout(handle, 1234), 1);
  EXPECT_EQ(lvapi::HandleTable::Instance().View(handle)->settings.upgrade_timeout_ms, 1234);
  dsc_SetSearchOpt(70, 2);
  EXPECT_EQ(dsc_SetSearchOpt(-1, -1), 1);
  auto options = lvapi::Library::Instance().SearchOptions();
  EXPECT_EQ(options.timeout_ms, 70);
  EXPECT_EQ(options.retries, 2);
}

// Detach leaves nothing behind for the next attach to the same slot. The callback and its user
// value are cleared, timeouts return to the defaults, retries to 5, and there is no session
// socket.
TEST_F(LibraryTest, ReusedSlotStartsWithDefaults) {
  _DS_INFO info{};
  int handle = Attach(info, 300, 1);
  ASSERT_EQ(dsc_LibSetProc(handle, Progress, 42), 1);
  ASSERT_EQ(dsc_Detach(handle), 1);
  int again = -1;
  ASSERT_EQ(dsc_Attach(&info, &again), 1);
  ASSERT_EQ(again, handle);
  auto slot = lvapi::HandleTable::Instance().View(again);
  const lvapi::ExchangeSettings defaults = lvapi::DefaultSlotSettings();
  EXPECT_EQ(slot->settings.progress, nullptr);
  EXPECT_EQ(slot->settings.user, 0);
  EXPECT_EQ(slot->settings.timeout_ms, defaults.timeout_ms);
  EXPECT_EQ(slot->settings.retries, 5);
  EXPECT_EQ(slot->session_socket, -1);
}

// The record is replaced only while the slot holds no session socket. With one stored, the update
// gives -1 and dev_ip stays 2.
TEST_F(LibraryTest, UpdateRefusedWhileASessionIsOpen) {
  _DS_INFO info{};
  info.dev_ip = 1;
  int handle = Attach(info);
  _DS_INFO other{};
  other.dev_ip = 2;
  ASSERT_EQ(dsc_UpdateDSINFO(handle, &other), 1);
  EXPECT_EQ(lvapi::HandleTable::Instance().View(handle)->record.dev_ip, 2u);
  // A real descriptor, so that its closing by dsc_Detach can be seen through fcntl failing on it.
  int session = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  lvapi::HandleTable::Instance().Modify(handle, [&](lvapi::Slot& s) { s.session_socket = session; });
  EXPECT_EQ(dsc_UpdateDSINFO(handle, &info), -1);
  EXPECT_EQ(lvapi::HandleTable::Instance().View(handle)->record.dev_ip, 2u);
  EXPECT_EQ(dsc_Detach(handle), 1);  // closes the session socket
  EXPECT_EQ(fcntl(session, F_GETFD), -1);
}

// The variable is set before the fixture's set-up so the library's start-up fails on an unparsable
// address. TearDown puts back the loopback value the other tests need.
class FailedStartTest : public LvapiTest {
 protected:
  void SetUp() override {
    setenv("LV_LOCAL_ADDRS", "not-an-address", 1);
    LvapiTest::SetUp();
  }
  void TearDown() override {
    LvapiTest::TearDown();
    setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
  }
};

// Attach itself needs no start-up and succeeds. The exports that do need it give -3 without
// touching their outputs: count stays -1 and the search log's nulls_after stays empty.
TEST_F(FailedStartTest, ExportsThatNeedTheStartUpGiveSocketError) {
  _DS_INFO info{};
  info.reach_ip = inet_addr("127.0.1.1");
  int handle = Attach(info);
  EXPECT_EQ(dsc_EnumSearch(0, SearchLog::Callback), -3);
  EXPECT_EQ(dsc_GetDSINFO(handle, &info), -3);
  char name[40];
  EXPECT_EQ(dsc_GetName(handle, name), -3);
  int32_t count = -1;
  std::uint8_t entries[16 * 4];
  EXPECT_EQ(dsc_GetNetstat_ex(handle, 4, &count, entries), -3);
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(SearchLog::Get().nulls_after.empty());
}

// A caller's thread may still be inside an export while the process ends
// (a device worker its program gave up waiting for). Registered before the
// library's objects exist, this handler runs after every destructor they
// would have registered: the tables must still serve it (a destroyed list
// of local addresses is a use after free in the sanitizer builds).
void UseTheLibraryAtExit() {
  // Each check runs only if the one before it passed, because && stops at the first false.
  const std::vector<std::uint32_t> addresses = lvapi::Library::Instance().LocalAddresses();
  _DS_INFO info{};
  int handle = -1;
  const bool ok = addresses == std::vector<std::uint32_t>{inet_addr("127.0.0.1")} &&
                  lvapi::Library::Instance().EnsureStarted() && dsc_Attach(&info, &handle) == 1 &&
                  lvapi::HandleTable::Instance().View(handle).has_value() && dsc_Detach(handle) == 1;
  // _Exit skips any remaining exit handlers and destructors, so the exit status is exactly this
  // handler's verdict: 0 if all checks passed, 3 if one failed.
  std::_Exit(ok ? 0 : 3);
}

TEST(LibraryLifetime, TheTablesStillServeTheLastExitHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing made yet
  // The child's std::exit(0) runs the registered handler. An exit code of 0 therefore means the
  // handler found the tables working, while 3 or a sanitizer abort fails the expectation.
  EXPECT_EXIT(
      {
        setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
        std::atexit(UseTheLibraryAtExit);
        lvapi::Library::Instance().EnsureStarted();
        _DS_INFO info{};
        int handle = -1;
        dsc_Attach(&info, &handle);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lvtest
