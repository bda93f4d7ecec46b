// Showing a topic by context number: the path formats, the help hook's
// commands, the codes of the three hosts with a fake control and a
// recording launcher, and the texts they end in.
#include <gtest/gtest.h>

#include "lvadmin/uikit/help/hh.h"
#include "lvadmin/uikit/help/hh_errors.h"
#include "lvadmin/uikit/help/hh_funcs.h"
#include "lvadmin/uikit/help/hook_help_system.h"
#include "tests/support/temp_store.h"
#include "tests/uikit_help/help_test_support.h"

namespace lv::uikit {
namespace {

using test::RecordingServices;

struct FormatCase {
  const char* file;
  const char* topic;
  const char* window;
  TPrefixType prefix;
  const char* expected;
};

// %20 is decoded and blanks are trimmed, including those decoded from %20. Backslashes in the
// topic become slashes, and the topic is joined with "::/" without doubling a leading slash. The
// window follows ">". ptIE3 and ptIE4 add their own prefixes.
TEST(HHFormat, TableOfPaths) {
  const FormatCase cases[] = {
      {"lvadmin.chm", "", "", ptNone, "lvadmin.chm"},
      {"My%20Help.chm", "", "", ptNone, "My Help.chm"},
      {"  a.chm  ", "", "", ptNone, "a.chm"},
      {"%20a.chm%20", "", "", ptNone, "a.chm"},
      {"a.chm", "pages\\main.htm", "", ptNone, "a.chm::/pages/main.htm"},
      {"a.chm", "/main.htm", "", ptNone, "a.chm::/main.htm"},
      {"", "main.htm", "", ptNone, "/main.htm"},
      {"a.chm", "", "main", ptNone, "a.chm>main"},
      {"a.chm", "t.htm", "%20win%20", ptNone, "a.chm::/t.htm>win"},
      {"a.chm", "", "", ptIE3, "mk:@MSITStore:a.chm"},
      {"a.chm", "x.htm", "w", ptIE4, "ms-its:a.chm::/x.htm>w"},
      {"", "", "", ptNone, ""},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(HHFormat(c.file, c.topic, c.window, c.prefix), c.expected) << c.file << "|" << c.topic << "|" << c.window;
  }
}

struct CommandCase {
  std::uint16_t command;
  const char* text;
};

TEST(HelpCommandText, NamesEveryCommandAndQuestionMarksForOthers) {
  const CommandCase cases[] = {
      {1, "1 (HELP_CONTEXT)"},         {2, "2 (HELP_QUIT)"},
      {3, "3 (HELP_INDEX or HELP_CONTENTS)"}, {4, "4 (HELP_HELPONHELP)"},
      {5, "5 (HELP_SETINDEX or HELP_SETCONTENTS)"}, {8, "8 (HELP_CONTEXTPOPUP)"},
      {9, "9 (HELP_FORCEFILE)"},       {10, "10 (HELP_CONTEXTMENU)"},
      {11, "11 (HELP_FINDER)"},        {12, "12 (HELP_WM_HELP)"},
      {13, "13 (HELP_SETPOPUP_POS)"},  {257, "257 (HELP_KEY)"},
      {258, "258 (HELP_COMMAND)"},     {261, "261 (HELP_PARTIALKEY)"},
      {513, "513 (HELP_MULTIKEY)"},    {515, "515 (HELP_SETWINPOS)"},
      {6, "6 (?" "?)"},                 {0, "0 (?" "?)"},
  };
  for (const CommandCase& c : cases) EXPECT_EQ(HelpCommandText(c.command), c.text);
}

// A started bridge with the fake control registered and loaded.
class BridgeTest : public ::testing::Test {
 protected:
  // An empty name skips the registration, so the store has no control key.
  void StartWith(const std::string& control) {
    if (!control.empty()) test::RegisterControl(control);
    InitHhUnit();
    InitHhFuncs({"/proc/lvadmin-test", {"/proc/lvadmin-test"}});
  }
  void TearDown() override { FinalizeHhUnit(); }
  // Constructing this member registers it as the help services, and destroying it unregisters it,
  // so each test gets its own record.
  RecordingServices services;
};

// A handled command sets call_help to false. The control is called with command 15, the context
// number and the help file.
TEST_F(BridgeTest, HelpHookPerCommand) {
  StartWith(test::kFakeControl);
  THookHelpSystem hook("lvadmin.chm", "", htHHAPI);
  bool call_help = true;
  // 1: the topic through the control.
  EXPECT_TRUE(hook.HelpHook(HELP_CONTEXT, 1005, call_help));
  EXPECT_FALSE(call_help);
  EXPECT_EQ(test::FakeCalls(test::kFakeControl), "A 15 1005 [lvadmin.chm];");
  // 13: X in the low half, Y in the high half, both signed.
  EXPECT_TRUE(hook.HelpHook(HELP_SETPOPUP_POS, 0xFFF6FFF6u, call_help));
  EXPECT_FALSE(call_help);
  EXPECT_EQ(hook.PopupX(), -10);
  EXPECT_EQ(hook.PopupY(), -10);
  // The high half 0x0005 gives Y = 5, while X stays −10.
  hook.HelpHook(HELP_SETPOPUP_POS, 0x0005FFF6u, call_help);
  EXPECT_EQ(hook.PopupX(), -10);
  EXPECT_EQ(hook.PopupY(), 5);
  // 8 without a popup callback: the normal help window.
  EXPECT_TRUE(hook.HelpHook(HELP_CONTEXTPOPUP, 2003, call_help));
  EXPECT_FALSE(call_help);
  EXPECT_EQ(test::FakeCalls(test::kFakeControl), "A 15 1005 [lvadmin.chm];A 15 2003 [lvadmin.chm];");
  // 2, 3, 257 and unknown commands: the application goes on with its own.
  for (std::uint16_t other : {HELP_QUIT, HELP_INDEX, HELP_KEY, std::uint16_t{99}}) {
    call_help = false;
    EXPECT_TRUE(hook.HelpHook(other, 0, call_help));
    EXPECT_TRUE(call_help) << other;
  }
  // The callbacks take the place of the topic when set.
  std::vector<std::string> seen;
  // With callbacks set, the control is not called: the recorded calls stay the same. The popup
  // gets the position set above.
  hook.OnContext = [&](std::uint32_t c) { seen.push_back("context " + std::to_string(c)); };
  hook.OnPopup = [&](std::uint32_t c, std::int32_t x, std::int32_t y) {
    seen.push_back("popup " + std::to_string(c) + " " + std::to_string(x) + " " + std::to_string(y));
  };
  hook.HelpHook(HELP_CONTEXT, 7, call_help);
  hook.HelpHook(HELP_CONTEXTPOPUP, 8, call_help);
  EXPECT_EQ(seen, (std::vector<std::string>{"context 7", "popup 8 -10 5"}));
  EXPECT_EQ(test::FakeCalls(test::kFakeControl), "A 15 1005 [lvadmin.chm];A 15 2003 [lvadmin.chm];");
}

// While the hook exists, the application's help commands go through it. HELP_QUIT is left to the
// application, which has no other handler, so it reports false.
TEST_F(BridgeTest, TheHookTakesTheApplicationsHelpCommands) {
  StartWith(test::kFakeControl);
  {
    THookHelpSystem hook("lvadmin.chm", "", htHHAPI);
    EXPECT_TRUE(AppHelp().HelpCommand(HELP_CONTEXT, 1001));
    // Commands the hook leaves to the application: there is no WinHelp.
    EXPECT_FALSE(AppHelp().HelpCommand(HELP_QUIT, 0));
  }
  // Destroyed: every help window closed, the handler given back.
  EXPECT_EQ(test::FakeCalls(test::kFakeControl), "A 15 1001 [lvadmin.chm];A 18 0 [];");
  EXPECT_EQ(AppHelp().OnHelp().owner, nullptr);
}

// Each hook saves the handler it replaced. Removing a hook that is no longer current must not put
// back a handler whose owner is already gone: after first and second end, the original token is
// current again.
TEST_F(BridgeTest, InstancesEndingInAnyOrderNeverReinstallAGoneHandler) {
  StartWith("");
  int original_calls = 0;
  int token = 0;
  AppHelp().SetOnHelp({&token, [&](std::uint16_t, std::uintptr_t, bool& call_help) {
                         ++original_calls;
                         call_help = false;
                         return true;
                       }});
  // Out of order: the first ends while the second is current.
  auto first = std::make_unique<THookHelpSystem>("a.chm", "", htHHAPI);
  auto second = std::make_unique<THookHelpSystem>("b.chm", "", htHHAPI);
  EXPECT_EQ(AppHelp().OnHelp().owner, second.get());
  first.reset();
  EXPECT_EQ(AppHelp().OnHelp().owner, second.get());
  second.reset();
  EXPECT_EQ(AppHelp().OnHelp().owner, &token);
  AppHelp().HelpCommand(HELP_CONTEXT, 1);
  EXPECT_EQ(original_calls, 1);
  // In order, and three deep with the middle one first.
  auto a = std::make_unique<THookHelpSystem>("a.chm", "", htHHAPI);
  auto b = std::make_unique<THookHelpSystem>("b.chm", "", htHHAPI);
  auto c = std::make_unique<THookHelpSystem>("c.chm", "", htHHAPI);
  b.reset();
  c.reset();
  EXPECT_EQ(AppHelp().OnHelp().owner, a.get());
  a.reset();
  EXPECT_EQ(AppHelp().OnHelp().owner, &token);
  AppHelp().SetOnHelp({});
}

// For command 15 the test control returns the window 0x1234, so the call succeeds and that window
// is brought to the front.
TEST_F(BridgeTest, CodeZeroWhenTheControlShowsAWindowWhichIsBroughtToTheFront) {
  StartWith(test::kFakeControl);
  EXPECT_TRUE(HhGlobals().hhInstalled);
  EXPECT_EQ(HHHelpContext("help file.chm", 2004, "", htHHAPI), kHhOk);
  EXPECT_EQ(services.foreground, (std::vector<hhctrl::HhWindow>{0x1234}));
  HHShowError(kHhOk);
  EXPECT_TRUE(services.warnings.empty());
}

TEST_F(BridgeTest, ATopicThatDidNotOpenIsCodeFourWithItsText) {
  StartWith(test::kFakeControl);
  // The control now returns no window, so the topic counts as not shown.
  test::FakeSetWindow(test::kFakeControl, 0);
  THookHelpSystem hook("lvadmin.chm", "", htHHAPI);
  EXPECT_EQ(hook.HelpContext(9999), kHhNotShown);
  EXPECT_EQ(services.warnings, (std::vector<std::string>{"Unknown error returned by HHHelpContext"}));
  EXPECT_TRUE(services.foreground.empty());
}

// Without a control, even the two program hosts report "not installed" and no program is started.
TEST_F(BridgeTest, NoControlIsCodeOneForEveryHost) {
  StartWith("");
  EXPECT_EQ(HHCtrlHandle, nullptr);
  for (THostType host : {htHHAPI, htKeyHHexe, htHHexe}) {
    EXPECT_EQ(HHHelpContext("lvadmin.chm", 1001, "", host), kHhNotInstalled);
  }
  HHShowError(kHhNotInstalled);
  EXPECT_EQ(services.warnings, (std::vector<std::string>{"MS Html Help is not installed on this PC."}));
  EXPECT_TRUE(services.started.empty());
}

// The library loads, but without a version the control counts as not installed and is never
// called.
TEST_F(BridgeTest, AControlWithoutAVersionIsNotInstalled) {
  StartWith(test::kFakeControlWithoutVersion);
  EXPECT_NE(HHCtrlHandle, nullptr);
  EXPECT_FALSE(HhGlobals().hhInstalled);
  EXPECT_EQ(HHHelpContext("lvadmin.chm", 1001, "", htHHAPI), kHhNotInstalled);
  EXPECT_EQ(test::FakeCalls(test::kFakeControlWithoutVersion), "");
}

TEST_F(BridgeTest, AnUnboundEntryIsCodeOneEvenWhenAVersionWasRead) {
  StartWith(test::kFakeControl);
  ASSERT_TRUE(HhGlobals().hhInstalled);
  HtmlHelp = nullptr;  // as if the control had been unloaded meanwhile
  // The entry pointer is checked on its own, apart from the installed flag read at start-up.
  EXPECT_EQ(HHContext("lvadmin.chm", 1001, htHHAPI), kHhNotInstalled);
  EXPECT_EQ(test::FakeCalls(test::kFakeControl), "");
}

class ProgramHostTest : public BridgeTest {
 protected:
  // LV_WINDIR is set before the bridge starts, and it is the folder the programs are looked for
  // in.
  void SetUp() override {
    windir_ = lvtest::MakeTempDir("windir");
    setenv("LV_WINDIR", windir_.c_str(), 1);
    StartWith(test::kFakeControl);
  }
  void TearDown() override {
    BridgeTest::TearDown();
    unsetenv("LV_WINDIR");
    lvtest::RemoveTree(windir_);
  }
  // An empty file under the program's name is enough to count as installed, because the recording
  // services start nothing.
  void Install(const char* name) {
    const std::string path = windir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string windir_;
};

TEST_F(ProgramHostTest, MissingProgramsAreCodesTwoAndThree) {
  EXPECT_EQ(HHHelpContext("lvadmin.chm", 1001, "", htKeyHHexe), kHhKeyHHMissing);
  EXPECT_EQ(HHHelpContext("lvadmin.chm", 1001, "", htHHexe), kHhHHMissing);
  HHShowError(kHhKeyHHMissing);
  HHShowError(kHhHHMissing);
  EXPECT_EQ(services.warnings,
            (std::vector<std::string>{"System file KeyHH.EXE was not found in the Windows folder.",
                                      "System file HH.EXE was not found in the Windows folder."}));
  EXPECT_TRUE(services.started.empty());
}

TEST_F(ProgramHostTest, ProgramsGetTheirArgumentsWholeAPathWithBlanksIsOneArgument) {
  Install(kKeyHHExe);
  Install(kHHExe);
  // The %20 is decoded, and the path with its blank stays one argument. KeyHH gets "-win -#mapid",
  // while HH.EXE gets "-mapid" and a path with the mk:@MSITStore: prefix.
  EXPECT_EQ(HHHelpContext("My%20Help Files/lvadmin.chm", 1006, "", htKeyHHexe), kHhOk);
  EXPECT_EQ(HHHelpContext("My%20Help Files/lvadmin.chm", 2002, "", htHHexe), kHhOk);
  ASSERT_EQ(services.started.size(), 2u);
  EXPECT_EQ(services.started[0].program, windir_ + "/KeyHH.EXE");
  EXPECT_EQ(services.started[0].args,
            (std::vector<std::string>{"-win", "-#mapid", "1006", "My Help Files/lvadmin.chm"}));
  EXPECT_EQ(services.started[1].program, windir_ + "/HH.EXE");
  EXPECT_EQ(services.started[1].args,
            (std::vector<std::string>{"-mapid", "2002", "mk:@MSITStore:My Help Files/lvadmin.chm"}));
}

TEST_F(ProgramHostTest, AFailedStartShowsOneBoxAndIsNotASuccess) {
  Install(kHHExe);
  // The recording services return this error for the start. The warning then joins the program,
  // the arguments separated by blanks, and the error text.
  services.start_error = ENOENT;
  THookHelpSystem hook("lvadmin.chm", "", htHHexe);
  const int code = hook.HelpContext(1001);
  EXPECT_EQ(code, kHhStartFailed);
  EXPECT_NE(code, kHhOk);
  ASSERT_EQ(services.warnings.size(), 1u);
  EXPECT_EQ(services.warnings[0], "Function ShellExecute(" + windir_ +
                                      "/HH.EXE, -mapid 1001 mk:@MSITStore:lvadmin.chm)\nReturned: [Error:2] File Not Found");
}

struct ErrnoCase {
  int error_number;
  const char* text;
};

// The text is "[Error:n]" with the error number, followed by a table text. EPERM shares EACCES's
// text, and numbers with no text of their own, including 0, read "General Failure".
TEST(GetLastErrorStr, SystemErrorsReadAsTheTableTexts) {
  const ErrnoCase cases[] = {
      {ENOENT, "[Error:2] File Not Found"},         {ENOTDIR, "[Error:20] Path Not Found"},
      {EACCES, "[Error:13] Access Denied"},         {EPERM, "[Error:1] Access Denied"},
      {ENOMEM, "[Error:12] Insufficient Memory"},   {EROFS, "[Error:30] Media Is Write Protected"},
      {ENODEV, "[Error:19] Device Not Ready"},      {ETXTBSY, "[Error:26] File In Use"},
      {ENOSPC, "[Error:28] Disk Full"},             {ENOEXEC, "[Error:8] Not A Windows Or MSDos Program"},
      {EIO, "[Error:5] Corrupt File Or Disk"},      {EINVAL, "[Error:22] General Failure"},
      {0, "[Error:0] General Failure"},
  };
  for (const ErrnoCase& c : cases) EXPECT_EQ(GetLastErrorStr(c.error_number), c.text);
}

// Several codes share one text number, and codes outside the table fall back to 65504.
TEST(GetLastErrorStr, WindowsCodesReadTheirStringTableNumbers) {
  const std::pair<int, int> cases[] = {{2, 65524},    {3, 65525},    {5, 65526},    {8, 65527},
                                       {19, 65528},   {21, 65529},   {32, 65530},   {33, 65530},
                                       {39, 65531},   {112, 65531},  {1150, 65532}, {1151, 65533},
                                       {276, 65534},  {1005, 65534}, {1392, 65534}, {1393, 65534},
                                       {1009, 65535}, {1358, 65535}, {4, 65504},    {0, 65504}};
  for (const auto& [code, id] : cases) EXPECT_EQ(ErrorTextId(code), id) << code;
  EXPECT_EQ(HelpText(65535), "Corrupt Registry");
  EXPECT_EQ(HelpText(65532), "Windows Version Incorrect");
}

}  // namespace
}  // namespace lv::uikit
