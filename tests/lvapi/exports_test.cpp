// The shared library exports exactly the C interface.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(SharedLibrary, ExportsTheInterface) {
  void* library = dlopen(LVAPI_SO_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"dsc_SetSearchOpt", "dsc_LibSetTimeout", "dsc_LibSetProc",
                           "dsc_LibSetUpgTimeout", "dsc_EnumSearch", "dsc_Attach", "dsc_Detach",
                           "dsc_GetDSINFO", "dsc_UpdateDSINFO"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // Internals stay inside.
  EXPECT_EQ(dlsym(library, "_ZN5lvapi9MapStatusEi"), nullptr);
  dlclose(library);
}

}  // namespace
