// The host's IP configuration through rtnetlink (libnl-route-3).
#include <ifaddrs.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netlink/netlink.h>
#include <netlink/route/neighbour.h>
#include <netlink/route/route.h>

#include <cstring>
#include <memory>

#include "lvapi/tksock/Iphelp.h"

namespace lvapi {

namespace {

// Marks the host routes this library adds, so that a leftover (after a
// crash) is recognisable: `ip route show proto 76`.
constexpr std::uint8_t kRouteProtocol = 76;
// The added routes' priority; HostRoute sets it and the protocol on both the add and the delete,
// so a delete names the same route that was added.
constexpr std::uint32_t kRouteMetric = 20;

// Deleters for the libnl objects: each owner below frees its socket or cache, or drops its
// reference to an address, neighbour or route, on every return path.
struct SockFree { void operator()(nl_sock* sock) const { nl_socket_free(sock); } };
struct CacheFree { void operator()(nl_cache* cache) const { nl_cache_free(cache); } };
struct AddrFree { void operator()(nl_addr* addr) const { nl_addr_put(addr); } };
struct NeighFree { void operator()(rtnl_neigh* neigh) const { rtnl_neigh_put(neigh); } };
struct RouteFree { void operator()(rtnl_route* route) const { rtnl_route_put(route); } };
using Sock = std::unique_ptr<nl_sock, SockFree>;
using Cache = std::unique_ptr<nl_cache, CacheFree>;
using Addr = std::unique_ptr<nl_addr, AddrFree>;
using Neigh = std::unique_ptr<rtnl_neigh, NeighFree>;
using Route = std::unique_ptr<rtnl_route, RouteFree>;

// A fresh rtnetlink socket per call; an empty pointer when it cannot be allocated or connected,
// which every caller turns into false or kNone.
Sock Connect() {
  Sock sock(nl_socket_alloc());
  if (sock && nl_connect(sock.get(), NETLINK_ROUTE) != 0) sock.reset();
  return sock;
}

// Wraps a network-order IPv4 address as a libnl address with the given prefix length; the four
// bytes go in as stored, so no byte swap is needed.
Addr Ipv4(std::uint32_t addr, int prefix = 32) {
  Addr result(nl_addr_build(AF_INET, &addr, sizeof addr));
  if (result) nl_addr_set_prefixlen(result.get(), prefix);
  return result;
}

// The lookup key of a neighbour entry (family, interface, destination); AddNeighbour adds link
// address and state to it, DeleteNeighbour sends it as it is.
Neigh NeighbourKey(int ifindex, std::uint32_t addr) {
  Neigh neigh(rtnl_neigh_alloc());
  Addr dst = Ipv4(addr);
  if (!neigh || !dst) return nullptr;
  rtnl_neigh_set_family(neigh.get(), AF_INET);
  rtnl_neigh_set_ifindex(neigh.get(), ifindex);
  rtnl_neigh_set_dst(neigh.get(), dst.get());
  return neigh;
}

// The host route this library adds: addr/32 on-link through ifindex,
// source local_addr, our protocol and metric.
Route HostRoute(int ifindex, std::uint32_t addr, std::uint32_t local_addr) {
  Route route(rtnl_route_alloc());
  Addr dst = Ipv4(addr);
  Addr src = Ipv4(local_addr);
  // Until rtnl_route_add_nexthop attaches it, hop belongs to this function, so a failed allocation
  // frees it here.
  rtnl_nexthop* hop = rtnl_route_nh_alloc();
  if (!route || !dst || !src || hop == nullptr) {
    if (hop != nullptr) rtnl_route_nh_free(hop);
    return nullptr;
  }
  rtnl_route_set_family(route.get(), AF_INET);
  rtnl_route_set_table(route.get(), RT_TABLE_MAIN);
  rtnl_route_set_dst(route.get(), dst.get());
  rtnl_route_set_scope(route.get(), RT_SCOPE_LINK);
  rtnl_route_set_protocol(route.get(), kRouteProtocol);
  rtnl_route_set_type(route.get(), RTN_UNICAST);
  rtnl_route_set_priority(route.get(), kRouteMetric);
  rtnl_route_set_pref_src(route.get(), src.get());
  rtnl_route_nh_set_ifindex(hop, ifindex);
  rtnl_route_add_nexthop(route.get(), hop);
  return route;
}

class NetlinkIpConfig final : public IpConfig {
 public:
  // Takes the first IPv4 entry holding local_addr; false when the list cannot be read, no entry
  // matches, or if_nametoindex gives 0 for the entry's name.
  bool FindInterface(std::uint32_t local_addr, Interface* found) override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool ok = false;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
      if (reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr != local_addr) {
        continue;
      }
      found->index = static_cast<int>(if_nametoindex(entry->ifa_name));
      found->loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
      ok = found->index > 0;
      break;
    }
    freeifaddrs(list);
    return ok;
  }

  // Reads the whole neighbour table into a cache; any failure reads as kNone, and every state
  // without NUD_PERMANENT, such as a stale or failed entry, counts as kTemporary, which Acquire
  // then overwrites.
  Neighbour GetNeighbour(int ifindex, std::uint32_t addr) override {
    Sock sock = Connect();
    nl_cache* raw = nullptr;
    if (!sock || rtnl_neigh_alloc_cache(sock.get(), &raw) != 0) return Neighbour::kNone;
    Cache cache(raw);
    Addr dst = Ipv4(addr);
    if (!dst) return Neighbour::kNone;
    Neigh neigh(rtnl_neigh_get(cache.get(), ifindex, dst.get()));
    if (!neigh) return Neighbour::kNone;
    return (rtnl_neigh_get_state(neigh.get()) & NUD_PERMANENT) != 0 ? Neighbour::kPermanent
                                                                      : Neighbour::kTemporary;
  }

  // NLM_F_CREATE with NLM_F_REPLACE creates the entry or overwrites an existing one, so a
  // temporary entry becomes this permanent one with the given six-byte MAC.
  bool AddNeighbour(int ifindex, std::uint32_t addr, const std::uint8_t mac[6]) override {
    Sock sock = Connect();
    Neigh neigh = NeighbourKey(ifindex, addr);
    Addr link(nl_addr_build(AF_UNSPEC, mac, 6));
    if (!sock || !neigh || !link) return false;
    rtnl_neigh_set_lladdr(neigh.get(), link.get());
    rtnl_neigh_set_state(neigh.get(), NUD_PERMANENT);
    return rtnl_neigh_add(sock.get(), neigh.get(), NLM_F_CREATE | NLM_F_REPLACE) == 0;
  }

  bool DeleteNeighbour(int ifindex, std::uint32_t addr) override {
    Sock sock = Connect();
    Neigh neigh = NeighbourKey(ifindex, addr);
    return sock && neigh && rtnl_neigh_delete(sock.get(), neigh.get(), 0) == 0;
  }

  // Matches any main-table route whose destination is exactly this four-byte address with prefix
  // 32, whatever its interface, protocol or metric; a failed dump reads as no route.
  bool HasHostRoute(std::uint32_t addr) override {
    Sock sock = Connect();
    nl_cache* raw = nullptr;
    if (!sock || rtnl_route_alloc_cache(sock.get(), AF_INET, 0, &raw) != 0) return false;
    Cache cache(raw);
    for (nl_object* object = nl_cache_get_first(cache.get()); object != nullptr;
         object = nl_cache_get_next(object)) {
      auto* route = reinterpret_cast<rtnl_route*>(object);
      nl_addr* dst = rtnl_route_get_dst(route);
      if (rtnl_route_get_table(route) != RT_TABLE_MAIN || dst == nullptr) continue;
      if (nl_addr_get_prefixlen(dst) != 32 || nl_addr_get_len(dst) != 4) continue;
      if (std::memcmp(nl_addr_get_binary_addr(dst), &addr, 4) == 0) return true;
    }
    return false;
  }

  // NLM_F_EXCL makes the add fail when the kernel already has such a route, so an existing route
  // is never replaced and Acquire records added as false.
  bool AddHostRoute(int ifindex, std::uint32_t addr, std::uint32_t local_addr) override {
    Sock sock = Connect();
    Route route = HostRoute(ifindex, addr, local_addr);
    return sock && route && rtnl_route_add(sock.get(), route.get(), NLM_F_EXCL) == 0;
  }

  // Rebuilds the route with the same table, destination, scope, protocol, metric, source and next
  // hop that the add used.
  bool DeleteHostRoute(int ifindex, std::uint32_t addr, std::uint32_t local_addr) override {
    Sock sock = Connect();
    Route route = HostRoute(ifindex, addr, local_addr);
    return sock && route && rtnl_route_delete(sock.get(), route.get(), 0) == 0;
  }
};

}  // namespace

std::unique_ptr<IpConfig> MakeNetlinkIpConfig() { return std::make_unique<NetlinkIpConfig>(); }

}  // namespace lvapi
