// Digital I/O: the number of channels, and the channels' modes and states,
// read by UDP and set over the session.
#include "lvapi/handle_table.h"
#include "lvapi/lvapi.h"
#include "lvapi/query.h"
#include "lvapi/setting.h"
#include "lvapi/status.h"

namespace {

constexpr int kChannels = 4;
// Type words 0x72xx (record byte 5 is 0x72) have four channels.
constexpr std::uint8_t kDioModelByte = 0x72;

// Channels first .. first + count - 1 must lie in 0..3; a negative first
// or count would shift or index outside them.
bool ValidChannels(int32_t first, int32_t count) {
  return first >= 0 && count >= 0 && first + count <= kChannels;
}

// Byte 20: several channels; 21: the first; 22: how many. The reply's byte
// 23 is a mask over channels 0..3.
int32_t ReadChannels(int32_t h, std::uint8_t key, int32_t first, int32_t count, int32_t* out) {
  if (out == nullptr || !ValidChannels(first, count)) return lvapi::kResultBadArg;
  lvapi::QueryRequest request = lvapi::QueryRequest(key, 24)
                                    .Byte(count > 1 ? 1 : 0)
                                    .Byte(static_cast<std::uint8_t>(first))
                                    .Byte(static_cast<std::uint8_t>(count));
  return lvapi::QueryExport(h, request, [&](const lvapi::QueryReply& reply) {
    const std::uint8_t mask = reply.Byte(23);
    for (int k = 0; k < count; ++k) out[k] = mask & (1 << (first + k));
  });
}

// Byte 4: several channels; 5: the first; 6: how many; 7: bit first + k
// set when element k is non-zero.
int32_t WriteChannels(int32_t h, std::uint8_t command, int32_t first, int32_t count,
                      const int32_t* values) {
  const bool args_ok = values != nullptr && ValidChannels(first, count);
  return lvapi::SettingExport(h, args_ok, [&] {
    std::uint8_t mask = 0;
    for (int k = 0; k < count; ++k) {
      if (values[k] != 0) mask = static_cast<std::uint8_t>(mask | (1 << (first + k)));
    }
    return lvapi::SessionRequest(command, 8)
        .Byte(4, count > 1 ? 1 : 0)
        .Byte(5, static_cast<std::uint8_t>(first))
        .Byte(6, static_cast<std::uint8_t>(count))
        .Byte(7, mask);
  });
}

}  // namespace

extern "C" {

int32_t dsc_GetMaxDIO(int32_t h, int32_t* channels) {
  if (channels == nullptr) return lvapi::kResultBadArg;
  auto view = lvapi::HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  const auto* record = reinterpret_cast<const std::uint8_t*>(&view->record);
  *channels = record[5] == kDioModelByte ? kChannels : 0;
  return lvapi::kResultOk;
}

int32_t dsc_GetDIOMode(int32_t h, int32_t first, int32_t count, int32_t* modes) {
  return ReadChannels(h, 0x62, first, count, modes);
}

int32_t dsc_GetDIOState(int32_t h, int32_t first, int32_t count, int32_t* states) {
  return ReadChannels(h, 0x63, first, count, states);
}

int32_t dsc_SetDIOMode(int32_t h, int32_t first, int32_t count, const int32_t* modes) {
  return WriteChannels(h, 0x62, first, count, modes);
}

int32_t dsc_SetDIOState(int32_t h, int32_t first, int32_t count, const int32_t* states) {
  return WriteChannels(h, 0x63, first, count, states);
}

}  // extern "C"
