// Serial settings of the mapped COM numbers in win.ini [Ports]:
// "COM5:=9600,n,8,1 " (baud rate, parity, data bits, stop bits, flow).
#pragma once

#include <string>
#include <string_view>

#include "lvadmin/commap/com_map_types.h"

namespace lv::commap {

inline constexpr const char* kDefaultPortsLine = "9600,n,8,1";

// "COM5:" for COM number 5.
std::string PortsKey(int com_number);

// The value written for a port: the rate and four suffixes, exactly
// (stop bits 2 and no flow control each carry a blank).
std::string FormatPortsLine(const ComMapPort& port);

// Fills baud, parity, data, stop and flow of port from a value.
void ParsePortsLine(std::string_view line, ComMapPort& port);

// Reads the line of a COM number into port; a missing or blank line is
// read as "9600,n,8,1" and written back. False when the write-back failed.
bool ReadPortSettings(int com_number, ComMapPort& port);
// False when win.ini could not be written.
bool WritePortSettings(int com_number, const ComMapPort& port);

}  // namespace lv::commap
