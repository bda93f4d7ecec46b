// What a port costs in descriptors, and how the driver shares its
// open-file limit out.
//
// lvdrvd often runs under a limit of 1,024 descriptors, soft and hard. A
// port is made only while, after its own descriptors, room stays for the
// store (its lock, a file read or replaced, its folder, the event log),
// for programs on lvdrvd's socket and for a number of ports to be open at
// once; ports beyond are not made and are named. A port opens only while
// room stays for the store and for programs on the socket, so the store is
// always readable and writable and the administrator can reach the
// control device.
#pragma once

#include "lvdrv/kernel/device.h"
#include "lvdrv/kernel/open_files.h"

namespace lvdrv {

struct DriverGlobals;
struct PortExtension;

// An idle port: its abort event, the pty bridge's attention event and a
// wake-up event for each of its two connections (the front end's own come
// on top).
inline constexpr long kPortFiles = 4;
// Of an open port, the pty bridge session's own: its wake-up and its watch
// of the slave. The bridge makes them once the port is open, within what
// the open promised; what it did not make goes back when it attaches (or
// the port closes). A program on the socket makes none: they stay
// promised.
inline constexpr long kBridgeSessionFiles = 2;
// An open port on top: its two connections and the bridge session's.
inline constexpr long kOpenPortFiles = 2 + kBridgeSessionFiles;
// What the store holds at once: its lock, a file read or its replacement,
// its folder, the event log.
inline constexpr long kStoreFilesAtOnce = 4;
// The store's share, with room to spare.
inline constexpr long kStoreFiles = 2 * kStoreFilesAtOnce;
// Programs on lvdrvd's socket (the administrator's control requests);
// those connected now hold part of it.
inline constexpr long kClientFiles = 4;
// Ports that can be open at once, however many ports are made.
inline constexpr long kOpenPortsKept = 16;

// The descriptors a port takes, its front end's included.
long ConfigPortFiles(const DriverGlobals& globals);

// With the ledger's lock held: what must stay free beside the ports made
// now: the store's share, what programs on the socket do not hold yet, and
// the sessions still to come of kOpenPortsKept ports open at once (open
// sessions hold theirs already). All of it while `driver` is not loaded.
long FilesKeptBesidePortsLocked(const kernel::DriverObject& driver);

// Descriptors promised to a port being made, from the check until the end
// of the scope (what is not made by then goes back): a port is made only
// while, beside its own descriptors, room stays for the store, for
// programs on the socket (less what those connected hold already) and for
// the sessions of kOpenPortsKept ports open at once (less the sessions
// there are now, which hold theirs already). False when there is no room.
class FilesPromise {
 public:
  static FilesPromise ForPort(DriverGlobals& globals);
  ~FilesPromise();
  FilesPromise(const FilesPromise&) = delete;
  FilesPromise& operator=(const FilesPromise&) = delete;
  explicit operator bool() const { return granted_; }
  // What is left of it; the port's descriptors are made through FilesMake.
  kernel::FilesPromised& Promised() { return promised_; }

 private:
  explicit FilesPromise(DriverGlobals& globals);
  kernel::FilesPromised promised_;
  bool granted_ = false;
};

// A session of the port takes its descriptors: its two connections and
// the bridge session's are promised to the port's device, and the session
// counts as open from now on. One of the first kOpenPortsKept sessions
// takes the room the making of the ports kept for it, where only what the
// store holds at once has to stay free beside it (the store may be using
// its share right now); a session beyond those leaves the store's whole
// share and that of programs on the socket free. False when there is no
// room.
bool FilesSessionBegin(PortExtension& port);
// The session's descriptors are closed, or will not be made: what is left
// of its promise goes back, and it no longer counts as open.
void FilesSessionEnd(PortExtension& port);

}  // namespace lvdrv
