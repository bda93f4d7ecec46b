// A recording stand-in for the host's IP configuration.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lvapi/tksock/Iphelp.h"

namespace lvtest {

// Implements lvapi::IpConfig over a State the test owns. A test seeds interfaces, neighbours and
// routes before the code under test runs, then reads back both the calls made and the resulting
// tables.
class FakeIpConfig final : public lvapi::IpConfig {
 public:
  // The fake holds only a pointer to this, so the State must outlive the fake.
  struct State {
    // One entry per changing call, in call order, holding only the verb and the interface index.
    // Lookups are not recorded.
    std::vector<std::string> calls;
    std::map<std::uint32_t, Interface> interfaces;  // by local address
    // Keyed by (ifindex, address), so the same address on two interfaces gives two separate
    // entries.
    std::map<std::pair<int, std::uint32_t>, Neighbour> neighbours;
    // Routes are keyed by address alone. The ifindex and the third argument of the route calls are
    // not stored.
    std::set<std::uint32_t> routes;
  };
  explicit FakeIpConfig(State* state) : state_(state) {}

  bool FindInterface(std::uint32_t local_addr, Interface* found) override {
    auto it = state_->interfaces.find(local_addr);
    if (it == state_->interfaces.end()) return false;
    *found = it->second;
    return true;
  }
  Neighbour GetNeighbour(int ifindex, std::uint32_t addr) override {
    auto it = state_->neighbours.find({ifindex, addr});
    return it == state_->neighbours.end() ? Neighbour::kNone : it->second;
  }
  // The hardware address bytes are ignored. The entry always becomes kPermanent, overwriting any
  // earlier state, and the call always reports success.
  bool AddNeighbour(int ifindex, std::uint32_t addr, const std::uint8_t*) override {
    state_->calls.push_back("add neigh " + std::to_string(ifindex));
    state_->neighbours[{ifindex, addr}] = Neighbour::kPermanent;
    return true;
  }
  // Reports success even when no such neighbour existed.
  bool DeleteNeighbour(int ifindex, std::uint32_t addr) override {
    state_->calls.push_back("del neigh " + std::to_string(ifindex));
    state_->neighbours.erase({ifindex, addr});
    return true;
  }
  bool HasHostRoute(std::uint32_t addr) override { return state_->routes.count(addr) != 0; }
  // Gives false when the address already has a route, but the call is still recorded.
  bool AddHostRoute(int ifindex, std::uint32_t addr, std::uint32_t) override {
    state_->calls.push_back("add route " + std::to_string(ifindex));
    return state_->routes.insert(addr).second;
  }
  // Gives false when there was no route to remove, but the call is still recorded.
  bool DeleteHostRoute(int ifindex, std::uint32_t addr, std::uint32_t) override {
    state_->calls.push_back("del route " + std::to_string(ifindex));
    return state_->routes.erase(addr) != 0;
  }

 private:
  State* state_;
};

}  // namespace lvtest
