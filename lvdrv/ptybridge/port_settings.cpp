/*
 * Converts between the pty's modes, the port's win.ini line and the little-endian bytes of the
 * serial I/O controls. The handflow and chars inputs start from the port's current bytes, so
 * fields a pty cannot express are kept; ModesInForce reads the controls' outputs back into modes.
 */
#include "lvdrv/ptybridge/port_settings.h"

#include <cstdlib>
#include <sstream>

#include "lvdrv/serial/serial_state.h"
#include "platform/profile/profile.h"

namespace lvdrv::ptybridge {
namespace {

using namespace lvdrv::serial;

// Little-endian: bytes 80 25 00 00 give 9600.
DWORD U32At(const Bytes& b, std::size_t at) {
  return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 | static_cast<DWORD>(b[at + 2]) << 16 |
         static_cast<DWORD>(b[at + 3]) << 24;
}

void PutU32At(Bytes& b, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool ParseNumber(const std::string& text, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 10);
  // True only when strtoul consumed the whole text, so "96x" is rejected.
  return end != nullptr && *end == '\0';
}

}  // namespace

IniLine ParseIniLine(const std::string& text) {
  IniLine line;
  std::vector<std::string> fields;
  std::stringstream in(text);
  for (std::string field; std::getline(in, field, ',');) {
    while (!field.empty() && field.front() == ' ') field.erase(field.begin());
    while (!field.empty() && field.back() == ' ') field.pop_back();
    fields.push_back(field);
  }
  unsigned long number = 0;
  if (fields.size() > 0 && ParseNumber(fields[0], number) && number > 0 && number <= 0xFFFFFFFFul) {
    line.baud = static_cast<DWORD>(number);
  }
  if (fields.size() > 1 && fields[1].size() == 1) {
    static const std::string kParities = "noems";
    // The letter's place in "noems" is the parity value: "e" gives 2, "s" gives 4; case is
    // ignored.
    auto at = kParities.find(static_cast<char>(std::tolower(static_cast<unsigned char>(fields[1][0]))));
    if (at != std::string::npos) line.parity = static_cast<BYTE>(at);
  }
  if (fields.size() > 2 && ParseNumber(fields[2], number) && number >= 5 && number <= 8) {
    line.word_length = static_cast<BYTE>(number);
  }
  // Any stop field but "1.5" or "2" keeps one stop bit. For "19200, e, 7, 2" the line is baud
  // 19200, parity 2, word length 7, stop bits 2.
  if (fields.size() > 3) {
    if (fields[3] == "1.5") line.stop_bits = 1;
    if (fields[3] == "2") line.stop_bits = 2;
  }
  return line;
}

IniLine ReadIniLine(int com) {
  char buffer[128] = {};
  std::string key = "COM" + std::to_string(com) + ":";
  GetProfileStringA("Ports", key.c_str(), "9600,n,8,1", buffer, sizeof buffer);
  return ParseIniLine(buffer);
}

Bytes BaudInput(DWORD rate) {
  Bytes out(4);
  PutU32At(out, 0, rate);
  return out;
}

Bytes LineControlInput(const PtyModes& modes, const IniLine& line) {
  BYTE stop = 0;
  // The ini line's own stop bits are not used: the pty's CSTOPB decides.
  if (modes.two_stop_bits) stop = line.word_length == 5 ? 1 : 2;
  // In SERIAL_LINE_CONTROL order: stop bits, parity, word length.
  return {stop, line.parity, line.word_length};
}

Bytes HandflowInput(const PtyModes& modes, const Bytes& current) {
  Bytes out = current;
  // A short current value is padded with zeros; bytes past offset 8 are kept as they were.
  out.resize(16, 0);
  DWORD control = U32At(out, 0);
  DWORD replace = U32At(out, 4);
  // Offset 0 is the control handshake, offset 4 the flow replace; the RTS and automatic XON/XOFF
  // bits are cleared so that each mode sets them afresh.
  replace &= ~(SERIAL_RTS_MASK | SERIAL_AUTO_TRANSMIT | SERIAL_AUTO_RECEIVE);
  if (modes.rts_cts) {
    control |= SERIAL_CTS_HANDSHAKE;
    replace |= SERIAL_RTS_HANDSHAKE;
  } else {
    control &= ~SERIAL_CTS_HANDSHAKE;
    replace |= SERIAL_RTS_CONTROL;
  }
  if (modes.xon_out) replace |= SERIAL_AUTO_TRANSMIT;
  if (modes.xon_in) replace |= SERIAL_AUTO_RECEIVE;
  PutU32At(out, 0, control);
  PutU32At(out, 4, replace);
  return out;
}

Bytes CharsInput(const PtyModes& modes, const Bytes& current) {
  Bytes out = current;
  out.resize(6, 0);
  // Offsets 4 and 5 are XonChar and XoffChar; the four characters before them are kept.
  out[4] = modes.xon;
  out[5] = modes.xoff;
  return out;
}

bool ModesInForce(const Bytes& baud, const Bytes& line, const Bytes& handflow, const Bytes& chars,
                  PtyModes& modes) {
  if (baud.size() < 4 || line.size() < 3 || handflow.size() < 16 || chars.size() < 6) return false;
  // Only the fields the port is told are set; extproc keeps the caller's value.
  modes.speed = U32At(baud, 0);
  // Any nonzero stop bits, one and a half included, read as CSTOPB.
  modes.two_stop_bits = line[0] != 0;
  modes.rts_cts = (U32At(handflow, 0) & SERIAL_CTS_HANDSHAKE) != 0;
  DWORD replace = U32At(handflow, 4);
  modes.xon_out = (replace & SERIAL_AUTO_TRANSMIT) != 0;
  modes.xon_in = (replace & SERIAL_AUTO_RECEIVE) != 0;
  modes.xon = chars[4];
  modes.xoff = chars[5];
  return true;
}

}  // namespace lvdrv::ptybridge
