// The device search export.
#include <mutex>

#include "lvapi/library.h"
#include "lvapi/lvapi.h"
#include "lvapi/search.h"
#include "lvapi/status.h"

// A null callback is rejected before the library is started, and the search runs under the
// library's search lock, so concurrent searches run one after another.
extern "C" int32_t dsc_EnumSearch(uint32_t target, DSC_SEARCH_PROC callback) {
  if (callback == nullptr) return lvapi::kResultBadArg;
  lvapi::Library& library = lvapi::Library::Instance();
  if (!library.EnsureStarted()) return lvapi::kResultSocket;
  std::lock_guard lock(library.SearchLock());
  int status = lvapi::RunSearch(target, callback, library.LocalAddresses(),
                                library.SearchOptions());
  return lvapi::MapStatus(status);
}
