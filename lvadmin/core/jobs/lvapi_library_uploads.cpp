// The upload-and-download group of the device library: firmware and file
// uploads over the logged-in session, with the progress callback, and the
// device log read.
#include "lvadmin/core/jobs/lvapi_library.h"

namespace lv::core {

std::int32_t LvapiLibrary::Upgrade(std::int32_t h, const char* path) { return dsc_Upgrade(h, path); }
std::int32_t LvapiLibrary::UpgradeFile(std::int32_t h, const char* path) { return dsc_UpgradeFile(h, path); }
std::int32_t LvapiLibrary::Upgrade_WebKernel(std::int32_t h, const char* path, const void* fs_info) {
  return dsc_Upgrade_WebKernel(h, path, fs_info);
}
std::int32_t LvapiLibrary::RecvLog(std::int32_t h, void* buffer, std::int32_t size, std::int32_t* total) {
  return dsc_RecvLog(h, buffer, size, total);
}

}  // namespace lv::core
