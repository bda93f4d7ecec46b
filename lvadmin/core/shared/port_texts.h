// Texts the COM Mapping view and the Port Monitor view show for one port.
#pragma once

#include <cstdint>
#include <string>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

class MessageTexts;

// The COM mapping's baud table (index -> rate); 0 for an index outside it.
std::uint32_t ComBaudRate(std::uint32_t baud_index);

// "Hi-Performance"/"Classical", ", ", the "FIFO" tag, " ", "Enable"/"Disable".
// The mode and switch words are built-in texts that no message file
// changes; the "FIFO" tag is the message file's like every other tag.
std::string ComModeText(const MessageTexts& texts, std::uint32_t transmission_mode,
                        std::uint32_t fifo);

// "<baud>, <parity>, <data bits>, <stop bits>, <flow>" of a mapped port:
// baud index, parity 0..4, data bits - 5, stop bits 0..2, flow 0..2.
std::string ComSerialText(std::uint32_t baud_index, std::uint32_t parity,
                          std::uint32_t data_bits, std::uint32_t stop_bits, std::uint32_t flow);

// Port Monitor texts of port k (from 0). The caller holds the record lock
// while the monitor figures are read.
std::string SerialParamText(const DeviceSettings& s, int k);                     // "9600,N,8,1,No flowctrl"
std::string LineSignalText(const MonitorFigures& m, int k);                      // "RTS,dtr,CTS,dsr,DCD"
std::string PortStateText(const DeviceSettings& s, const MonitorFigures& m, int k);
std::string ConnectedIpText(const DeviceSettings& s, const MonitorFigures& m, int k);

}  // namespace lv::core
