// What a port costs in descriptors, and how the driver shares its
// open-file limit out.
//
// lvdrvd often runs under a limit of 1,024 descriptors, soft and hard. A
// port is made only while, after its own descriptors, room stays for the
// store (its lock, a file read or replaced, its folder, the event log),
// for programs on lvdrvd's socket and for a number of ports to be open at
// once; ports beyond are not made and are named. A port opens only while
// room stays for the store, so the store is always readable and writable.
#pragma once

namespace lvdrv {

struct DriverGlobals;

// An idle port: its abort event, the pty bridge's attention event and a
// wake-up event for each of its two connections (the front end's own come
// on top).
inline constexpr long kPortFiles = 4;
// Of an open port, the pty bridge session's own: its wake-up and its watch
// of the slave.
// The bridge makes them once the port is open; they stay promised until it
// attaches (or the port closes), so that no other port's open counts them
// as free meanwhile.
inline constexpr long kBridgeSessionFiles = 2;
// An open port on top: its two connections and the bridge session's.
inline constexpr long kOpenPortFiles = 2 + kBridgeSessionFiles;
// The store's lock, a file read or its replacement, its folder, the event
// log, with room to spare.
inline constexpr long kStoreFiles = 8;
// Programs on lvdrvd's socket (the administrator's control requests);
// those connected now hold part of it.
inline constexpr long kClientFiles = 4;
// Ports that can be open at once, however many ports are made.
inline constexpr long kOpenPortsKept = 16;

// The descriptors a port takes, its front end's included.
long ConfigPortFiles(const DriverGlobals& globals);

// Descriptors promised to a port being made or a port being opened, from
// the check until they are made: ports opened at the same moment never
// count the same free descriptors twice. False when there is no room.
class FilesPromise {
 public:
  // A port to make, beside what is kept free for the store, programs and
  // open ports.
  static FilesPromise ForPort(DriverGlobals& globals);
  // A port to open, beside what is kept free for the store.
  static FilesPromise ForSession(DriverGlobals& globals);
  ~FilesPromise();
  FilesPromise(const FilesPromise&) = delete;
  FilesPromise& operator=(const FilesPromise&) = delete;
  explicit operator bool() const { return granted_; }
  // Keeps `count` of a granted promise past this object's end, for
  // descriptors made later; the count kept (0 when none was granted).
  // FilesRelease gives it back.
  long Keep(long count);

 private:
  FilesPromise(DriverGlobals& globals, long needed, long kept_free);
  DriverGlobals& globals_;
  long needed_;
  bool granted_ = false;
};

// Gives back what a promise kept.
void FilesRelease(DriverGlobals& globals, long count);

}  // namespace lvdrv
