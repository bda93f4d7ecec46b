// Temporary reachability entries: around a command to a device that the
// search found by broadcast, a permanent neighbour (ARP) entry for the
// device's reach address and a /32 host route through the local interface
// on which it answered, so that a device outside the local subnet is
// reached on the wire where it was found.
//
// Only what this library added is removed again, and entries are counted
// per interface and address, so overlapping commands to one device share
// them. Neighbour entries or routes that were there before are left alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "lvapi/lvapi.h"

namespace lvapi {

// The host's IP configuration, as far as the entries need it. Addresses in
// network order.
class IpConfig {
 public:
  virtual ~IpConfig() = default;

  struct Interface {
    int index = 0;
    bool loopback = false;
  };
  enum class Neighbour { kNone, kTemporary, kPermanent };

  // The interface that holds local_addr; false if no interface holds it.
  virtual bool FindInterface(std::uint32_t local_addr, Interface* found) = 0;
  virtual Neighbour GetNeighbour(int ifindex, std::uint32_t addr) = 0;
  // Adds a permanent entry, replacing a temporary one.
  virtual bool AddNeighbour(int ifindex, std::uint32_t addr, const std::uint8_t mac[6]) = 0;
  virtual bool DeleteNeighbour(int ifindex, std::uint32_t addr) = 0;
  // Any route to exactly addr/32 in the main table.
  virtual bool HasHostRoute(std::uint32_t addr) = 0;
  // Adds addr/32 on-link through ifindex with local_addr as source; fails
  // if such a route exists.
  virtual bool AddHostRoute(int ifindex, std::uint32_t addr, std::uint32_t local_addr) = 0;
  // Deletes exactly the route AddHostRoute made.
  virtual bool DeleteHostRoute(int ifindex, std::uint32_t addr, std::uint32_t local_addr) = 0;
};

// The host's real configuration, through rtnetlink.
std::unique_ptr<IpConfig> MakeNetlinkIpConfig();

class ReachEntries {
 public:
  static ReachEntries& Instance();

  // Replaces the configuration used (tests install a recording fake);
  // nullptr restores the host's.
  void UseIpConfig(std::unique_ptr<IpConfig> config);

  // What Acquire did, for Release.
  struct Ticket {
    bool active = false;
    int ifindex = 0;
    std::uint32_t reach = 0;
    std::uint32_t local = 0;
  };

  // Adds (or shares) the entries for a device record; does nothing for a
  // device found by unicast, a reach or local address of 0 or all-ones, a
  // local address no interface holds, or a loopback interface. Failures
  // are not reported: the command goes on.
  Ticket Acquire(const _DS_INFO& record);
  // Removes the route, then the neighbour entry, when the last holder goes
  // and this library added them.
  void Release(const Ticket& ticket);

 private:
  ReachEntries();

  struct Count {
    int holders = 0;
    bool added = false;
  };
  using Key = std::pair<int, std::uint32_t>;  // interface index, address

  IpConfig& Config();

  std::mutex config_lock_;
  std::unique_ptr<IpConfig> config_;
  std::mutex neighbour_lock_;  // the ARP lock
  std::map<Key, Count> neighbours_;
  std::mutex route_lock_;
  std::map<Key, Count> routes_;
};

// Holds the entries for the length of one command.
class ScopedReachEntries {
 public:
  explicit ScopedReachEntries(const _DS_INFO& record)
      : ticket_(ReachEntries::Instance().Acquire(record)) {}
  ~ScopedReachEntries() { ReachEntries::Instance().Release(ticket_); }
  ScopedReachEntries(const ScopedReachEntries&) = delete;
  ScopedReachEntries& operator=(const ScopedReachEntries&) = delete;

 private:
  ReachEntries::Ticket ticket_;
};

}  // namespace lvapi
