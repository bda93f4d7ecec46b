/*
 * Decides whether two device information records describe the same device and merges a new report
 * into a held record. Matching requires the same id and type and then compares MACs, and a new
 * report with an all-zero MAC keeps the held MAC and addresses.
 */
#include "lvadmin/core/devices/device_identity.h"

#include <cstdint>
#include <cstring>

namespace lv::core {

bool MacIsZero(const _DS_INFO& info) {
  for (std::uint8_t byte : info.mac) {
    if (byte != 0) return false;
  }
  return true;
}

namespace {

bool MacEqual(const _DS_INFO& a, const _DS_INFO& b) {
  return std::memcmp(a.mac, b.mac, sizeof a.mac) == 0;
}

}  // namespace

bool IsSameDevice(const _DS_INFO& n, const _DS_INFO& h) {
  if (n.dev_id != h.dev_id || n.dev_type != h.dev_type) return false;
  // At a different reach address, only a MAC can prove identity, so an all-zero new MAC never
  // matches.
  if (n.reach_ip != h.reach_ip) return !MacIsZero(n) && MacEqual(n, h);
  if (MacIsZero(n) || MacIsZero(h)) return true;
  return MacEqual(n, h);
}

void UpdateDeviceInfo(_DS_INFO& held, const _DS_INFO& reported) {
  // If the new MAC is non-zero, or the held MAC is zero and so has nothing to keep, the report is
  // copied whole.
  if (!MacIsZero(reported) || MacIsZero(held)) {
    held = reported;
    return;
  }
  _DS_INFO merged = reported;
  std::memcpy(merged.mac, held.mac, sizeof merged.mac);
  merged.dev_ip = held.dev_ip;
  merged.local_ip = held.local_ip;
  held = merged;
}

}  // namespace lv::core
