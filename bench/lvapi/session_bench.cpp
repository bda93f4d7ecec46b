// Login, every setting command once and logout against devsim, against
// the bare floor: the same requests, one after the other, on one loopback
// TCP connection to a peer that answers each with a bare 4-byte reply.
// The counter `ratio` is the library's time over the bare round trips;
// what lies between is the connect, the login's digest, and the library's
// own work per command.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bare_tcp_peer.h"
#include "session_devsim.h"

namespace {

// Every setting command of the library, once, with plausible values.
// Returns the number that did not succeed.
int AllSettings(int h) {
  std::uint8_t zeros[512] = {};
  const std::uint16_t alert[3] = {1, 0, 1};
  const std::int32_t dio[2] = {1, 0};
  const std::uint8_t mode = 1;
  std::uint8_t time16[16] = {0xe8, 0x07, 5, 0, 1, 0, 12, 0, 12, 0, 30, 0, 0, 0, 0, 0};
  char user[16];
  char password[16];
  const std::uint32_t ip = inet_addr("127.0.1.1");
  const int results[] = {
      dsc_SetName(h, "bench unit"),
      dsc_SetWatchdog(h, 1),
      dsc_SetDebug(h, 0),
      dsc_SetConsole(h, 1),
      dsc_SetTime(h, time16),
      dsc_SetTimeServer(h, "127.0.0.1"),
      dsc_SetTimeZone(h, 1, 0),
      dsc_SetSNMP(h, zeros),
      dsc_SetMailAlert(h, zeros),
      dsc_SetAlert(h, alert),
      dsc_SetMailAcount(h, "user", "mail"),
      dsc_RetriveMailAcount(h, user, password),
      dsc_ClearLog(h),
      dsc_RunOrStopUserAp(h, 1),
      dsc_SetIP(h, 255, ip),
      dsc_SetNetmask(h, 255, inet_addr("255.0.0.0")),
      dsc_SetGateway(h, 255, inet_addr("127.0.0.1")),
      dsc_SetIPConfig(h, 255, 0),
      dsc_SetIPLocation(h, 255, zeros),
      dsc_SetDNS(h, 255, inet_addr("127.0.0.53"), 0),
      dsc_SetIPFilter(h, 0, zeros),
      dsc_SetSerialIOCtl(h, 1, 12, 3, 0),
      dsc_SetSerialFIFO(h, 1, 1),
      dsc_SetSerialInterface(h, 1, 0),
      dsc_SetSerialPortName(h, 1, "port one"),
      dsc_SetOPMode(h, 1, 1),
      dsc_SetDataPacking(h, 1, zeros),
      dsc_SetInactivityTime(h, 1, 0),
      dsc_SetTCPAlive(h, 1, 0),
      dsc_SetDriverMode(h, 1, &mode),
      dsc_SetTCPSvrMode(h, 1, zeros),
      dsc_SetTCPCliMode(h, 1, zeros),
      dsc_SetUDPMode(h, 1, zeros),
      dsc_SetPortAlert(h, 1, zeros),
      dsc_SetDIOMode(h, 0, 2, dio),
      dsc_SetDIOState(h, 0, 2, dio),
      dsc_SetPrivateKey(h, "key"),
      dsc_SetPassword(h, ""),
  };
  int failed = 0;
  for (int r : results) failed += r == 1 ? 0 : 1;
  return failed;
}

void LoginSettingsLogout(benchmark::State& state) {
  lvbench::SessionDevsim device;
  if (!device.Error().empty()) {
    state.SkipWithError(device.Error().c_str());
    return;
  }
  const int h = device.Handle();
  dsc_LibSetTimeout(h, 1000, 2);
  double library = 0;
  double bare = 0;
  std::size_t round_trips = 0;
  int failed = 0;
  for (auto _ : state) {
    const std::size_t before = device.Server().Requests().size();
    const auto start = std::chrono::steady_clock::now();
    if (dsc_Login(h, "") != 1) {
      state.SkipWithError("login failed");
      break;
    }
    failed = AllSettings(h);
    dsc_Logout(h);
    library += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The same requests on the bare floor, measured right after.
    std::vector<std::vector<std::uint8_t>> requests;
    const auto logged = device.Server().Requests();
    for (std::size_t i = before; i < logged.size(); ++i) requests.push_back(logged[i].bytes);
    round_trips = requests.size();
    const double floor = lvbench::BareRoundTrips(requests);
    if (floor < 0) state.SkipWithError("bare round trip failed");
    bare += floor;
  }
  state.counters["round_trips"] = static_cast<double>(round_trips);
  state.counters["refused"] = failed;
  state.counters["session_ms"] = library / static_cast<double>(state.iterations()) * 1e3;
  state.counters["bare_ms"] = bare / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = library / bare;
}

BENCHMARK(LoginSettingsLogout)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
