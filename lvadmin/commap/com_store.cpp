/*
 * Picks the store layout by OS class: class 1 gets the 9x layout, the only one given the previous
 * table, and any other class gets the NT layout.
 */
#include "lvadmin/commap/com_store.h"

#include "lvadmin/commap/store_9x.h"
#include "lvadmin/commap/store_nt.h"
#include "platform/os/os_class.h"

namespace lv::commap {

StoreResult WriteComMapping(std::span<const _SVRCOMINFO> table, std::span<const _SVRCOMINFO> previous) {
  if (lv::os::OsClass() == 1) return WriteComMapping9x(table, previous);
  return WriteComMappingNt(table);
}

int ReadComMapping(std::span<_SVRCOMINFO> table, const ModelLookup& models) {
  if (lv::os::OsClass() == 1) return ReadComMapping9x(table, models);
  return ReadComMappingNt(table, models);
}

}  // namespace lv::commap
