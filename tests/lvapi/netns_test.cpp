// The search and the temporary entries on real interfaces, inside two
// network namespaces this test makes: a "host" namespace (veth 10.9.0.1/24)
// and a "device" namespace (veth 192.168.77.7/24, on another subnet, with a
// route back and reverse-path filtering off). Nothing leaves them. Needs
// root; skips with the reason where a namespace or veth pair cannot be made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "lvapi/tksock/Iphelp.h"
#include "tests/lvapi/lvapi_fixture.h"

namespace lvtest {
namespace {

// Runs a command; its output, or nullopt when it failed.
std::optional<std::string> RunCommand(const std::string& command) {
  // Appending 2>&1 sends the command's error text into the pipe instead of the test's own stderr.
  // The output is returned only when pclose reports a zero exit status, so callers learn only
  // whether the command succeeded.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  return pclose(pipe) == 0 ? std::optional(output) : std::nullopt;
}

// Runs work on a new thread inside the named namespace.
void InNamespace(const std::string& name, const std::function<void()>& work) {
  // setns moves only the calling thread, so the switch is made on a fresh thread and the test's
  // own thread stays in its namespace. The join before returning keeps the by-reference captures
  // alive while work runs.
  std::thread thread([&] {
    int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    // A failing ASSERT here returns only from this lambda: work is skipped, but the failure is
    // still recorded against the test.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
    // Once setns has run, the descriptor is no longer needed; the thread stays in the namespace
    // for as long as it runs.
    close(fd);
    work();
  });
  thread.join();
}

// This address is given to the device's veth, so the link layer address in the host's neighbour
// table matches the one devsim reports for device 0.
const char* kDeviceMac = "02:4c:56:00:00:01";  // devsim's device 0

class NetnsTest : public LvapiTest {
 protected:
  void SetUp() override {
    LvapiTest::SetUp();
    // The skip comes before anything is made, so made_ stays false and TearDownNamespaces deletes
    // nothing.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make network namespaces";
    // The process id keeps the names apart between concurrent runs; with pid 4321 the names are
    // lvt-h-4321, lvt-d-4321, lvh4321 and lvd4321.
    const std::string id = std::to_string(getpid());
    host_ = "lvt-h-" + id;
    device_ = "lvt-d-" + id;
    host_if_ = "lvh" + id;
    device_if_ = "lvd" + id;
    const std::vector<std::string> setup = {
        "ip netns add " + host_,
        "ip netns add " + device_,
        "ip link add " + host_if_ + " netns " + host_ + " type veth peer name " + device_if_ +
            " netns " + device_,
        "ip -n " + host_ + " link set lo up",
        "ip -n " + host_ + " addr add 10.9.0.1/24 dev " + host_if_,
        "ip -n " + host_ + " link set " + host_if_ + " up",
        "ip -n " + device_ + " link set lo up",
        "ip -n " + device_ + " link set " + device_if_ + " address " + kDeviceMac,
        "ip -n " + device_ + " addr add 192.168.77.7/24 dev " + device_if_,
        "ip -n " + device_ + " link set " + device_if_ + " up",
        "ip -n " + device_ + " route add 10.9.0.0/24 dev " + device_if_,
        "ip netns exec " + device_ + " sysctl -qw net.ipv4.conf.all.rp_filter=0",
        "ip netns exec " + device_ + " sysctl -qw net.ipv4.conf." + device_if_ + ".rp_filter=0",
    };
    // made_ becomes true after the first command that succeeds, so a setup that fails partway
    // still deletes whatever namespaces were already made.
    for (const std::string& command : setup) {
      if (!RunCommand(command)) {
        TearDownNamespaces();
        GTEST_SKIP() << "cannot make the test namespaces (" << command << ")";
      }
      made_ = true;
    }
    InNamespace(device_, [&] {
      devsim::EngineConfig config;
      config.addresses = {Ip("192.168.77.7")};
      devsim::Prefix host_subnet;
      ASSERT_TRUE(devsim::ParsePrefix("10.9.0.0/24", &host_subnet));
      config.extra_sources = {host_subnet};
      engine_ = std::make_unique<devsim::Engine>(config);
      ASSERT_EQ(engine_->Start(), "");
    });
    // The variable is set before the second library reset. The state the test uses therefore comes
    // from a reset made while the variable names only the host veth address.
    setenv("LV_LOCAL_ADDRS", "10.9.0.1", 1);
    lvapi::Library::Instance().ResetForTests();
    dsc_SetSearchOpt(200, 2);
  }

  void TearDown() override {
    LvapiTest::TearDown();
    // The variable goes back to the loopback value because later tests in this process use devices
    // on 127.0.x.x.
    setenv("LV_LOCAL_ADDRS", "127.0.0.1", 1);
    TearDownNamespaces();
  }

  void TearDownNamespaces() {
    if (!made_) return;
    RunCommand("ip netns del " + host_);
    RunCommand("ip netns del " + device_);
    made_ = false;
  }

  // A failed ip command gives "?", which never equals the empty output that the tests expect when
  // no route exists.
  std::string HostRoute() { return RunCommand("ip -n " + host_ + " -4 route show 192.168.77.7/32").value_or("?"); }
  std::string HostNeighbour() {
    return RunCommand("ip -n " + host_ + " neigh show 192.168.77.7 dev " + host_if_).value_or("?");
  }

  // Searches from the host namespace; the device as found.
  _DS_INFO FindDevice() {
    _DS_INFO found{};
    InNamespace(host_, [&] {
      ASSERT_EQ(dsc_EnumSearch(0, SearchLog::Callback), 1);
      // Only the device namespace is reachable from the host namespace, so exactly one record is
      // expected.
      ASSERT_EQ(SearchLog::Get().devices.size(), 1u);
      found = SearchLog::Get().devices[0];
    });
    return found;
  }

  std::string host_, device_, host_if_, device_if_;
  bool made_ = false;
};

TEST_F(NetnsTest, SearchFindsTheDeviceAndItsLocalInterface) {
  _DS_INFO found = FindDevice();
  EXPECT_EQ(found.reach_ip, Ip("192.168.77.7"));
  EXPECT_EQ(found.dev_ip, Ip("192.168.77.7"));
  EXPECT_EQ(found.local_ip, Ip("10.9.0.1"));
  // A search that reached the device through a local interface leaves flags at zero, which means
  // DSC_FLAG_UNICAST is not set.
  EXPECT_EQ(found.flags, 0);
}

// What the progress callback saw of the host's tables during the query.
struct DuringQuery {
  bool route = false;
  bool permanent_neighbour = false;
  int calls = 0;
  _DS_INFO record{};
};
// The progress callback takes no user value, so what it saw is kept in a global, just as with
// SearchLog.
DuringQuery g_during;

int LookAtTables(int32_t, int32_t, int32_t, int32_t) {
  // Every call is counted, but only the first one inspects the tables, so the check happens while
  // the query is still running.
  if (g_during.calls++ > 0) return 1;
  auto config = lvapi::MakeNetlinkIpConfig();
  lvapi::IpConfig::Interface interface;
  // If no interface holds local_ip, the flags stay false and the test's expectations fail.
  if (!config->FindInterface(g_during.record.local_ip, &interface)) return 1;
  g_during.route = config->HasHostRoute(g_during.record.reach_ip);
  g_during.permanent_neighbour = config->GetNeighbour(interface.index, g_during.record.reach_ip) ==
                                 lvapi::IpConfig::Neighbour::kPermanent;
  return 1;
}

TEST_F(NetnsTest, EntriesExistOnlyDuringTheQuery) {
  _DS_INFO found = FindDevice();
  g_during = DuringQuery{};
  g_during.record = found;
  InNamespace(host_, [&] {
    int handle = Attach(found, 500, 2);
    ASSERT_EQ(dsc_LibSetProc(handle, LookAtTables, 0), 1);
    _DS_INFO info = found;
    EXPECT_EQ(dsc_GetDSINFO(handle, &info), 1);
  });
  EXPECT_GT(g_during.calls, 0);
  EXPECT_TRUE(g_during.route);
  EXPECT_TRUE(g_during.permanent_neighbour);
  EXPECT_EQ(HostRoute(), "");
  // After the query a neighbour entry may still exist in another state; only a PERMANENT one would
  // show that the query's entry was left behind.
  EXPECT_EQ(HostNeighbour().find("PERMANENT"), std::string::npos) << HostNeighbour();
}

TEST_F(NetnsTest, EntriesTheUserMadeSurvive) {
  _DS_INFO found = FindDevice();
  ASSERT_TRUE(RunCommand("ip -n " + host_ + " route add 192.168.77.7/32 dev " + host_if_));
  ASSERT_TRUE(RunCommand("ip -n " + host_ + " neigh replace 192.168.77.7 lladdr " + kDeviceMac +
                  " dev " + host_if_ + " nud permanent"));
  const std::string route_before = HostRoute();
  const std::string neighbour_before = HostNeighbour();
  InNamespace(host_, [&] {
    int handle = Attach(found, 500, 2);
    _DS_INFO info = found;
    EXPECT_EQ(dsc_GetDSINFO(handle, &info), 1);
  });
  EXPECT_EQ(HostRoute(), route_before);
  EXPECT_EQ(HostNeighbour(), neighbour_before);
  // These checks confirm the setup really made both entries; without them, the before-and-after
  // equality would also pass with no entries at all.
  EXPECT_NE(route_before, "");
  EXPECT_NE(neighbour_before.find("PERMANENT"), std::string::npos);
}

TEST_F(NetnsTest, UnicastFoundDeviceGetsNoEntries) {
  _DS_INFO found = FindDevice();
  // With the unicast flag set, the library makes no temporary entries for this device.
  found.flags |= DSC_FLAG_UNICAST;
  const std::size_t requests_before = engine_->Log().Received(1).size();
  // Without the entries the device's subnet has no route from the host
  // namespace: the send fails, and nothing was added.
  InNamespace(host_, [&] {
    int handle = Attach(found, 50, 1);
    _DS_INFO info = found;
    EXPECT_EQ(dsc_GetDSINFO(handle, &info), -3);
  });
  EXPECT_EQ(HostRoute(), "");
  // An unchanged count of key-1 datagrams received by the device shows that nothing reached it.
  EXPECT_EQ(engine_->Log().Received(1).size(), requests_before);
}

}  // namespace
}  // namespace lvtest
