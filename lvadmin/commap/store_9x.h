// The 9x layout: the administrator's own parameter key
// HKLM\SoftWare\TESK\Lvdrv\Parameters (ServerN\PortNNNN), one
// Plug-and-Play port entry under Enum\Root\Ports with its class key under
// System\CurrentControlSet\Services\Class\Ports per enabled port, and the
// ports' values in HARDWARE\DEVICEMAP\SERIALCOMM. Written as the
// difference from the previous table.
#pragma once

#include <span>

#include "lvadmin/commap/com_store.h"

namespace lv::commap {

inline constexpr const char* k9xParametersKey = "SoftWare\\TESK\\Lvdrv\\Parameters";
inline constexpr const char* k9xEnumPortsKey = "Enum\\Root\\Ports";
inline constexpr const char* k9xClassKey = "System\\CurrentControlSet\\Services\\Class";
inline constexpr const char* kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The whole write in one store transaction.
StoreResult WriteComMapping9x(std::span<const _SVRCOMINFO> table, std::span<const _SVRCOMINFO> previous);

int ReadComMapping9x(std::span<_SVRCOMINFO> table, const ModelLookup& models);

}  // namespace lv::commap
