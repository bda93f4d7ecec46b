#include "lvapi/tksock/Iphelp.h"

namespace lvapi {

namespace {

bool IsUsableAddress(std::uint32_t addr) { return addr != 0 && addr != 0xffffffffu; }

}  // namespace

ReachEntries& ReachEntries::Instance() {
  // Never destroyed: an export still running on a caller's thread while the
  // process ends may release its entries here.
  static ReachEntries* entries = new ReachEntries;
  return *entries;
}

ReachEntries::ReachEntries() = default;

void ReachEntries::UseIpConfig(std::unique_ptr<IpConfig> config) {
  std::lock_guard lock(config_lock_);
  config_ = std::move(config);
}

IpConfig& ReachEntries::Config() {
  std::lock_guard lock(config_lock_);
  if (!config_) config_ = MakeNetlinkIpConfig();
  return *config_;
}

ReachEntries::Ticket ReachEntries::Acquire(const _DS_INFO& record) {
  Ticket ticket;
  if ((record.flags & DSC_FLAG_UNICAST) != 0) return ticket;
  if (!IsUsableAddress(record.reach_ip) || !IsUsableAddress(record.local_ip)) return ticket;
  IpConfig& config = Config();
  IpConfig::Interface interface;
  // On a loopback interface there is nothing to resolve or route.
  if (!config.FindInterface(record.local_ip, &interface) || interface.loopback) return ticket;
  ticket = Ticket{true, interface.index, record.reach_ip, record.local_ip};
  const Key key{interface.index, record.reach_ip};
  {
    std::lock_guard lock(neighbour_lock_);
    Count& count = neighbours_[key];
    if (count.holders++ == 0) {
      // A permanent entry is the user's; a temporary one is replaced, since
      // it cannot resolve a device outside the subnet.
      count.added = config.GetNeighbour(key.first, key.second) != IpConfig::Neighbour::kPermanent &&
                    config.AddNeighbour(key.first, key.second, record.mac);
    }
  }
  {
    std::lock_guard lock(route_lock_);
    Count& count = routes_[key];
    if (count.holders++ == 0) {
      count.added = !config.HasHostRoute(key.second) &&
                    config.AddHostRoute(key.first, key.second, record.local_ip);
    }
  }
  return ticket;
}

void ReachEntries::Release(const Ticket& ticket) {
  if (!ticket.active) return;
  IpConfig& config = Config();
  const Key key{ticket.ifindex, ticket.reach};
  {
    std::lock_guard lock(route_lock_);
    auto found = routes_.find(key);
    if (found != routes_.end() && --found->second.holders == 0) {
      if (found->second.added) config.DeleteHostRoute(key.first, key.second, ticket.local);
      routes_.erase(found);
    }
  }
  {
    std::lock_guard lock(neighbour_lock_);
    auto found = neighbours_.find(key);
    if (found != neighbours_.end() && --found->second.holders == 0) {
      if (found->second.added) config.DeleteNeighbour(key.first, key.second);
      neighbours_.erase(found);
    }
  }
}

}  // namespace lvapi
