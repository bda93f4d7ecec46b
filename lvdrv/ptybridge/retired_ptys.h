// The ptys the bridge's ports let go of (remade after a hang-up, or their
// port removed), whose numbers stay taken for a while.
//
// A program's open of $LV_RUNDIR/dev/COMn reads the link (/dev/pts/N) and
// then looks N up, and the kernel gives a freed pty number to the next pty
// made, at once. An open that read the link just before it moved to the
// port's fresh pty would, were the old pty's number freed at its close,
// reach whatever pty has N by the time it looks: another port's fresh pty
// as often as not. So a pty let go of is closed (its master: the slave
// hangs up and /dev/pts/N goes, so such a late open fails with ENOENT or
// EIO, or gets the pty hung up) while a slave descriptor of it, taken from
// the master (TIOCGPTPEER, no open by name), keeps N taken for the hold
// (kDrvPtyNumberHold), far longer than an open takes.
//
// A number kept costs a descriptor. At most `most` are kept at once, and
// beyond the first only while the descriptors leave the room the driver
// keeps free (the store, programs on the socket, ports open at once). A
// hang-up waits for a number to be kept (AwaitRoom): the old pty stays
// linked and alive meanwhile, and programs that open it are hung up with
// it. A removed port's pty keeps its number only when there is room
// without waiting: a removal frees its descriptors for the next add.
//
// Any thread may call every function.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace lvdrv::ptybridge {

class RetiredPtys {
 public:
  using Clock = std::chrono::steady_clock;

  // What the numbers kept beyond the first leave free, asked with the
  // descriptor ledger's lock held (the room the driver keeps now).
  using KeptFree = std::function<long()>;
  // `hold`: how long a number stays taken; `most`: numbers kept at once.
  RetiredPtys(std::chrono::milliseconds hold, std::size_t most, KeptFree kept_free);
  ~RetiredPtys() { ReleaseAll(); }
  RetiredPtys(const RetiredPtys&) = delete;
  RetiredPtys& operator=(const RetiredPtys&) = delete;

  // Waits until the next Retire(master, true) can keep its number (the
  // numbers whose hold is over are given back meanwhile): true; false
  // once `give_up` is set (and WakeWaiters called). True at once after
  // ReleaseAll (nothing is kept any more).
  bool AwaitRoom(const std::atomic<bool>& give_up);
  // Waiters look at their `give_up` again.
  void WakeWaiters();
  // Closes the master of a pty let go of, keeping its number taken for
  // the hold: always when `hang_up` (after AwaitRoom), else only while
  // there is room.
  void Retire(int master_fd, bool hang_up);
  // Gives back the numbers whose hold is over; when the next one is due.
  std::optional<Clock::time_point> Sweep();
  // Gives every number back (the bridge stops); waits end.
  void ReleaseAll();
  // Numbers kept now.
  std::size_t Kept();

 private:
  struct Held {
    int slave_fd;
    Clock::time_point until;
  };
  // Under mutex_ and the descriptor ledger's lock.
  bool RoomLocked(bool hang_up) const;
  void SweepLocked(Clock::time_point now);

  const std::chrono::milliseconds hold_;
  const std::size_t most_;
  const KeptFree kept_free_;
  std::mutex mutex_;
  std::condition_variable swept_;
  std::deque<Held> held_;  // in the order their holds end
  bool released_ = false;
};

}  // namespace lvdrv::ptybridge
