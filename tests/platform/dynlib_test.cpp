#include "platform/os/dynlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/program_files.h"
#include "tests/support/temp_store.h"

namespace {

TEST(DynamicLibrary, StemDropsTheDllSuffixInAnyCase) {
  EXPECT_EQ(lv::os::LinuxLibraryStem("Zur32.dll"), "Zur32");
  EXPECT_EQ(lv::os::LinuxLibraryStem("ZUR32.DLL"), "ZUR32");
  EXPECT_EQ(lv::os::LinuxLibraryStem("hhctrl.ocx"), "hhctrl.ocx");
  EXPECT_EQ(lv::os::LinuxLibraryStem(".dll"), ".dll");
}

TEST(DynamicLibrary, AbsentLibraryGivesAClearError) {
  lv::os::DynamicLibrary library;
  EXPECT_FALSE(library.Load("NoSuchLibraryAnywhere.dll"));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_NE(library.Error().find("NoSuchLibraryAnywhere.dll not found"), std::string::npos);
  EXPECT_EQ(library.Symbol("FreshPort"), nullptr);
}

TEST(DynamicLibrary, FindsTheLibraryInLvLibdirAndItsSymbols) {
  setenv("LV_LIBDIR", LV_PROBE_DIR, 1);
  lv::os::DynamicLibrary library;
  ASSERT_TRUE(library.Load("LvDynlibProbe.dll")) << library.Error();
  auto answer = reinterpret_cast<int (*)()>(library.Symbol("LvProbeAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
  EXPECT_NE(library.Error().find("NoSuchSymbol"), std::string::npos);
  unsetenv("LV_LIBDIR");
}

}  // namespace

namespace {

TEST(DynamicLibrary, LoadFileTakesExactlyThePathGiven) {
  lv::os::DynamicLibrary library;
  const std::string path = std::string(LV_PROBE_DIR) + "/libLvDynlibProbe.so";
  ASSERT_TRUE(library.LoadFile(path)) << library.Error();
  EXPECT_NE(library.Handle(), nullptr);
  EXPECT_EQ(library.Path(), path);
  EXPECT_NE(library.Symbol("LvProbeAnswer"), nullptr);
  EXPECT_FALSE(library.LoadFile(std::string(LV_PROBE_DIR) + "/libNoSuchProbe.so"));
  EXPECT_EQ(library.Handle(), nullptr);
  EXPECT_NE(library.Error().find("libNoSuchProbe.so could not be loaded"), std::string::npos);
}

// A bare name (a registry value such as "libhhctrl.so"): the file beside
// the program, else the system loader's find; a library of that name in
// the current folder, perhaps a shared one that another user put it in, is
// never loaded. LV_LIBDIR is no place for it either.
TEST(DynamicLibrary, ABareNameIsBesideTheProgramOrTheLoadersNeverTheCurrentFolders) {
  ASSERT_EQ(std::filesystem::path(LV_PROBE_DIR), std::filesystem::path(lv::os::ProgramFolder()));
  const std::string planted = lvtest::MakeTempDir("dynlib");
  std::filesystem::copy_file(std::string(LV_PROBE_DIR) + "/libLvDynlibProbe.so", planted + "/libLvPlantedProbe.so");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(planted);
  setenv("LV_LIBDIR", planted.c_str(), 1);
  lv::os::DynamicLibrary library;
  EXPECT_FALSE(library.LoadFile("libLvPlantedProbe.so"));
  EXPECT_FALSE(library.IsLoaded());
  unsetenv("LV_LIBDIR");
  // The probe lies beside this test program: its bare name finds it there.
  EXPECT_TRUE(library.LoadFile("libLvDynlibProbe.so")) << library.Error();
  EXPECT_EQ(library.Path(), lv::os::ProgramFolder() + "/libLvDynlibProbe.so");
  EXPECT_NE(library.Symbol("LvProbeAnswer"), nullptr);
  // A system library by its bare name, through the loader's search.
  EXPECT_TRUE(library.LoadFile("libm.so.6")) << library.Error();
  EXPECT_EQ(library.Path(), "libm.so.6");
  library.Unload();
  std::filesystem::current_path(cwd);
  lvtest::RemoveTree(planted);
}

}  // namespace
