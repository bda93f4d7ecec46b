// The serial I/O-control codes a port serves (device type 0x1B, buffered).
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

namespace lvdrv::serial {

constexpr DWORD SerialCode(DWORD function) { return 0x1B0000 | function << 2; }

inline constexpr DWORD IOCTL_SERIAL_SET_BAUD_RATE = SerialCode(1);
inline constexpr DWORD IOCTL_SERIAL_SET_QUEUE_SIZE = SerialCode(2);
inline constexpr DWORD IOCTL_SERIAL_SET_LINE_CONTROL = SerialCode(3);
inline constexpr DWORD IOCTL_SERIAL_SET_BREAK_ON = SerialCode(4);
inline constexpr DWORD IOCTL_SERIAL_SET_BREAK_OFF = SerialCode(5);
inline constexpr DWORD IOCTL_SERIAL_IMMEDIATE_CHAR = SerialCode(6);
inline constexpr DWORD IOCTL_SERIAL_SET_TIMEOUTS = SerialCode(7);
inline constexpr DWORD IOCTL_SERIAL_GET_TIMEOUTS = SerialCode(8);
inline constexpr DWORD IOCTL_SERIAL_SET_DTR = SerialCode(9);
inline constexpr DWORD IOCTL_SERIAL_CLR_DTR = SerialCode(10);
inline constexpr DWORD IOCTL_SERIAL_RESET_DEVICE = SerialCode(11);
inline constexpr DWORD IOCTL_SERIAL_SET_RTS = SerialCode(12);
inline constexpr DWORD IOCTL_SERIAL_CLR_RTS = SerialCode(13);
inline constexpr DWORD IOCTL_SERIAL_SET_XOFF = SerialCode(14);
inline constexpr DWORD IOCTL_SERIAL_SET_XON = SerialCode(15);
inline constexpr DWORD IOCTL_SERIAL_GET_WAIT_MASK = SerialCode(16);
inline constexpr DWORD IOCTL_SERIAL_SET_WAIT_MASK = SerialCode(17);
inline constexpr DWORD IOCTL_SERIAL_WAIT_ON_MASK = SerialCode(18);
inline constexpr DWORD IOCTL_SERIAL_PURGE = SerialCode(19);
inline constexpr DWORD IOCTL_SERIAL_GET_BAUD_RATE = SerialCode(20);
inline constexpr DWORD IOCTL_SERIAL_GET_LINE_CONTROL = SerialCode(21);
inline constexpr DWORD IOCTL_SERIAL_GET_CHARS = SerialCode(22);
inline constexpr DWORD IOCTL_SERIAL_SET_CHARS = SerialCode(23);
inline constexpr DWORD IOCTL_SERIAL_GET_HANDFLOW = SerialCode(24);
inline constexpr DWORD IOCTL_SERIAL_SET_HANDFLOW = SerialCode(25);
inline constexpr DWORD IOCTL_SERIAL_GET_MODEMSTATUS = SerialCode(26);
inline constexpr DWORD IOCTL_SERIAL_GET_COMMSTATUS = SerialCode(27);
inline constexpr DWORD IOCTL_SERIAL_XOFF_COUNTER = SerialCode(28);
inline constexpr DWORD IOCTL_SERIAL_GET_PROPERTIES = SerialCode(29);
inline constexpr DWORD IOCTL_SERIAL_GET_DTRRTS = SerialCode(30);
inline constexpr DWORD IOCTL_SERIAL_LSRMST_INSERT = SerialCode(31);
inline constexpr DWORD IOCTL_SERIAL_CONFIG_SIZE = SerialCode(32);
inline constexpr DWORD IOCTL_SERIAL_GET_COMMCONFIG = SerialCode(33);
inline constexpr DWORD IOCTL_SERIAL_SET_COMMCONFIG = SerialCode(34);
inline constexpr DWORD IOCTL_SERIAL_GET_STATS = SerialCode(35);
inline constexpr DWORD IOCTL_SERIAL_CLEAR_STATS = SerialCode(36);
inline constexpr DWORD IOCTL_SERIAL_GET_MODEM_CONTROL = SerialCode(37);
inline constexpr DWORD IOCTL_SERIAL_SET_MODEM_CONTROL = SerialCode(38);
inline constexpr DWORD IOCTL_SERIAL_SET_FIFO_CONTROL = SerialCode(39);

// Private codes.
inline constexpr DWORD IOCTL_LVDRV_VERSION = 0x1B2000;
inline constexpr DWORD IOCTL_LVDRV_LINE_INPUT = 0x1B2018;
inline constexpr DWORD IOCTL_LVDRV_OUT_QUEUE = 0x1B202C;
inline constexpr DWORD IOCTL_LVDRV_IN_QUEUE = 0x1B2034;
inline constexpr DWORD IOCTL_LVDRV_PEEK = 0x1B2038;
inline constexpr DWORD IOCTL_LVDRV_NOP = 0x1B203C;
// Waits until everything written has left the server: 1 when drained,
// else 0; with an 8-byte output buffer also the bytes the port still held
// to send at the end of the wait.
inline constexpr DWORD IOCTL_LVDRV_WAIT_DRAINED = 0x1B2078;
inline constexpr DWORD kLvdrvVersion = 0x405;

// Private codes of the in-process pty bridge, refused to programs on the
// daemon's socket (the numbers they carry are descriptors of lvdrvd).
// Attach: from now on the bridge reads the data connection on demand; the
// output is the eventfd that tells it to ask again (4 bytes).
inline constexpr DWORD IOCTL_LVDRV_BRIDGE_ATTACH = 0x1B2F00;
// Read now: [socket, int32][state, kBridge* bits][the bytes].
inline constexpr DWORD IOCTL_LVDRV_BRIDGE_READ = 0x1B2F04;
inline constexpr std::size_t kBridgeReadHeader = 8;
inline constexpr DWORD kBridgeDataConnected = 0x1;
// The port holds bytes to send that wait for the connection (or for a
// reconnect's flush to be answered).
inline constexpr DWORD kBridgeOutputHeld = 0x2;
// A purge (the mask of PURGE) whose receive clear asks the server to drop
// its receive buffer and ends with its answer, without the settle: the
// bridge drops what reaches the port before that answer itself.
inline constexpr DWORD IOCTL_LVDRV_BRIDGE_PURGE = 0x1B2F08;
constexpr bool IsBridgeOnlyCode(DWORD code) {
  return code == IOCTL_LVDRV_BRIDGE_ATTACH || code == IOCTL_LVDRV_BRIDGE_READ || code == IOCTL_LVDRV_BRIDGE_PURGE;
}

// Purge mask bits.
inline constexpr DWORD SERIAL_PURGE_TXABORT = 0x01;
inline constexpr DWORD SERIAL_PURGE_RXABORT = 0x02;
inline constexpr DWORD SERIAL_PURGE_TXCLEAR = 0x04;
inline constexpr DWORD SERIAL_PURGE_RXCLEAR = 0x08;

}  // namespace lvdrv::serial
