// The records of the COM port mapping: one entry per device server with
// one record per serial port, and the rows of the mapping view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lvadmin/commap/ds_info.h"

// One serial port of a mapped server.
struct ComMapPort {
  uint16_t com_index = 0;  // COM number - 1 (0..255)
  uint8_t enabled = 0;     // 1 mapped and active
  uint8_t fifo = 0;        // 0 enable, otherwise disable
  uint8_t mode = 0;        // transmission mode: 0 hi-performance, otherwise classical
  int32_t baud_index = 0;  // into kBaudTable
  int32_t parity = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int32_t data_bits = 0;   // data bits - 5
  int32_t stop_bits = 0;   // 0 = 1, 1 = 1.5, 2 = 2
  int32_t flow = 0;        // 0 none, 1 RTS/CTS, 2 XON/XOFF
};

// One device server's mapping entry.
struct _SVRCOMINFO {
  _DS_INFO info{};         // the reach address is the server's identity here
  int32_t port_count = 0;  // from the model table, 0 for an unknown model
  uint8_t deleted = 0;     // set by a row delete, removed by the purge
  ComMapPort ports[16]{};
};

// One row of the mapping view.
struct _SVRPORTLIST {
  int32_t row = 0;
  int32_t server = 0;  // position in the working list
  int32_t port = 0;    // 0-based port index
  int32_t deleted = 0;
};

namespace lv::commap {

inline constexpr int kPortsPerServer = 16;
inline constexpr int kComNumbers = 256;
inline constexpr int kMaxStoredServers = 512;

// Baud rates by index; 12 (9600) is the default.
inline constexpr std::array<int, 17> kBaudTable = {50,   75,   110,  134,   150,   300,   600,   1200, 1800,
                                                   2400, 4800, 7200, 9600, 19200, 38400, 57600, 115200};
inline constexpr int kDefaultBaudIndex = 12;

using ComEntries = std::vector<std::unique_ptr<_SVRCOMINFO>>;

// 9600 baud, no parity, 8 data bits, 1 stop bit, no flow control, enabled.
ComMapPort DefaultMappedPort(uint16_t com_index);

// The reach address as a number whose most significant byte is the first
// octet (10.0.0.5 is 0x0A000005), as the store and the driver carry it.
uint32_t AddressNumber(const _DS_INFO& info);
uint32_t ReachIpFromNumber(uint32_t number);

// The 32-bit type field: type word and flags, as they lie in the record.
uint32_t TypeField(const _DS_INFO& info);

// Same reach address, device id and type word.
bool SameServer(const _DS_INFO& a, const _DS_INFO& b);

// Ports 0 .. port count - 1 are meaningful (never more than 16).
int UsablePorts(const _SVRCOMINFO& entry);

}  // namespace lv::commap
