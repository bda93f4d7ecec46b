// Shared pieces of the help bridge's tests: the control's class key in the
// test's own store, the fake control's library, and services that record
// what the bridge shows and starts.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hhctrl/html_help_api.h"
#include "lvadmin/uikit/help/help_services.h"
#include "platform/registry/registry.h"

namespace lv::uikit::test {

inline const std::string kFakeControl = std::string(LV_FAKE_HHCTRL_DIR) + "/liblv_fake_hhctrl.so";
inline const std::string kFakeControlWithoutA = std::string(LV_FAKE_HHCTRL_DIR) + "/liblv_fake_hhctrl_no_a.so";
inline const std::string kFakeControlWithoutVersion =
    std::string(LV_FAKE_HHCTRL_DIR) + "/liblv_fake_hhctrl_no_version.so";

// Writes the control's class key with the file as its default value.
inline void RegisterControl(const std::string& file) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, hhctrl::kControlClassKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                           static_cast<DWORD>(file.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The calls the fake control recorded ("A 15 1001 [file];..."), read
// through the library's own export.
inline std::string FakeCalls(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return "(not loaded)";
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeHhCalls"));
  std::string text = calls != nullptr ? calls() : "";
  dlclose(handle);
  return text;
}

inline void FakeSetWindow(const std::string& library, std::uintptr_t window) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  reinterpret_cast<void (*)(std::uintptr_t)>(dlsym(handle, "FakeHhSetWindow"))(window);
  dlclose(handle);
}

class RecordingServices : public HelpServices {
 public:
  RecordingServices() { SetHelpServices(this); }
  ~RecordingServices() override { SetHelpServices(nullptr); }
  void Warning(const std::string& text) override { warnings.push_back(text); }
  int StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    started.push_back({program, args});
    return start_error;
  }
  std::string TimeText() override { return "12:34:56"; }
  std::string DateTimeText() override { return "2024-05-06 12:34:56"; }
  hhctrl::HhWindow DesktopWindow() override { return 0; }
  void SetForegroundWindow(hhctrl::HhWindow window) override { foreground.push_back(window); }

  struct Start {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<std::string> warnings;
  std::vector<Start> started;
  std::vector<hhctrl::HhWindow> foreground;
  int start_error = 0;
};

}  // namespace lv::uikit::test
