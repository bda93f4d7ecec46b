// One pty slave's life as its inotify events tell it. Linux tells a pty's
// master nothing when its slave is opened, and a program that opens the
// slave again at once hides the close before it (the master's hang-up is
// gone), so the slave's opens, closes and writes are watched. The events,
// in the order they happened, cut the slave's life into epochs: one runs
// from an open while nobody held the slave to the last close after it (its
// end). The bridge serves each epoch as a session of its own, with the
// bytes written in it and nothing else.
//
// Every event is numbered as it is taken in; the numbers of the epoch's
// last write and of its end place a write before or after the end. A
// reader of the master that took the events in and then found the master
// empty (a read or a poll of it waits for the pty's pending input first)
// has read every byte whose write had been taken in by then.
//
// inotify merges like events queued back to back, so two opens before
// anyone reads the queue count as one. A close that leaves no holder is
// therefore an end only once the master shows the hang-up or the next open
// comes; a write or another close first shows the count was low. Events
// lost (a queue that overflowed) are made up for by what the master shows:
// whether somebody holds the slave, and whether bytes wait in it.
//
// Not thread-safe: its owner (the bridge's watcher, under its lock, or the
// session thread that took the slave over) feeds and asks it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace lvdrv::ptybridge {

class SlaveTimeline {
 public:
  // The end of an epoch: the slave's last close.
  struct End {
    std::uint64_t at = 0;          // the number of the close
    std::uint64_t last_write = 0;  // the number of the epoch's last write (0: none)
    bool wrote = false;            // the epoch wrote something
  };
  // How the slave stands, read just now.
  struct View {
    bool watched = false;          // the slave is watched (else nothing is known of it)
    std::uint64_t now = 0;         // the number of the last event taken in
    int holders = 0;               // programs that hold the slave open
    std::uint64_t last_write = 0;  // the number of the slave's last write
    std::uint64_t last_open = 0;   // the number of the slave's last open
    std::optional<End> end;        // the end asked for, once it came
  };

  // `master_fd`: the pty's master, asked for its hang-up and its input.
  // `opened_before`: the slave was opened and closed once before it was
  // watched, so that the master's hang-up tells whether anybody holds it.
  SlaveTimeline(int master_fd, bool opened_before) : master_fd_(master_fd), opened_(opened_before) {}

  // One event of the slave (IN_OPEN, IN_MODIFY, IN_CLOSE_*), in order.
  void OnEvent(std::uint32_t mask);
  // Events were lost: what the master shows now stands for them.
  void OnLostEvents();
  // Settles a close not yet known to be the last one by the master's
  // hang-up; true while one is still open to doubt (look again within a
  // millisecond or two).
  bool Settle();
  // How the slave stands, with the end of epoch `epoch` (counted from 0)
  // once that came. `hung_up`: the caller saw the master's hang-up; the
  // epoch that runs ends when the master still shows it.
  View Look(std::uint64_t epoch, bool hung_up);
  // The ends before number `epoch` are served: forgotten.
  void Served(std::uint64_t epoch);

  // Opens and closes taken in (lost events count too): a handover between
  // watchers checks that none came meanwhile.
  std::uint64_t OpensAndCloses() const { return opens_and_closes_; }
  // The slave was opened, closed or an epoch ended since the last call.
  bool TakeChanged();
  // A close waits to be settled.
  bool Unsure() const { return checking_; }

 private:
  using Clock = std::chrono::steady_clock;
  void EndEpoch(std::uint64_t at);
  // Nobody holds the slave (once it was opened).
  bool MasterHungUp() const;
  // Bytes wait in the master.
  bool MasterHoldsBytes() const;

  int master_fd_;
  bool opened_;  // the master's hang-up means nobody holds the slave
  std::uint64_t now_ = 0;
  int holders_ = 0;
  // The holders fell to 0 at `closing_at_`: an end once the master shows
  // its hang-up or an open comes.
  bool closing_ = false;
  std::uint64_t closing_at_ = 0;
  // A close came: until then the master is asked whether it hung up.
  bool checking_ = false;
  Clock::time_point check_until_{};
  std::uint64_t last_write_ = 0, last_open_ = 0;
  std::uint64_t epoch_write_ = 0;  // the last write of the epoch that runs (0: none yet)
  std::uint64_t opens_and_closes_ = 0;
  bool changed_ = false;
  std::uint64_t first_end_ = 0;  // the number (from 0) of ends_.front()
  std::deque<End> ends_;
};

}  // namespace lvdrv::ptybridge
