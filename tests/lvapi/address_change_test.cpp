// An address change on devsim: the device keeps answering at its address
// until it restarts, then answers searches, queries and sessions at its new
// address only; addresses outside 127.0.0.0/8 or held by another device are
// refused when they are set.
#include <chrono>
#include <thread>

#include "session_fixture.h"

namespace lvtest {
namespace {

constexpr int kRestartMs = 150;

class AddressChangeTest : public SessionTest {
 protected:
  // The devices a unicast search of target finds (a search that finds
  // nothing ends with -2).
  std::vector<_DS_INFO> SearchAt(const char* target) {
    SearchLog::Get() = SearchLog{};
    const std::int32_t result = dsc_EnumSearch(Ip(target), &SearchLog::Callback);
    EXPECT_EQ(result, SearchLog::Get().devices.empty() ? -2 : 1) << target;
    return SearchLog::Get().devices;
  }
  void WaitForRestart() { std::this_thread::sleep_for(std::chrono::milliseconds(kRestartMs * 2)); }
};

TEST_F(AddressChangeTest, TheDeviceAnswersAtItsNewAddressAfterItsRestart) {
  StartSessions(2, kRestartMs);
  const _DS_INFO before = RecordOf(0);
  int h = LoggedIn(100, 1);
  ASSERT_EQ(dsc_SetIP(h, 255, Ip("127.0.1.50")), 1);
  // Set, not taken: the device is still where it was.
  EXPECT_EQ(engine_->AddressOf(0), Ip("127.0.1.1"));
  char name[40];
  EXPECT_EQ(dsc_GetName(h, name), 1);
  ASSERT_EQ(dsc_SaveAndRestart(h), 1);
  EXPECT_EQ(engine_->AddressOf(0), Ip("127.0.1.50"));
  EXPECT_EQ(engine_->Devices()[0].addr, Ip("127.0.1.1"));  // the address it started with
  WaitForRestart();

  const std::vector<_DS_INFO> found = SearchAt("127.0.1.50");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(std::memcmp(found[0].mac, before.mac, 6), 0);
  EXPECT_EQ(found[0].dev_ip, Ip("127.0.1.50"));
  EXPECT_TRUE(SearchAt("127.0.1.1").empty());

  _DS_INFO moved = before;
  moved.dev_ip = moved.reach_ip = Ip("127.0.1.50");
  int at_new = Attach(moved, 100, 1);
  EXPECT_EQ(dsc_GetName(at_new, name), 1);
  EXPECT_EQ(dsc_Login(at_new, kPassword), 1);  // the session listener moved too
  EXPECT_NE(dsc_Login(Attach(before, 100, 1), kPassword), 1);
  // The other device stayed where it was.
  EXPECT_EQ(engine_->AddressOf(1), Ip("127.0.1.2"));
  EXPECT_EQ(SearchAt("127.0.1.2").size(), 1u);
}

TEST_F(AddressChangeTest, AddressesOutsideLoopbackOrOfAnotherDeviceAreRefused) {
  StartSessions(2, kRestartMs);
  int h = LoggedIn(100, 1);
  EXPECT_EQ(dsc_SetIP(h, 255, Ip("10.0.0.1")), -5);
  EXPECT_EQ(dsc_SetIP(h, 255, Ip("127.0.1.2")), -5);  // device 1's
  std::uint32_t addr = 0;
  ASSERT_EQ(dsc_GetIP(h, 255, &addr), 1);
  EXPECT_EQ(addr, Ip("127.0.1.1"));  // the setting did not change
  EXPECT_EQ(dsc_SetIP(h, 255, Ip("127.0.1.1")), 1);  // its own: nothing to take
  ASSERT_EQ(dsc_SaveAndRestart(h), 1);
  EXPECT_EQ(engine_->AddressOf(0), Ip("127.0.1.1"));
  WaitForRestart();
  EXPECT_EQ(SearchAt("127.0.1.1").size(), 1u);
}

}  // namespace
}  // namespace lvtest
