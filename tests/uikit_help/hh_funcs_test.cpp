// The help bridge's start values and debug log, the control's loading, its
// version and names, and the text utilities.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "lvadmin/uikit/help/hh.h"
#include "lvadmin/uikit/help/hh_debug_log.h"
#include "lvadmin/uikit/help/hh_funcs.h"
#include "lvadmin/uikit/help/hh_strings.h"
#include "lvadmin/uikit/help/hh_versions.h"
#include "lvadmin/uikit/help/hook_help_system.h"
#include "tests/support/temp_store.h"
#include "tests/uikit_help/help_test_support.h"

namespace lv::uikit {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// getline drops the newline, and a final newline does not add an empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Creates the file, or empties an existing one, then writes the content.
void Touch(const std::string& path, const std::string& content = "") {
  std::ofstream(path) << content;
}

// A module folder of its own and a temporary folder of its own.
class DebugLogTest : public ::testing::Test {
 protected:
  // TMPDIR is pointed into the test's own folder, so the fallback log folder used when the module
  // folder is not writable is created there.
  void SetUp() override {
    module_dir_ = lvtest::MakeTempDir("module");
    tmp_ = lvtest::MakeTempDir("tmp");
    old_tmpdir_ = std::make_unique<lvtest::ScopedEnv>("TMPDIR");
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    FinalizeHhUnit();
    old_tmpdir_.reset();
    lvtest::RemoveTree(module_dir_);
    lvtest::RemoveTree(tmp_);
  }
  // The module path is module_dir_/lvadmin, so the module folder and the debug log folder are
  // module_dir_. The first argument is only the run path.
  void Start(std::vector<std::string> args) {
    InitHhUnit();
    InitHhFuncs({module_dir_ + "/lvadmin", std::move(args)});
  }
  std::string module_dir_, tmp_;
  std::unique_ptr<lvtest::ScopedEnv> old_tmpdir_;
  test::RecordingServices services;
};

// A file named debug.debug in the module folder turns debug mode on without any switch. The
// 22-line header is written at start-up. Times and dates come from RecordingServices, so they are
// fixed strings.
TEST_F(DebugLogTest, DebugFileStartsWithTheHeaderAndTracesEveryRequest) {
  Touch(module_dir_ + "/debug.debug");
  test::RegisterControl(test::kFakeControl);
  Start({"/opt/x/lvadmin", "/e", "-x"});
  ASSERT_TRUE(HhGlobals().DebugMode);
  EXPECT_EQ(HhGlobals().DBG_DIR, module_dir_);
  const std::string log = module_dir_ + "/HHDebug.txt";
  std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], "Filename:             \t" + log);
  EXPECT_EQ(lines[1], "Date:                 \t2024-05-06 12:34:56");
  EXPECT_EQ(lines[2].rfind("Operating System:      \tWindows NT ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("SysLocale.DefaultLCID: \t0x", 0), 0u);
  EXPECT_EQ(lines[7], std::string(79, '-'));
  EXPECT_EQ(lines[8], "EXE Path =          \t" + module_dir_ + "/lvadmin");
  EXPECT_EQ(lines[9], "Cmdline Param(s) =  \t/e | -x");
  // The run folder comes from the first argument (/opt/x/lvadmin gives /opt/x), while the EXE path
  // comes from the module path. The remaining arguments are joined with " | ".
  EXPECT_EQ(lines[10], "_RunDir =           \t/opt/x");
  EXPECT_EQ(lines[11], "_ModuleName =       \tlvadmin");
  EXPECT_EQ(lines[12], "_ModuleDir =        \t" + module_dir_);
  EXPECT_EQ(lines[13], std::string(79, '-'));
  EXPECT_EQ(lines[14], "_hhInstalled =      \tYES");
  // The version is read from the test control library, which packs 4 and 74 into its high word and
  // 8857 and 3 into its low word.
  EXPECT_EQ(lines[15], "_hhVerStr =         \t4.74.8857.3");
  EXPECT_EQ(lines[16], "_hhFriendlyVerStr = \t1.32");
  EXPECT_EQ(lines[18], "_ieInstalled =      \tNO");
  EXPECT_EQ(lines[19], "_ieVerStr =         \t");
  EXPECT_EQ(lines[21], std::string(79, '='));

  {
    // The hook lives in its own block so that its destructor has logged "Destroy" before the log
    // is read again.
    THookHelpSystem hook(".\\lvadmin.chm", "", htHHAPI);
    bool call_help = false;
    hook.HelpHook(HELP_CONTEXT, 1001, call_help);
  }
  lines = Lines(ReadFile(log));
  const std::vector<std::string> traced(lines.begin() + 22, lines.end());
  EXPECT_EQ(traced, (std::vector<std::string>{
                        "THookHelpSystem.Create(\".\\lvadmin.chm\",\"\", 0)   12:34:56",
                        "THookHelpSystem.HelpHook(1 (HELP_CONTEXT), 1001)   12:34:56",
                        "HHHelpContext(\".\\lvadmin.chm\", 1001, \"\", 0)   12:34:56",
                        "ShowContext(\".\\lvadmin.chm\", 0)   12:34:56",
                        "  returned - 0   12:34:56",
                        "THookHelpSystem.Destroy   12:34:56",
                    }));
}

TEST_F(DebugLogTest, LinesRulesAndTimes) {
  Touch(module_dir_ + "/debug.debug");
  Start({"lvadmin"});
  const std::string log = module_dir_ + "/HHDebug.txt";
  // The header is deleted first, so the log holds only the lines written below.
  unlink(log.c_str());
  // A lone "-" or "=" becomes a 79-character rule. A leading "!" or "-" before other text is
  // dropped and no time is added. Any other text gets three blanks and the time, and "%" in it is
  // written as it stands.
  DebugOut("-");
  DebugOut("=");
  DebugOut("!kept as it is");
  DebugOut("-dash line");
  DebugOut("a %s %d %n line");  // never a format
  EXPECT_EQ(Lines(ReadFile(log)), (std::vector<std::string>{std::string(79, '-'), std::string(79, '='),
                                                             "kept as it is", "dash line",
                                                             "a %s %d %n line   12:34:56"}));
}

// The switch counts only from the second argument on, since the first is the program. Case does
// not matter, but the word must be exactly "debug" after "/" or "-": "debug" alone and "/debugx"
// do not count.
TEST_F(DebugLogTest, DebugSwitchIsAnArgumentFromTheFirstOnInAnyCase) {
  EXPECT_TRUE(DetectDebugMode(module_dir_, {"lvadmin", "/DEBUG"}));
  EXPECT_TRUE(DetectDebugMode(module_dir_, {"lvadmin", "/e", "-Debug"}));
  EXPECT_FALSE(DetectDebugMode(module_dir_, {"/DEBUG"}));
  EXPECT_FALSE(DetectDebugMode(module_dir_, {"-debug"}));
  EXPECT_FALSE(DetectDebugMode(module_dir_, {"lvadmin", "debug", "/debugx"}));
  Start({"lvadmin", "/DEBUG"});
  EXPECT_TRUE(HhGlobals().DebugMode);
  EXPECT_EQ(Lines(ReadFile(module_dir_ + "/HHDebug.txt")).size(), 22u);
}

// Starting without debug mode deletes an existing HHDebug.txt, and a hook created afterwards does
// not bring it back.
TEST_F(DebugLogTest, WithoutDebugModeTheOldLogIsDeletedAndNothingIsWritten) {
  Touch(module_dir_ + "/HHDebug.txt", "old\n");
  Start({"lvadmin"});
  EXPECT_FALSE(HhGlobals().DebugMode);
  EXPECT_NE(access((module_dir_ + "/HHDebug.txt").c_str(), F_OK), 0);
  THookHelpSystem hook("lvadmin.chm", "", htHHAPI);
  EXPECT_NE(access((module_dir_ + "/HHDebug.txt").c_str(), F_OK), 0);
}

// The module folder /proc cannot be written, so the log goes to $TMPDIR/lvadmin-<effective uid>.
// lstat shows that a real folder with mode 0700 was made there.
TEST_F(DebugLogTest, AReadOnlyModuleFolderSendsTheLogToTheUsersTemporaryFolder) {
  // /proc takes no new files, whoever runs the test.
  InitHhFuncs({"/proc/lvadmin", {"lvadmin", "-debug"}});
  const std::string expected = tmp_ + "/lvadmin-" + std::to_string(geteuid());
  EXPECT_EQ(HhGlobals().DBG_DIR, expected);
  struct stat st{};
  ASSERT_EQ(lstat(expected.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Lines(ReadFile(expected + "/HHDebug.txt")).size(), 22u);
}

// GetWinTempDir returns an empty string when a symbolic link sits where the per-user folder should
// be. Once the link is removed, it creates the folder and returns its path.
TEST_F(DebugLogTest, TheTemporaryLogIsNeverWrittenThroughALink) {
  const std::string victim = tmp_ + "/victim.txt";
  Touch(victim, "precious\n");
  // Someone else's link in place of the user's folder: no folder, no log.
  const std::string folder = tmp_ + "/lvadmin-" + std::to_string(geteuid());
  ASSERT_EQ(symlink(tmp_.c_str(), folder.c_str()), 0);
  EXPECT_EQ(GetWinTempDir(), "");
  unlink(folder.c_str());
  // A link in place of the log inside the user's own folder is not followed.
  ASSERT_EQ(GetWinTempDir(), folder);
  // The log name inside the user's folder is made a link to the victim file. DebugOut must leave
  // the file it points to unchanged.
  ASSERT_EQ(symlink(victim.c_str(), (folder + "/HHDebug.txt").c_str()), 0);
  HhGlobals().DBG_DIR = folder;
  DebugOut("written through a link?");
  EXPECT_EQ(ReadFile(victim), "precious\n");
}

// The writability probe must not overwrite a file that already has the probe's old fixed name, and
// it must leave no file of its own: only the one created here remains.
TEST_F(DebugLogTest, WritableTestLeavesAnExistingFileOfTheOldFixedNameAlone) {
  const std::string fixed = module_dir_ + "/$_Temp_$.$$$";
  Touch(fixed, "someone's data\n");
  EXPECT_TRUE(IsDirWritable(module_dir_));
  EXPECT_EQ(ReadFile(fixed), "someone's data\n");
  // Nothing else is left behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(module_dir_)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(IsDirWritable("/proc"));
  EXPECT_FALSE(IsDirWritable(module_dir_ + "/missing"));
}

// These first checks assume the test store has no control key yet. A key naming a file that does
// not exist gives an empty path, just as a missing key does.
TEST(HhLoading, MissingKeyMissingFileAndMissingEntryLeaveTheControlUnloaded) {
  LoadHtmlHelp();
  EXPECT_EQ(HHCtrlHandle, nullptr);
  EXPECT_EQ(GetPathToHHCtrlOCX(), "");

  test::RegisterControl("/no/such/hhctrl.so");
  EXPECT_EQ(GetPathToHHCtrlOCX(), "");
  LoadHtmlHelp();
  EXPECT_EQ(HHCtrlHandle, nullptr);

  // A library without "HtmlHelpA" is no control: nothing stays bound.
  test::RegisterControl(test::kFakeControlWithoutA);
  EXPECT_EQ(GetPathToHHCtrlOCX(), test::kFakeControlWithoutA);
  LoadHtmlHelp();
  EXPECT_EQ(HHCtrlHandle, nullptr);
  EXPECT_EQ(HtmlHelpA, nullptr);
  EXPECT_EQ(HtmlHelpW, nullptr);
  EXPECT_EQ(HtmlHelp, nullptr);
  EXPECT_NE(HtmlHelpLoadError().find("HtmlHelpA"), std::string::npos);

  // With the full library, the plain HtmlHelp pointer is bound to the "A" entry. UnloadHtmlHelp
  // clears the handle and the pointer again.
  test::RegisterControl(test::kFakeControl);
  LoadHtmlHelp();
  EXPECT_NE(HHCtrlHandle, nullptr);
  EXPECT_EQ(HtmlHelp, HtmlHelpA);
  EXPECT_NE(HtmlHelpW, nullptr);
  UnloadHtmlHelp();
  EXPECT_EQ(HHCtrlHandle, nullptr);
  EXPECT_EQ(HtmlHelp, nullptr);
}

// Each 32-bit word is split into its high and low 16 bits: (4<<16)|74 gives 4.74 and (8857<<16)|3
// gives 8857.3. A library without the version entry, or a missing file, gives an empty string, and
// the fields are reset to 0.
TEST(HhVersions, FileVersionFromTheControlsVersionEntry) {
  FileVersion v;
  EXPECT_EQ(GetFileVer(test::kFakeControl, &v.major, &v.minor, &v.build, &v.sub_build), "4.74.8857.3");
  EXPECT_EQ(v.major, 4);
  EXPECT_EQ(v.minor, 74);
  EXPECT_EQ(v.build, 8857);
  EXPECT_EQ(v.sub_build, 3);
  EXPECT_EQ(GetFileVer(test::kFakeControlWithoutVersion, &v.major, &v.minor, &v.build, &v.sub_build), "");
  EXPECT_EQ(v.major, 0);
  EXPECT_EQ(GetFileVer("/no/such/file.so", &v.major, &v.minor, &v.build, &v.sub_build), "");
  FileVersion ie;
  EXPECT_EQ(GetIEVer(&ie), "");  // no browser component on this platform
}

struct NameCase {
  FileVersion version;
  const char* name;
};

// The names are bounded by exact versions. 4.74.9273.0 is "1.33" and anything above it is ">
// 1.33". 4.74.8857.0 up to 4.74.9272.9 is "1.32". Below 4.72.7290.0 the name is "< 1.0". When the
// component is not installed the name is empty.
TEST(HhVersions, FriendlyNameBounds) {
  const NameCase cases[] = {
      {{4, 74, 9273, 0}, "1.33"},   {{4, 74, 9273, 1}, "> 1.33"}, {{5, 0, 0, 0}, "> 1.33"},
      {{4, 74, 9272, 9}, "1.32"},   {{4, 74, 8857, 0}, "1.32"},   {{4, 73, 8474, 5}, "1.21a"},
      {{4, 72, 7290, 0}, "1.0"},    {{4, 72, 7289, 9}, "< 1.0"},  {{0, 1, 0, 0}, "< 1.0"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(HhFriendlyName(true, c.version), c.name) << VersionText(c.version);
  EXPECT_EQ(HhFriendlyName(false, {4, 74, 9273, 0}), "");
  EXPECT_EQ(IeFriendlyName(true, {6, 0, 2600, 0}), "Internet Explorer 6");
  EXPECT_EQ(IeFriendlyName(true, {6, 0, 2600, 1}), "> Internet Explorer 6");
  EXPECT_EQ(IeFriendlyName(true, {4, 40, 308, 0}), "Internet Explorer 1.0 (Plus!)");
  EXPECT_EQ(IeFriendlyName(true, {4, 40, 307, 0}), "< Internet Explorer 1.0 (Plus!)");
  EXPECT_EQ(IeFriendlyName(false, {6, 0, 2600, 0}), "");
}

// Fields are compared in order from major down, and the first difference decides: the result is
// −1, 0 or 1. AdjustIEVersion swaps the last two fields of a 4.70 version but leaves 4.71 as it
// is.
TEST(HhVersions, CompareAndTheOldBrowserBuildNumber) {
  EXPECT_EQ(VerCompare({1, 2, 3, 4}, {1, 2, 3, 4}), 0);
  EXPECT_EQ(VerCompare({2, 0, 0, 0}, {1, 9, 9, 9}), 1);
  EXPECT_EQ(VerCompare({1, 2, 3, 4}, {1, 2, 3, 5}), -1);
  EXPECT_EQ(VerCompare({1, 2, 4, 0}, {1, 2, 3, 9}), 1);
  FileVersion old{4, 70, 0, 1234};
  EXPECT_EQ(AdjustIEVersion(&old), "4.70.1234.0");
  FileVersion newer{4, 71, 0, 1234};
  EXPECT_EQ(AdjustIEVersion(&newer), "4.71.0.1234");
}

// Positions are 1-based, with 0 for no match: "ca" starts at the third character of "abcabc".
// StrRepC and StrRepI replace only the first match and return its position. The "A" forms replace
// every match and return the count.
TEST(HhStrings, PositionsReplacementsAndStrips) {
  EXPECT_EQ(StrPosC("abcabc", "ca"), 3u);
  EXPECT_EQ(StrPosC("abc", "C"), 0u);
  EXPECT_EQ(StrPosI("abc", "C"), 3u);
  std::string t = "a%20b%20c";
  EXPECT_EQ(StrRepC(t, "%20", " "), 2u);
  EXPECT_EQ(t, "a b%20c");
  t = "xAx";
  EXPECT_EQ(StrRepI(t, "a", "b"), 2u);
  EXPECT_EQ(t, "xbx");
  // A replacement that holds the pattern ends, and is not replaced again.
  t = "aaa";
  EXPECT_EQ(StrRepCA(t, "a", "aa"), 3u);
  EXPECT_EQ(t, "aaaaaa");
  t = "AbAb";
  EXPECT_EQ(StrRepIA(t, "a", "[a]"), 2u);
  EXPECT_EQ(t, "[a]b[a]b");
  t = "x";
  EXPECT_EQ(StrRepCA(t, "", "y"), 0u);
  EXPECT_EQ(StripLR("  a b  ", ' '), "a b");
  EXPECT_EQ(StripL("//a/", '/'), "a/");
  EXPECT_EQ(StripR("//a//", '/'), "//a");
  // Stripping a string made only of the strip character leaves it empty.
  EXPECT_EQ(StripLR("    ", ' '), "");
  EXPECT_EQ(DosToUnix("a\\b\\c"), "a/b/c");
  EXPECT_EQ(MkStr('=', 3), "===");
  EXPECT_STREQ(BoolToYN(true), "YES");
  EXPECT_STREQ(BoolToYN(false), "NO");
}

// The script writes each argument it gets on its own line, into a .part file that is then renamed.
// The test therefore never reads a half-written list.
TEST(HhLauncher, TheProgramGetsEachArgumentWholeWithoutAShell) {
  const std::string dir = lvtest::MakeTempDir("launch");
  const std::string out = dir + "/args.txt";
  const std::string script = dir + "/HH.EXE";
  Touch(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out + ".part\"\nmv \"" + out +
                    ".part\" \"" + out + "\"\n");
  chmod(script.c_str(), 0755);
  // The help path holds a blank, a semicolon, $( ) and backquotes. If a shell were used it would
  // split the path or run a command.
  const std::vector<std::string> args = {"-mapid", "1001", "mk:@MSITStore:/my help/a;b $(touch x) `id`.chm"};
  ASSERT_EQ(SpawnDetached(script, args), 0);
  // The program runs detached, so the test polls for its output for at most 500 × 10 ms.
  for (int i = 0; i < 500 && access(out.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Lines(ReadFile(out)), args);
  EXPECT_NE(access((dir + "/x").c_str(), F_OK), 0);
  // A missing program is reported at once as ENOENT.
  EXPECT_EQ(SpawnDetached(dir + "/missing.exe", {}), ENOENT);
  lvtest::RemoveTree(dir);
}

}  // namespace
}  // namespace lv::uikit
