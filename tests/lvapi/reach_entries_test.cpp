// The temporary neighbour entries and host routes, on a recording fake.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "tests/lvapi/fake_ip_config.h"

namespace lvtest {
namespace {

using lvapi::IpConfig;
using lvapi::ReachEntries;
using Calls = std::vector<std::string>;

// Builds a record with only the reach and local addresses and flags set; every other field is
// zero.
_DS_INFO Device(const char* reach, const char* local, std::uint16_t flags = 0) {
  _DS_INFO info{};
  info.reach_ip = inet_addr(reach);
  info.local_ip = inet_addr(local);
  info.flags = flags;
  return info;
}

class ReachEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.interfaces[inet_addr("10.9.0.1")] = IpConfig::Interface{7, false};
    state_.interfaces[inet_addr("127.0.0.1")] = IpConfig::Interface{1, true};
    // ReachEntries is shared through Instance(), so each test installs its own fake. TearDown
    // clears it so no later test sees this state_.
    ReachEntries::Instance().UseIpConfig(std::make_unique<FakeIpConfig>(&state_));
  }
  void TearDown() override { ReachEntries::Instance().UseIpConfig(nullptr); }

  FakeIpConfig::State state_;
};

TEST_F(ReachEntriesTest, NeighbourThenRouteAndBackInReverse) {
  {
    // While the scope is alive, the neighbour entry is added before the host route.
    lvapi::ScopedReachEntries entries(Device("192.168.77.7", "10.9.0.1"));
    EXPECT_EQ(state_.calls, (Calls{"add neigh 7", "add route 7"}));
  }
  // Leaving the scope removes them in reverse order, route first, and leaves the fake's tables
  // empty.
  EXPECT_EQ(state_.calls, (Calls{"add neigh 7", "add route 7", "del route 7", "del neigh 7"}));
  EXPECT_TRUE(state_.routes.empty());
  EXPECT_TRUE(state_.neighbours.empty());
}

struct NothingCase {
  const char* name;
  _DS_INFO device;
};
void PrintTo(const NothingCase& c, std::ostream* out) { *out << c.name; }

class ReachEntriesNothing : public ReachEntriesTest,
                            public ::testing::WithParamInterface<NothingCase> {};

TEST_P(ReachEntriesNothing, IsAddedOrRemoved) {
  { lvapi::ScopedReachEntries entries(GetParam().device); }
  // The fake records every call, so an empty list means nothing was added and nothing was removed.
  EXPECT_TRUE(state_.calls.empty());
}

// Each case leaves one condition unmet: flags 1, a zero or all-ones reach address, a zero or
// unknown local address, or loopback.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReachEntriesNothing,
    ::testing::Values(
        NothingCase{"found_by_unicast", Device("192.168.77.7", "10.9.0.1", 1)},
        NothingCase{"reach_zero", Device("0.0.0.0", "10.9.0.1")},
        NothingCase{"reach_all_ones", Device("255.255.255.255", "10.9.0.1")},
        NothingCase{"local_zero", Device("192.168.77.7", "0.0.0.0")},
        NothingCase{"local_unknown", Device("192.168.77.7", "10.9.9.9")},
        NothingCase{"loopback", Device("127.0.1.1", "127.0.0.1")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReachEntriesTest, EntriesTheUserMadeSurvive) {
  const std::uint32_t reach = inet_addr("192.168.77.7");
  // A permanent neighbour and an existing route count as the user's own. The expectations show
  // neither is touched, nor deleted afterwards.
  state_.neighbours[{7, reach}] = IpConfig::Neighbour::kPermanent;
  state_.routes.insert(reach);
  { lvapi::ScopedReachEntries entries(Device("192.168.77.7", "10.9.0.1")); }
  EXPECT_TRUE(state_.calls.empty());
  EXPECT_EQ(state_.neighbours.size(), 1u);
  EXPECT_EQ(state_.routes.size(), 1u);
}

TEST_F(ReachEntriesTest, TemporaryNeighbourIsReplaced) {
  // A temporary neighbour does not block adding: the full add and delete sequence runs as if no
  // entry were there.
  state_.neighbours[{7, inet_addr("192.168.77.7")}] = IpConfig::Neighbour::kTemporary;
  { lvapi::ScopedReachEntries entries(Device("192.168.77.7", "10.9.0.1")); }
  EXPECT_EQ(state_.calls, (Calls{"add neigh 7", "add route 7", "del route 7", "del neigh 7"}));
}

TEST_F(ReachEntriesTest, OverlappingCommandsShareTheEntries) {
  auto first = std::make_unique<lvapi::ScopedReachEntries>(Device("192.168.77.7", "10.9.0.1"));
  auto second = std::make_unique<lvapi::ScopedReachEntries>(Device("192.168.77.7", "10.9.0.1"));
  // With a second holder still alive, releasing the first removes nothing; only the last release
  // deletes.
  first.reset();
  EXPECT_EQ(state_.calls, (Calls{"add neigh 7", "add route 7"}));
  EXPECT_EQ(state_.routes.size(), 1u);
  second.reset();
  EXPECT_EQ(state_.calls, (Calls{"add neigh 7", "add route 7", "del route 7", "del neigh 7"}));
}

}  // namespace
}  // namespace lvtest
