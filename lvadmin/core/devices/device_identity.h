// Telling whether two device information records name the same device.
#pragma once

#include "lvapi/lvapi.h"

namespace lv::core {

bool MacIsZero(const _DS_INFO& info);

// The identity rule for a new record n against a held record h: same device
// id and type word; at another reach address only equal non-zero MACs
// match; at the same address a zero MAC on either side matches, two
// non-zero MACs must be equal.
bool IsSameDevice(const _DS_INFO& n, const _DS_INFO& h);

// Copies a newly reported record over a held one. When the new record's MAC
// is all zero (a saved target, a configured COM port, an add by address) it
// knows nothing of the device's identity, so the held MAC, device IP and
// local interface are kept.
void UpdateDeviceInfo(_DS_INFO& held, const _DS_INFO& reported);

}  // namespace lv::core
