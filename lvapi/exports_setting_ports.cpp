// Serial-port settings over the session: line settings, FIFO, interface,
// name, operation mode, data packing, inactivity and keep-alive times,
// driver mode, TCP server and client modes, UDP mode and port alert.
// Port 0 addresses every port, 1..16 one port.
#include <cstring>

#include "lvapi/handle_table.h"
#include "lvapi/lvapi.h"
#include "lvapi/setting.h"
#include "lvapi/status.h"

using lvapi::SessionRequest;
using lvapi::SettingExport;
using lvapi::ValidPort;

namespace {

// Models with type words 0x72xx know baud indices 0..17 only.
constexpr std::uint8_t kSmallBaudModel = 0x72;
constexpr std::int32_t kSmallBaudLimit = 18;

// Port at 4, the value byte at 5 (the rest of `length` zero).
std::int32_t PortByte(std::int32_t h, std::uint8_t command, std::int32_t port,
                      std::int32_t value, std::size_t length = 6) {
  return SettingExport(h, ValidPort(port), [&] {
    return SessionRequest(command, length)
        .Byte(4, static_cast<std::uint8_t>(port))
        .Byte(5, static_cast<std::uint8_t>(value));
  });
}

// The low 16 bits, zero-extended to the 32-bit value at 8.
std::int32_t PortTime(std::int32_t h, std::uint8_t command, std::int32_t port,
                      std::int32_t value) {
  return SettingExport(h, ValidPort(port), [&] {
    return SessionRequest(command, 12)
        .Byte(4, static_cast<std::uint8_t>(port))
        .Le32(8, static_cast<std::uint16_t>(value));
  });
}

// A port record: port at 4, then `fill` writes the request.
template <typename Fill>
std::int32_t PortRecord(std::int32_t h, std::uint8_t command, std::size_t length,
                        std::int32_t port, const void* record, Fill fill) {
  if (record == nullptr) return lvapi::kResultBadArg;
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  return SettingExport(h, ValidPort(port), [&] {
    SessionRequest request(command, length);
    request.Byte(4, static_cast<std::uint8_t>(port));
    fill(request, bytes);
    return request;
  });
}

}  // namespace

extern "C" {

int32_t dsc_SetSerialIOCtl(int32_t h, int32_t port, int32_t baud_index, int32_t line,
                           int32_t flow) {
  // The model check reads the handle's record, so the handle comes first;
  // the model check itself comes before the session check.
  auto view = lvapi::HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  const auto* record = reinterpret_cast<const std::uint8_t*>(&view->record);
  if (record[5] == kSmallBaudModel && baud_index >= kSmallBaudLimit) return lvapi::kResultBadArg;
  return SettingExport(h, ValidPort(port), [&] {
    return SessionRequest(0x31, 8)
        .Byte(4, static_cast<std::uint8_t>(port))
        .Byte(5, static_cast<std::uint8_t>(baud_index))
        .Byte(6, static_cast<std::uint8_t>(line))
        .Byte(7, static_cast<std::uint8_t>(flow));
  });
}

int32_t dsc_SetSerialFIFO(int32_t h, int32_t port, int32_t value) {
  return PortByte(h, 0x32, port, value);
}

int32_t dsc_SetSerialInterface(int32_t h, int32_t port, int32_t value) {
  return PortByte(h, 0x34, port, value);
}

int32_t dsc_SetSerialPortName(int32_t h, int32_t port, const char* name) {
  if (name == nullptr) return lvapi::kResultBadArg;
  return SettingExport(h, ValidPort(port), [&] {
    return SessionRequest(0x37, 24).Byte(4, static_cast<std::uint8_t>(port)).Text(8, name, 15);
  });
}

int32_t dsc_SetOPMode(int32_t h, int32_t port, int32_t mode) {
  return PortByte(h, 0x41, port, mode, 8);
}

int32_t dsc_SetDataPacking(int32_t h, int32_t port, const void* packing8) {
  return PortRecord(h, 0x42, 12, port, packing8, [](SessionRequest& r, const std::uint8_t* b) {
    r.Raw(5, b, 3).Raw(8, b + 4, 4);
  });
}

int32_t dsc_SetInactivityTime(int32_t h, int32_t port, int32_t value) {
  return PortTime(h, 0x44, port, value);
}

int32_t dsc_SetTCPAlive(int32_t h, int32_t port, int32_t value) {
  return PortTime(h, 0x45, port, value);
}

int32_t dsc_SetDriverMode(int32_t h, int32_t port, const uint8_t* mode) {
  return PortRecord(h, 0x46, 6, port, mode,
                    [](SessionRequest& r, const std::uint8_t* b) { r.Byte(5, b[0]); });
}

int32_t dsc_SetTCPSvrMode(int32_t h, int32_t port, const void* server8) {
  return PortRecord(h, 0x47, 13, port, server8, [](SessionRequest& r, const std::uint8_t* b) {
    r.Raw(8, b, 4).Byte(12, b[4]);
  });
}

int32_t dsc_SetTCPCliMode(int32_t h, int32_t port, const void* client172) {
  return PortRecord(h, 0x48, 176, port, client172, [](SessionRequest& r, const std::uint8_t* b) {
    r.Byte(5, b[168]);
    for (std::size_t i = 0; i < 4; ++i) {
      r.Text(8 + 40 * i, reinterpret_cast<const char*>(b + 40 * i), 39);
    }
    r.Raw(168, b + 160, 8);
  });
}

int32_t dsc_SetUDPMode(int32_t h, int32_t port, const void* udp52) {
  return PortRecord(h, 0x49, 58, port, udp52, [](SessionRequest& r, const std::uint8_t* b) {
    r.Raw(8, b, 48).Raw(56, b + 48, 2);
  });
}

int32_t dsc_SetPortAlert(int32_t h, int32_t port, const void* alert4) {
  return PortRecord(h, 0x53, 12, port, alert4,
                    [](SessionRequest& r, const std::uint8_t* b) { r.Raw(8, b, 3); });
}

}  // extern "C"
