/*
 * Loads shared libraries with dlopen and looks up their symbols with dlsym. Load maps a Windows
 * library name to lib<stem>.so and <stem>.so, then tries every folder of LV_LIBDIR, then the
 * program's folder, then the bare names through the system loader. LoadFile loads one given path.
 * The object owns the handle: Unload, the destructor and move assignment close it, and a move
 * takes it from its source. Each failure leaves its reason in error_.
 */
#include "platform/os/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/os/program_files.h"

namespace lv::os {
namespace {

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  // LV_LIBDIR is split on ':'; empty pieces such as the middle of "a::b" are skipped.
  if (const char* dirs = std::getenv("LV_LIBDIR")) {
    std::stringstream list(dirs);
    std::string folder;
    while (std::getline(list, folder, ':')) {
      if (!folder.empty()) folders.push_back(folder);
    }
  }
  const std::string own = ProgramFolder();
  if (!own.empty()) folders.push_back(own);
  return folders;
}

}  // namespace

std::string LinuxLibraryStem(const std::string& windows_name) {
  std::string stem = std::filesystem::path(windows_name).filename().string();
  const std::string dll = ".dll";
  // The suffix is matched in any case, so "Zur32.DLL" gives "Zur32"; a name that is just ".dll",
  // or has no such suffix, stays whole.
  if (stem.size() > dll.size()) {
    std::string tail = stem.substr(stem.size() - dll.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == dll) stem.resize(stem.size() - dll.size());
  }
  return stem;
}

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(other.handle_), error_(std::move(other.error_)), path_(std::move(other.path_)) {
  // Nulled so the moved-from object's destructor does not close the library.
  other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = other.handle_;
    error_ = std::move(other.error_);
    path_ = std::move(other.path_);
    other.handle_ = nullptr;
  }
  return *this;
}

bool DynamicLibrary::Load(const std::string& windows_name) {
  Unload();
  const std::string stem = LinuxLibraryStem(windows_name);
  const std::vector<std::string> names = {"lib" + stem + ".so", stem + ".so"};
  std::vector<std::string> candidates;
  for (const auto& folder : SearchFolders()) {
    for (const auto& name : names) candidates.push_back(folder + "/" + name);
  }
  // Bare names come last and are left to dlopen's own search path.
  for (const auto& name : names) candidates.push_back(name);

  std::string last_error;
  for (const auto& candidate : candidates) {
    // A path with a folder that does not exist is skipped without dlopen, so last_error keeps the
    // reason of a file that exists but failed to load.
    if (candidate.find('/') != std::string::npos && access(candidate.c_str(), F_OK) != 0) continue;
    // Clears any earlier error so the text read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here rather than at
    // its first call; RTLD_LOCAL keeps the library's symbols from serving later loads.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
      handle_ = handle;
      path_ = candidate;
      error_.clear();
      return true;
    }
    if (const char* why = dlerror()) last_error = why;
  }
  error_ = "library " + windows_name + " not found (looked for lib" + stem + ".so and " + stem +
           ".so in LV_LIBDIR, beside the program and in the system's library path)";
  // The reason of the last failed dlopen is appended.
  if (!last_error.empty()) error_ += ": " + last_error;
  return false;
}

bool DynamicLibrary::LoadFile(const std::string& path) {
  Unload();
  // A name without a folder: the program's own folder's file, else what the
  // system loader finds in its search path. Never the current folder's: it
  // may be a shared folder where another user put a library of that name.
  std::string file = path;
  if (path.find('/') == std::string::npos) {
    const std::string own = ProgramOwnFile(path);
    // When the program's folder is unknown or lacks the file, the bare name goes to dlopen's own
    // search.
    if (!own.empty() && access(own.c_str(), F_OK) == 0) file = own;
  }
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error_ = "library " + path + " could not be loaded" + (why ? std::string(": ") + why : "");
    return false;
  }
  handle_ = handle;
  path_ = file;
  error_.clear();
  return true;
}

void* DynamicLibrary::Symbol(const std::string& name) {
  if (handle_ == nullptr) {
    error_ = "no library loaded";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name.c_str());
  if (address == nullptr) {
    const char* why = dlerror();
    // The address is still returned as null; error_ names the symbol and the library's path.
    error_ = "symbol " + name + " not found in " + path_ + (why ? std::string(": ") + why : "");
  }
  return address;
}

void DynamicLibrary::Unload() {
  // error_ is left as is, so Error() still explains an earlier failure.
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

}  // namespace lv::os
