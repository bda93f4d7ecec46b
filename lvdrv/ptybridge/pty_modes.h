// What a program can set on a pseudo-terminal that the bridge passes on,
// read from and written to the pty's master (whose termios calls reach
// the slave's settings). Any rate, through the kernel's termios2.
#pragma once

#include <cstdint>

namespace lvdrv::ptybridge {

struct PtyModes {
  std::uint32_t speed = 9600;  // output speed; 0 is the "hang up" rate
  bool two_stop_bits = false;  // CSTOPB
  bool rts_cts = false;        // CRTSCTS
  bool xon_out = false;        // IXON: honour XON/XOFF from the far end
  bool xon_in = false;         // IXOFF: send XON/XOFF
  std::uint8_t xon = 0x11;     // VSTART
  std::uint8_t xoff = 0x13;    // VSTOP
  bool extproc = false;        // the slave reports its changes to the master

  // Equal in what the port is told (EXTPROC is the bridge's own).
  bool SameSettings(const PtyModes& other) const {
    return speed == other.speed && two_stop_bits == other.two_stop_bits && rts_cts == other.rts_cts &&
           xon_out == other.xon_out && xon_in == other.xon_in && xon == other.xon && xoff == other.xoff;
  }
};

// Reads the slave's settings through the master; false on failure.
bool ReadPtyModes(int master_fd, PtyModes& modes);
// Writes them, leaving every other flag as the program set it.
bool WritePtyModes(int master_fd, const PtyModes& modes);
// Puts the slave in raw mode (as a serial program would) at `speed`.
bool MakeRawPty(int master_fd, std::uint32_t speed);

}  // namespace lvdrv::ptybridge
