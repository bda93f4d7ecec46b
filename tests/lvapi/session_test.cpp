// The session: login against devsim, logout, save-and-restart, the status
// table, and the transport's behaviour on refused, silent, late, split and
// reset connections.
#include <chrono>
#include <csignal>

#include "lvapi/session.h"
#include "lvapi/status.h"
#include "session_fixture.h"

namespace lvtest {
namespace {

using devsim::session::ConnectFault;
using devsim::session::SessionFaultPlan;
using Clock = std::chrono::steady_clock;

// Rounded up: the library counts its windows in whole ticks of a
// millisecond clock, so a window of n ticks can end up to one millisecond
// short of n real milliseconds, never a whole one.
long ElapsedMs(Clock::time_point since) {
  // std::chrono::ceil turns an elapsed 199.3 ms into 200, so a window of 200 ticks that ends up to
  // a millisecond early still passes an EXPECT_GE(…, 200) check.
  return static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Status byte of a reply -> result of a setting command and of a transfer
// command.
struct StatusCase {
  // Held as int so that the table can spell bytes such as 0xfb as plain literals; it is narrowed
  // to std::uint8_t before use.
  int status;
  std::int32_t setting_result;
  std::int32_t transfer_result;
};

// Command 0x12 (the watchdog setting in the golden tests) stands for every setting command, and 4,
// 5, 6, 8, 11, 12 and 13 for the transfer commands. Only status 1 succeeds for both kinds. Status
// 0 is a success for transfers but gives -1 for a setting. From 0xfb up, both kinds map to the
// same negative codes.
TEST(SessionStatusTable, MapsEveryStatusByte) {
  const StatusCase cases[] = {{1, 1, 1},     {0, -1, 1},    {2, -1, -1},   {0x7f, -1, -1},
                              {0x80, -1, -1}, {0xfa, -1, -1}, {0xfb, -5, -5}, {0xfc, -9, -9},
                              {0xfd, -2, -2}, {0xfe, -7, -7}, {0xff, -9, -9}};
  for (const StatusCase& c : cases) {
    const auto status = static_cast<std::uint8_t>(c.status);
    // The status is streamed with each failure so that the failing row shows up in the output.
    EXPECT_EQ(lvapi::MapStatus(lvapi::SessionStatus(0x12, status)), c.setting_result) << c.status;
    for (std::uint8_t transfer : {4, 5, 6, 8, 11, 12, 13}) {
      EXPECT_EQ(lvapi::MapStatus(lvapi::SessionStatus(transfer, status)), c.transfer_result)
          << c.status << " cmd " << int{transfer};
    }
  }
}

// Login takes two requests. The first is the empty challenge request {0, 1, 0, 0}. The second has
// command 1 and length 16, followed by MD5 of the password and the four challenge bytes that the
// handle's slot holds. The second logout gives -12 because the first one ended the session.
TEST_F(SessionTest, LoginSendsChallengeThenDigestOfPasswordAndChallenge) {
  StartSessions();
  int h = LoggedIn();
  auto received = Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], B({0, 1, 0, 0}));
  const auto challenge = ChallengeOf(h);
  EXPECT_EQ(received[1], Cat({B({1, 1, 0, 16}), Md5(kPassword, challenge.data())}));
  EXPECT_EQ(dsc_Logout(h), 1);
  EXPECT_EQ(dsc_Logout(h), -12);
}

// A refused password gives -1, leaves the handle without a session and leaves the device with no
// open session within a second.
TEST_F(SessionTest, WrongPasswordIsRefusedAndLeavesNoSession) {
  StartSessions();
  int h = Attach(RecordOf(0), 1000, 1);
  EXPECT_EQ(dsc_Login(h, "wrong"), -1);
  EXPECT_EQ(dsc_Logout(h), -12);
  EXPECT_TRUE(server_->WaitUntil([&] { return server_->OpenSessions(0) == 0; },
                                 std::chrono::milliseconds(1000)));
}

// The device password is set to 15 characters, so that 16 is just over the limit. The two login
// requests are the only ones counted: the 16-character login, the null password and handle 512 all
// give -5 before anything goes out, as do the two setting calls after the login.
TEST_F(SessionTest, PasswordLengthAndArgumentChecksSendNothing) {
  StartSessions();
  engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) {
    std::strcpy(s.password, "fifteen-chars-x");
  });
  int h = Attach(RecordOf(0), 1000, 1);
  EXPECT_EQ(dsc_Login(h, "sixteen-chars-xx"), -5);
  EXPECT_EQ(dsc_Login(h, nullptr), -5);
  EXPECT_EQ(dsc_Login(512, "x"), -5);
  EXPECT_EQ(ReceivedCount(), 0u);
  EXPECT_EQ(dsc_Login(h, "fifteen-chars-x"), 1);
  EXPECT_EQ(dsc_SetPrivateKey(h, "fifteen-chars-x"), -5);
  EXPECT_EQ(dsc_SetPassword(h, "sixteen-chars-xx"), -5);
  EXPECT_EQ(ReceivedCount(), 2u);
}

// A valid handle without a session gives -12, while an invalid handle (-1) fails the argument
// check first with -5.
TEST_F(SessionTest, WithoutSessionCommandsGiveMinus12) {
  StartSessions();
  int h = Attach(RecordOf(0), 1000, 1);
  EXPECT_EQ(dsc_SaveAndRestart(h), -12);
  EXPECT_EQ(dsc_Logout(h), -12);
  EXPECT_EQ(dsc_SetPassword(h, "x"), -12);
  EXPECT_EQ(dsc_SaveAndRestart(-1), -5);
}

// The second login replaces the first. Its two requests bring the count to 4, and the device drops
// the first connection, so one session remains. The 100 ms sleep checks that the count stays at
// one, and the watchdog call shows that the new session works.
TEST_F(SessionTest, SecondLoginClosesTheFirstSession) {
  StartSessions();
  int h = LoggedIn();
  ASSERT_TRUE(server_->WaitUntil([&] { return server_->OpenSessions(0) == 1; },
                                 std::chrono::milliseconds(1000)));
  EXPECT_EQ(dsc_Login(h, kPassword), 1);
  // The device sees the first connection end: one session is left.
  EXPECT_TRUE(server_->WaitUntil([&] { return server_->OpenSessions(0) == 1 &&
                                              server_->Requests().size() == 4; },
                                 std::chrono::milliseconds(1000)));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server_->OpenSessions(0), 1);
  EXPECT_EQ(dsc_SetWatchdog(h, 1), 1);
}

// Only the challenge request (command byte 0) gets status 0xfb; other requests get -1 from the
// plan.
TEST_F(SessionTest, ChallengeAnsweredWith0xFBGivesMinus5AndNoSession) {
  StartSessions();
  SessionFaultPlan plan;
  plan.status_for = [](const Bytes& request) { return request[0] == 0 ? 0xfb : -1; };
  server_->SetFaults(0, plan);
  int h = Attach(RecordOf(0), 1000, 1);
  EXPECT_EQ(dsc_Login(h, kPassword), -5);
  EXPECT_EQ(dsc_Logout(h), -12);
}

// With a 1000 ms timeout and 2 retries, the window is 2 s. A refused connect must return -2 in
// less than half of that.
TEST_F(SessionTest, RefusedConnectionGivesMinus2WithoutWaitingOutTheWindow) {
  StartSessions();
  SessionFaultPlan plan;
  plan.connect = ConnectFault::kRefuse;
  server_->SetFaults(0, plan);
  int h = Attach(RecordOf(0), 1000, 2);  // a window of 2 s
  const auto start = Clock::now();
  EXPECT_EQ(dsc_Login(h, kPassword), -2);
  EXPECT_LT(ElapsedMs(start), 1000);
}

// A connect that never completes waits out the whole window: 100 ms times 2 retries gives at least
// 200 ms.
TEST_F(SessionTest, ConnectionNeverCompletedGivesMinus2AfterTheWindow) {
  StartSessions();
  SessionFaultPlan plan;
  plan.connect = ConnectFault::kNeverComplete;
  server_->SetFaults(0, plan);
  int h = Attach(RecordOf(0), 100, 2);
  const auto start = Clock::now();
  EXPECT_EQ(dsc_Login(h, kPassword), -2);
  EXPECT_GE(ElapsedMs(start), 200);
  // Retries 0 still gives one timeout's window.
  dsc_LibSetTimeout(h, 150, 0);
  const auto again = Clock::now();
  EXPECT_EQ(dsc_Login(h, kPassword), -2);
  EXPECT_GE(ElapsedMs(again), 150);
}

// The loop runs three times, so each attempt on a reset connection must return -3 and the test
// process must keep running.
TEST_F(SessionTest, ResetConnectionIsAnErrorNotASignal) {
  StartSessions();
  SessionFaultPlan plan;
  plan.connect = ConnectFault::kReset;
  server_->SetFaults(0, plan);
  int h = Attach(RecordOf(0), 1000, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dsc_Login(h, kPassword), -3);
  EXPECT_EQ(dsc_Logout(h), -12);
}

// A device record whose reach address is 0 fails with -3, as does SendToAll with destination 0 in
// the transport tests.
TEST_F(SessionTest, AddressZeroIsRefused) {
  StartSessions();
  _DS_INFO record = RecordOf(0);
  record.reach_ip = 0;
  int h = Attach(record, 200, 1);
  EXPECT_EQ(dsc_Login(h, kPassword), -3);
}

// The login uses a timeout of 100 ms and 2 retries, so a silent device costs three windows, at
// least 300 ms. Once the faults are cleared, the next call succeeds on the same session.
TEST_F(SessionTest, SilentDeviceGivesMinus2AfterRetriesPlusOneTimeoutsAndKeepsTheSession) {
  StartSessions();
  int h = LoggedIn(100, 2);
  SessionFaultPlan plan;
  plan.silent = true;
  server_->SetFaults(0, plan);
  const auto start = Clock::now();
  EXPECT_EQ(dsc_SetWatchdog(h, 1), -2);
  EXPECT_GE(ElapsedMs(start), 300);
  server_->SetFaults(0, SessionFaultPlan{});
  EXPECT_EQ(dsc_SetWatchdog(h, 1), 1);
}

// With 0 retries, there is one 100 ms window. The reply delayed by 300 ms misses it, and after 400
// ms that late reply has arrived. SetDebug must ignore the stale reply, wait for its own, and
// leave debug at 3 on the device.
TEST_F(SessionTest, LateReplyIsNotTakenForTheNextCommand) {
  StartSessions();
  int h = LoggedIn(100, 0);
  SessionFaultPlan plan;
  plan.delay_ms = 300;
  server_->SetFaults(0, plan);
  EXPECT_EQ(dsc_SetWatchdog(h, 0), -2);
  server_->SetFaults(0, SessionFaultPlan{});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late reply is in
  EXPECT_EQ(dsc_SetDebug(h, 3), 1);
  EXPECT_EQ(engine_->Settings(0).debug, 3);
}

// The split fault applies from the login on, so the login, the mail query and a setting all have
// to put their replies back together.
TEST_F(SessionTest, ReplySplitAcrossSegmentsIsAccepted) {
  StartSessions();
  SessionFaultPlan plan;
  plan.split = true;
  server_->SetFaults(0, plan);
  int h = LoggedIn(200, 1);
  char user[16];
  char password[16];
  EXPECT_EQ(dsc_RetriveMailAcount(h, user, password), 1);
  EXPECT_EQ(dsc_SetWatchdog(h, 1), 1);
}

// Each status is forced on the console setting and must give the setting result from the status
// table. The final success shows that error statuses do not end the session.
TEST_F(SessionTest, DeviceStatusBytesMapToResults) {
  StartSessions();
  int h = LoggedIn();
  const std::pair<int, std::int32_t> cases[] = {
      {0x00, -1}, {0x02, -1}, {0xfb, -5}, {0xfc, -9}, {0xfd, -2}, {0xfe, -7}, {0xff, -9}};
  for (const auto& [status, result] : cases) {
    SessionFaultPlan plan;
    plan.status_for = [status = status](const Bytes&) { return status; };
    server_->SetFaults(0, plan);
    EXPECT_EQ(dsc_SetConsole(h, 1), result) << status;
  }
  server_->SetFaults(0, SessionFaultPlan{});
  EXPECT_EQ(dsc_SetConsole(h, 1), 1);  // the session stayed open throughout
}

// SaveAndRestart sends command 2 with two zero bytes. The device then closes the session, but
// Logout still returns 1. While the device restarts, queries and logins give -2. After devsim's
// scaled restart time, both work again.
TEST_F(SessionTest, SaveAndRestartEndsTheSessionAndTheDeviceIsAwayForTheRestart) {
  StartSessions();
  int h = LoggedIn(100, 1);
  EXPECT_EQ(dsc_SaveAndRestart(h), 1);
  EXPECT_EQ(LastReceived(), B({2, 1, 0, 2, 0, 0}));
  EXPECT_TRUE(server_->WaitUntil([&] { return server_->OpenSessions(0) == 0; },
                                 std::chrono::milliseconds(1000)));
  EXPECT_EQ(dsc_Logout(h), 1);
  char name[40];
  EXPECT_EQ(dsc_GetName(h, name), -2);
  EXPECT_EQ(dsc_Login(h, kPassword), -2);
  // By now most of the restart has passed; its whole length surely has.
  std::this_thread::sleep_for(lv::timing::Scaled(lv::timing::kDevsimRestart));
  EXPECT_EQ(dsc_Login(h, kPassword), 1);
  EXPECT_EQ(dsc_GetName(h, name), 1);
}

}  // namespace
}  // namespace lvtest
