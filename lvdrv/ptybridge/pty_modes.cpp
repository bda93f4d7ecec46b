// termios2 from the kernel's headers: glibc's termios cannot carry a rate
// off its table. This file must not include <termios.h>.
#include "lvdrv/ptybridge/pty_modes.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace lvdrv::ptybridge {
namespace {

// TCGETS2 and TCSETS2 carry termios2, whose c_ispeed and c_ospeed hold any rate in baud.
bool Get(int fd, termios2& t) { return ::ioctl(fd, TCGETS2, &t) == 0; }
bool Set(int fd, const termios2& t) { return ::ioctl(fd, TCSETS2, &t) == 0; }

void SetFlag(tcflag_t& flags, tcflag_t bit, bool on) {
  if (on) {
    flags |= bit;
  } else {
    flags &= ~bit;
  }
}

void PutSpeed(termios2& t, std::uint32_t speed) {
  // The rate bits are cleared for output and for input (shifted by IBSHIFT) and set to BOTHER, so
  // the kernel takes the numeric speeds; 250000, off the B-constant table, works this way.
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ospeed = speed;
  t.c_ispeed = speed;
}

}  // namespace

bool ReadPtyModes(int master_fd, PtyModes& modes) {
  termios2 t{};
  if (!Get(master_fd, t)) return false;
  // Only the output speed is read; every write sets the input speed equal to it.
  modes.speed = t.c_ospeed;
  modes.two_stop_bits = (t.c_cflag & CSTOPB) != 0;
  modes.rts_cts = (t.c_cflag & CRTSCTS) != 0;
  modes.xon_out = (t.c_iflag & IXON) != 0;
  modes.xon_in = (t.c_iflag & IXOFF) != 0;
  modes.xon = t.c_cc[VSTART];
  modes.xoff = t.c_cc[VSTOP];
  modes.extproc = (t.c_lflag & EXTPROC) != 0;
  return true;
}

bool WritePtyModes(int master_fd, const PtyModes& modes) {
  termios2 t{};
  if (!Get(master_fd, t)) return false;
  PutSpeed(t, modes.speed);
  SetFlag(t.c_cflag, CSTOPB, modes.two_stop_bits);
  SetFlag(t.c_cflag, CRTSCTS, modes.rts_cts);
  SetFlag(t.c_iflag, IXON, modes.xon_out);
  SetFlag(t.c_iflag, IXOFF, modes.xon_in);
  SetFlag(t.c_lflag, EXTPROC, modes.extproc);
  t.c_cc[VSTART] = modes.xon;
  t.c_cc[VSTOP] = modes.xoff;
  return Set(master_fd, t);
}

bool MakeRawPty(int master_fd, std::uint32_t speed) {
  termios2 t{};
  if (!Get(master_fd, t)) return false;
  // What cfmakeraw does.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  // CLOCAL ignores the modem control lines and CREAD enables receiving; eight data bits, no
  // parity.
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  // VMIN 1 and VTIME 0: a read waits for at least one byte, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  PutSpeed(t, speed);
  return Set(master_fd, t);
}

}  // namespace lvdrv::ptybridge
