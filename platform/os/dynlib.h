// Run-time loading of libraries by their Windows-style name.
//
// "Zur32.dll" is looked for as libZur32.so and Zur32.so, first in the
// folders of LV_LIBDIR (colon-separated), then beside the running program,
// then through the system loader's search path. A library that is absent
// gives a clear error text instead of a crash.
#pragma once

#include <string>

namespace lv::os {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // True when the library was found and loaded; otherwise Error() says why.
  bool Load(const std::string& windows_name);
  // Loads the library at this path (a registered component's file). A name
  // without a folder is looked for beside the running program, then as the
  // system loader looks for it (LD_LIBRARY_PATH, its cache, the system's
  // library folders); never in the current folder.
  bool LoadFile(const std::string& path);
  bool IsLoaded() const { return handle_ != nullptr; }
  // The loader's handle of the library; null when none is loaded.
  void* Handle() const { return handle_; }
  // The address of an exported symbol, or nullptr (Error() then says why).
  void* Symbol(const std::string& name);
  void Unload();
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
  std::string path_;
};

// The stem of a Windows-style library name: "Zur32.dll" -> "Zur32"; the
// files tried are lib<stem>.so and <stem>.so.
std::string LinuxLibraryStem(const std::string& windows_name);

}  // namespace lv::os
