// Internal status values of the library and their mapping to the results
// that callers see. Statuses travel inside the library; only the export
// boundary maps them.
#pragma once

#include <cstdint>

namespace lvapi {

enum Status : int {
  kOk = 1,
  kNotAcceptable = 0,     // reply not acceptable (session commands)
  kDisagrees = -1,        // reply disagrees with the caller's record
  kTimeout = -11,
  kSocketError = -12,
  kCancelled = -13,
  kDeviceBadArg = -14,    // device status 0xFB
  kDeviceFE = -15,        // device status 0xFE
  kDeviceBadImage = -17,  // device status 0xFC or 0xFF; an image refused
  kNoSlot = -18,
  kNoMemory = -19,
  // The file of an upload cannot be opened or read: -6, given by the
  // upload exports themselves (the mapping has no row for it).
  kFileError = -106,
};

// Results of the exports.
enum Result : std::int32_t {
  kResultOk = 1,
  kResultFailed = -1,
  kResultTimeout = -2,
  kResultSocket = -3,
  kResultCancelled = -4,
  kResultBadArg = -5,
  kResultFile = -6,
  kResultBadImage = -9,
  kResultNoFreeSlot = -10,
  kResultNoRecordMemory = -11,
  kResultNoSession = -12,
};

// The one mapping used by every export that runs an exchange.
std::int32_t MapStatus(int status);

}  // namespace lvapi
