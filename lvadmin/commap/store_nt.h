// The NT layout of the driver's parameters:
// HKLM\SYSTEM\CurrentControlSet\Services\lvdrv\Parameters with Servers,
// SessionRecovery, OpenTimeOut, ResentTimeOut, Ports and one ServerN
// subkey per server (APID, HWID, IPAddress and four 16-byte port tables).
#pragma once

#include <span>

#include "lvadmin/commap/com_store.h"

namespace lv::commap {

inline constexpr const char* kNtParametersKey = "SYSTEM\\CurrentControlSet\\Services\\lvdrv\\Parameters";

// Writes the table without a transaction of its own: inside the caller's
// transaction, or value by value when there is none.
StoreResult WriteNtParameters(std::span<const _SVRCOMINFO> table);
// The whole write in one store transaction.
StoreResult WriteComMappingNt(std::span<const _SVRCOMINFO> table);

int ReadComMappingNt(std::span<_SVRCOMINFO> table, const ModelLookup& models);

}  // namespace lv::commap
