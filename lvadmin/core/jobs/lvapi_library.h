// The device library of the running program: the lvapi exports this build
// links. Functions of groups not yet exported stay unbound (their calls
// fail with kLibraryUnbound).
#pragma once

#include "lvadmin/core/jobs/device_library.h"

namespace lv::core {

class LvapiLibrary : public DeviceLibrary {
 public:
  // Frame and handles.
  std::int32_t Attach(const _DS_INFO* info, std::int32_t* handle) override;
  std::int32_t Detach(std::int32_t h) override;
  std::int32_t GetDSINFO(std::int32_t h, _DS_INFO* info) override;
  std::int32_t LibSetProc(std::int32_t h, DSC_PROGRESS_PROC proc, std::int32_t user) override;
  std::int32_t LibSetUpgTimeout(std::int32_t h, std::int32_t ms) override;
};

}  // namespace lv::core
