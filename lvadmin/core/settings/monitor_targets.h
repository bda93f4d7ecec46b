// The saved monitor targets: the Server Monitor and Port Monitor devices
// kept in the sections "MonList" and "MonPortList" across runs.
//
// A target is stored as its device id, type word and reach address only;
// restoring makes (or finds) the device record through the device list,
// before any search has run. A Port Monitor target also stores one byte
// per serial port: 1 when its row is checked.
#pragma once

#include <cstdint>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/settings/registry_ini_file.h"

namespace lv::core {

// The "ip" value: the address's bytes in network order read as a
// little-endian number, so the first octet is the least significant byte.
std::uint32_t StoredIpFromAddress(std::uint32_t network_order_address);
std::uint32_t AddressFromStoredIp(std::uint32_t stored);

void RestoreServerTargets(RegistryIniFile& store, TDsList& list);
void RestorePortTargets(RegistryIniFile& store, TDsList& list);
void SaveServerTargets(RegistryIniFile& store, const TDsList& list);
void SavePortTargets(RegistryIniFile& store, const TDsList& list);

}  // namespace lv::core
