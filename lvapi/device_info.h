// Key 0x01: the device's identity and address, merged into a record.
#pragma once

#include "lvapi/exchange_settings.h"
#include "lvapi/lvapi.h"

namespace lvapi {

inline constexpr std::uint8_t kKeyDeviceInfo = 0x01;
inline constexpr std::size_t kDeviceInfoReplySize = 24;

// Asks the device at record's reach address for its identity. Fields of
// *record that are zero are filled from the reply; device id, type word
// and MAC that are set must agree with it (else kDisagrees, record as it
// was).
int QueryDeviceInfo(_DS_INFO* record, const ExchangeSettings& settings);

}  // namespace lvapi
