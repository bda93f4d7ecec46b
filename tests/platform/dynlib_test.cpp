#include "platform/os/dynlib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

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
  // No search: a bare name is a file of the current folder, not one the
  // loader finds in LV_LIBDIR or its own path.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir("/"), 0);
  setenv("LV_LIBDIR", LV_PROBE_DIR, 1);
  EXPECT_FALSE(library.LoadFile("libLvDynlibProbe.so"));
  unsetenv("LV_LIBDIR");
  // From the probe's own folder the same name is that folder's file.
  ASSERT_EQ(chdir(LV_PROBE_DIR), 0);
  EXPECT_TRUE(library.LoadFile("libLvDynlibProbe.so")) << library.Error();
  EXPECT_EQ(chdir(cwd), 0);
  std::free(cwd);
}

}  // namespace
