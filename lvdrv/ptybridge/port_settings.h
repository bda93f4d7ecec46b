// Between a pty's modes and the port's serial settings: the inputs of the
// serial I/O controls a program's termios change becomes, and the modes
// that show the port's settings in force.
//
// A pty carries neither data bits nor parity; they come from the port's
// win.ini line ([Ports] "COMn:" = "baud,parity,data,stop[,flow]").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lvdrv/ptybridge/pty_modes.h"
#include "platform/win32/types.h"

namespace lvdrv::ptybridge {

using Bytes = std::vector<std::uint8_t>;

// Values as SERIAL_LINE_CONTROL holds them: parity 0 none, 1 odd, 2 even,
// 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct IniLine {
  DWORD baud = 9600;
  BYTE parity = 0;
  BYTE word_length = 8;
  BYTE stop_bits = 0;
};

// A missing or malformed field keeps its "9600,n,8,1" default.
IniLine ParseIniLine(const std::string& text);
IniLine ReadIniLine(int com);

Bytes BaudInput(DWORD rate);
// Two stop bits become one and a half with five data bits, the only long
// stop a five-bit character has.
Bytes LineControlInput(const PtyModes& modes, const IniLine& line);
// SET_HANDFLOW's 16 bytes from the current ones: CRTSCTS is CTS handshake
// with RTS handshake, else RTS on; IXON automatic transmit, IXOFF receive.
Bytes HandflowInput(const PtyModes& modes, const Bytes& current);
// SET_CHARS' 6 bytes from the current ones with XON and XOFF replaced.
Bytes CharsInput(const PtyModes& modes, const Bytes& current);

// The modes that show the settings of GET_BAUD_RATE, GET_LINE_CONTROL,
// GET_HANDFLOW and GET_CHARS; false when one is short.
bool ModesInForce(const Bytes& baud, const Bytes& line, const Bytes& handflow, const Bytes& chars,
                  PtyModes& modes);

}  // namespace lvdrv::ptybridge
