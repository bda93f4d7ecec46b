// A name with a line break reaching the registry through the built
// administrator: its settings key is message 401 of the message file, and
// the message file's "\r\n" escape makes a real line break of it. The key
// is refused before anything is written, so the user's hive stays whole:
// it used to be written with the raw break, failed to parse on the next
// read and was set aside with every key in it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lvadmin/core/texts/message_codec.h"
#include "platform/os/store_paths.h"
#include "platform/registry/registry.h"
#include "tests/program_safety/run_program.h"
#include "tests/support/temp_store.h"

namespace {

using programtest::ProgramRun;
using programtest::RunOptions;
using programtest::RunProgram;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(LineBreakNames, TheAdministratorsSettingsKeyWithABreakIsRefusedAndTheHiveStaysWhole) {
  lvtest::ScopedStore store;
  // The user's hive, with a key of its own.
  HKEY kept = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &kept,
                            nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(kept, "value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  RegCloseKey(kept);
  const std::string hive = lv::os::StoreRoot() + "/registry/HKEY_CURRENT_USER.reg";
  const std::string before = ReadFile(hive);

  const std::string folder = lvtest::MakeTempDir("lv-texts-");
  std::ofstream(folder + "/lvparam.dll", std::ios::binary)
      << lv::core::EncodeMessageFile("[Program]\r\n401=SoftWare\\TESK\\Lorvane\\r\\nAdministrator\r\n\r\n");
  RunOptions options;
  options.folder = folder;
  options.env = {{"QT_QPA_PLATFORM", "offscreen"}};
  options.limit = std::chrono::milliseconds(60000);
  // The screenshot run shows the main window (settings loaded), then
  // closes it (settings saved).
  ProgramRun run = RunProgram({LVADMIN_PATH, "--lv-shot=" + folder + "/shot.png"}, options);
  lvtest::RemoveTree(folder);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("lvadmin: settings not saved: cannot open SoftWare\\TESK\\Lorvane\r\nAdministrator: error 87"),
            std::string::npos)
      << run.err;

  EXPECT_EQ(ReadFile(hive), before);
  struct stat info {};
  EXPECT_NE(stat((hive + ".bad").c_str(), &info), 0);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &kept), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(kept, "value", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  RegCloseKey(kept);
}

}  // namespace
