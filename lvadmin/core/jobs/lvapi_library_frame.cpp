/*
 * Binds the frame methods of the library seam to their dsc_ exports one to one: each wrapper
 * passes its arguments in the same order and returns the export's result code unchanged, adding no
 * state and no checks.
 */
#include "lvadmin/core/jobs/lvapi_library.h"

namespace lv::core {

std::int32_t LvapiLibrary::Attach(const _DS_INFO* info, std::int32_t* handle) { return dsc_Attach(info, handle); }
std::int32_t LvapiLibrary::Detach(std::int32_t h) { return dsc_Detach(h); }
std::int32_t LvapiLibrary::GetDSINFO(std::int32_t h, _DS_INFO* info) { return dsc_GetDSINFO(h, info); }
std::int32_t LvapiLibrary::LibSetProc(std::int32_t h, DSC_PROGRESS_PROC proc, std::int32_t user) {
  return dsc_LibSetProc(h, proc, user);
}
std::int32_t LvapiLibrary::LibSetUpgTimeout(std::int32_t h, std::int32_t ms) { return dsc_LibSetUpgTimeout(h, ms); }

}  // namespace lv::core
